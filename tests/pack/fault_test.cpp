// Faults at every call: the first fails, then the second, until a run goes through.
#include "fixture.h"
#include "support/served.h"

namespace test {
namespace {

using machine::Function;
using machine::Registers;

// Fails one call of a vector and, if it lasts, every later one.
struct Fault {
  // Counts matching calls from 1. With at 3, calls one and two go through; the third fails, and so
  // do the later ones if lasts is set. Whoever makes the fault reads struck afterwards to learn
  // whether the run got as far as that call.
  Fault(Workstation& ws, u8 vector, int at, bool lasts, u16 error)
      : hook(ws, vector, [=, this](Registers& r) {
          // Calls that cannot fail go through uncounted, so raising at by one always moves on to
          // another call that can fail, and a loop over at has no idle rounds.
          if (vector == machine::vectors::kDos && !can_fail(Function{r.ah()})) return false;
          ++calls;
          if (lasts ? calls < at : calls != at) return false;
          // DOS reports a failed free-space question by 0xFFFF in AX, not by an error code, so
          // this call needs its own answer.
          const bool asks_for_space =
              vector == machine::vectors::kDos && Function{r.ah()} == Function::free_space;
          r.ax = asks_for_space ? 0xFFFF : error;
          r.set_carry(true);
          return struck = true;
        }) {}

  // Goes by the function's number: whatever lies below free_space is let through, and so are the
  // three functions named here.
  static bool can_fail(Function function) {
    return function >= Function::free_space && function != Function::allocate &&
           function != Function::free && function != Function::list_of_lists;
  }

  // Declared before the hook, because members are initialised in order of declaration and
  // destroyed in reverse: the hook's function uses both through this, and they must outlive it.
  int calls = 0;
  bool struck = false;
  Hook hook;
};

// Holds the target's tree as it is before the change and after an undisturbed unpack. The tests
// compare what a fault leaves behind with these two.
class Faults : public PackFixture {
 protected:
  Faults() {
    ws.write(kPacked, Handmade{.entries = {{"LOCKED", "new 1", 0x20, 0, 0x23},
                                           {"ADDED", "new 2", 0x20, 0, 0x21},
                                           {"GONE", "", 0x80},
                                           {.flags = 0x10, .directory = 1},
                                           {"PLAIN", noise(50000), 0x20, 1},
                                           {.flags = 0x10, .directory = 6}},
                               .directories = {"", R"(SUB\)", R"(VOID\)"}}
                          .bytes());
    start_afresh();
    // Taken ahead of the unpack that follows, which changes the very files that it records.
    before = tree();
    EXPECT_EQ(unpack(), kSuccess);
    after = tree();
  }

  // Each round needs this, since the round before may have replaced or deleted these files. ADDED
  // and VOID are missing on purpose: they come from the change alone.
  void start_afresh() {
    empty_drive_d();
    put(R"(D:\APP\LOCKED)", "old", 0x21);
    put(R"(D:\APP\GONE)", "old", 0x22);
    put(R"(D:\APP\SUB\PLAIN)", noise(50000, 200, 2));
  }

  Tree before, after;
};

TEST_F(Faults, AnUnpackAfterAPowerCutGivesTheSameTree) {
  for (int at = 1;; ++at) {
    start_afresh();
    {
      // With no call reaching DOS any more, the disk stays as the cut found it.
      const Fault cut(ws, machine::vectors::kDos, at, true, 31);
      // The result is dropped, because a run whose calls all fail from some point on may well
      // report a failure; what counts is the run after the next start.
      unpack();
      // The first round without a strike ends the loop. If that came at round 30 or sooner, the
      // unpack would have made fewer than 30 calls that can fail, and the test would have tried
      // too little.
      ASSERT_TRUE(cut.struck || at > 30);
      if (!cut.struck) break;
    }
    // The cut's hook went with its scope, so this start and the second unpack reach DOS again. The
    // disk is not reset in between.
    power_on();
    ASSERT_EQ(unpack(), kSuccess) << at;
    ASSERT_TRUE(tree() == after) << at;
  }
}

TEST_F(Faults, AFailedCallLosesNoFileAndIsNoSuccess) {
  for (int at = 1;; ++at) {
    start_afresh();
    const Fault fault(ws, machine::vectors::kDos, at, false, 31);
    const pack::Failure failure = unpack();
    if (!fault.struck) break;
    // A copy that can be changed, as the index operator adds a name that is missing. The
    // comparison of whole trees therefore comes first.
    Tree now = tree();
    EXPECT_TRUE(failure || now == after) << at;
    // Deleted or untouched are both fine; a GONE with other contents or attributes is not.
    EXPECT_TRUE(!now.contains("GONE") || now["GONE"] == before["GONE"]) << at;
    EXPECT_TRUE(now["SUB/PLAIN"] == before["SUB/PLAIN"] || now["SUB/PLAIN"] == after["SUB/PLAIN"])
        << at;
    // The old file must be complete with its attributes, but for the new one the contents are
    // enough: the failed call may have been the one that sets the attributes.
    EXPECT_TRUE(now["LOCKED"] == before["LOCKED"] || ws.read(R"(D:\APP\LOCKED)") == "new 1") << at;
  }
}

TEST_F(Faults, AFailedCallGivesNoBackupOrTheRightOne) {
  start_afresh();
  ASSERT_EQ(back_up(), kSuccess);
  // The backup of an undisturbed run, against which each later success is compared byte for byte.
  const std::string right = ws.read(kBackup);
  for (int at = 1;; ++at) {
    start_afresh();
    // Without this, the backup of an earlier round could pass for one that a failed run left
    // behind.
    fs::remove(ws.host_path(kBackup));
    const Fault fault(ws, machine::vectors::kDos, at, false, 31);
    const pack::Failure failure = back_up();
    if (!fault.struck) break;
    // A failure must leave no file at all, not even a partial one; a success in spite of the fault
    // must leave the full backup.
    EXPECT_TRUE(failure ? !ws.exists(kBackup) : ws.read(kBackup) == right) << at;
  }
}

TEST_F(Faults, ALostServerAlwaysReachesTheCaller) {
  const Served served(ws);
  power_on();
  served.attach('Z', "FILESERV");
  served.write("FILESERV/CHANGE.PKG", ws.read(kPacked));
  constexpr const char* kRemote = R"(Z:\CHANGE.PKG)";
  // Run before every round, since the unpack changes the folder on the server that the backups and
  // the pack read.
  const auto old_files = [&] {
    fs::remove_all(served.path("FILESERV/APP"));
    for (const char* name : {"LOCKED", "GONE", "SUB/PLAIN"}) {
      served.write(fs::path("FILESERV/APP") / name, "old");
    }
  };
  pack::QueryParameters query{kRemote};
  pack::ListParameters list{kRemote, 1000};
  std::vector<std::string> paths;
  const std::pair<const char*, std::function<pack::Failure()>> operations[] = {
      {"query", [&] { return call(0x1000, query); }},
      {"list", [&] { return call(0x1800, list); }},
      {"enumerate", [&] { return enumerate(paths, kRemote); }},
      {"unpack", [&] { return unpack(kRemote, R"(Z:\APP)"); }},
      {"back up", [&] { return back_up(kRemote, R"(Z:\CHANGE.BAK)", R"(Z:\APP)"); }},
      {"back up from it", [&] { return back_up(kPacked, kBackup, R"(Z:\APP)"); }},
      {"pack from it", [&] { return pack_tree(R"(Z:\APP)", kBackup); }},
  };
  for (const auto& [name, operation] : operations) {
    for (int at = 1;; ++at) {
      old_files();
      // The server keeps what is never closed, so closing is let through before it is failed.
      int calls = 0;
      // Declared outside the hook's scope, as are calls and mattered, so that they can be judged
      // once the server answers again.
      pack::Failure failure;
      bool mattered = false;
      {
        const Hook lost(ws, machine::vectors::kMultiplex, [&](Registers& r) {
          // Once the count reaches at, every later call fails too, as with a server that has gone
          // for good.
          if (++calls < at) return false;
          const auto call = machine::Redirected{r.al()};
          if (call == machine::Redirected::close) lost.pass_on(r);
          // The last call may only let go of a file that was read, or of a search.
          mattered |= call != machine::Redirected::close && call != machine::Redirected::find_next;
          // Set after the close was passed on, because the real answer would otherwise overwrite
          // the error in the registers.
          r.ax = 53;
          r.set_carry(true);
          return true;
        });
        failure = operation();
      }
      // The operation ended before its call number at, so each of its calls has had its turn as
      // the first to fail.
      if (calls < at) break;
      EXPECT_TRUE(!mattered || u16(failure.system_error) == 53) << name << " at " << at;
    }
  }
}

// Apart from the question whether the disk is full, which a pack asks after every entry.
TEST_F(Faults, SmallFilesCostTheServerNoTransfersOfTheirOwn) {
  const Served served(ws);
  power_on();
  served.attach('Z', "FILESERV");
  for (int i = 0; i < 200; ++i) put(R"(C:\SRC\SUB\F)" + std::to_string(i), prose(1500));
  ASSERT_EQ(pack_tree(R"(C:\SRC)", R"(Z:\MANY.PKG)"), kSuccess);

  int calls = 0;
  const Hook count(ws, machine::vectors::kMultiplex, [&](Registers& r) {
    // The comma expression adds one for each call but the disk space question, then yields false,
    // which lets the call go on to the server.
    return calls += machine::Redirected{r.al()} != machine::Redirected::disk_space, false;
  });
  EXPECT_EQ(unpack(R"(Z:\MANY.PKG)"), kSuccess);
  EXPECT_EQ(back_up(R"(Z:\MANY.PKG)", R"(Z:\MANY.BAK)"), kSuccess);
  // Both operations together go through 200 files, so even one call for each file would exceed
  // this limit by far.
  EXPECT_LT(calls, 70);
}

}  // namespace
}  // namespace test
