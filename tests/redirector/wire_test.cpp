// What the redirector sends, and what it makes of a reply, against literal bytes.
#include "platform/calls/drives.h"
#include "redirector/scripted.h"

namespace test {
namespace {

using namespace platform;
using machine::Function;
using machine::Registers;

// Fills the first ten bytes of a request: the number, the six bytes of an empty message, and the
// marker. Further fields can thus begin at offset 10. Searches pass 0xDD as the marker, though the
// request that ends one has 0xEE.
Field type(unsigned number, unsigned marker = 0xEE) {
  return {0, word(number) + message(6) + word(marker)};
}

std::string transfer(unsigned number, unsigned count, unsigned position) {
  return message(22, {type(number), {10, word(0x1234)}, {12, word(count)}, {14, dword(position)}});
}
// The position is where the file stands after the write, so two bytes written at 3 are answered
// with written(2, 5).
std::string written(unsigned count, unsigned position) {
  return message(22, {{12, word(count)}, {14, dword(position)}, {18, dword(position)}});
}
std::string read_reply(unsigned length, unsigned count, unsigned position = 0) {
  return message(18, {{8, word(length)}, {12, word(count)}, {14, dword(position)}});
}
std::string opening(unsigned attributes, unsigned action, unsigned mode) {
  return message({76, "Z:F"},
                 {type(28), {16, word(attributes)}, {20, word(action)}, {22, dword(mode)}});
}
std::string on_handle(unsigned number) { return message(77, {type(number), {12, word(0x1234)}}); }
// Two messages in a row: a header of `echoed` bytes with search handle 7 and a count of 1, then
// one entry of 279 bytes whose name starts at offset 23.
std::string found(std::size_t echoed, const std::string& name, unsigned attributes = 0x20) {
  return message(echoed, {{12, word(7)}, {18, word(1)}}) + message(279, {{8, word(0x1C21)},
                                                                         {10, word(0x6000)},
                                                                         {12, dword(70000)},
                                                                         {20, word(attributes)},
                                                                         {23, name}});
}

class Wire : public Scripted {
 protected:
  Wire() { attach(); }

  // Interrupt 21h with 64 KB of conventional memory at DS, which begins with `text`.
  Registers dos(Registers registers, std::string_view text = {}) {
    // The block is allocated by the first call and kept for later ones. fill also clears the rest
    // of the 64 bytes behind a short text. DX stays 0 unless given, which makes DS:DX point to the
    // text.
    if (!memory) memory = machine::DosMemory(0x10000).release();
    machine::at<machine::Text<64>>(memory).fill(text);
    registers.ds = memory.segment;
    machine::call_dos(registers);
    return registers;
  }
  Registers read(Handle handle, u16 count) {
    return dos({.ax = function(Function::read), .bx = handle, .cx = count});
  }
  Registers write(Handle handle, u16 count, std::string_view text = {}) {
    return dos({.ax = function(Function::write), .bx = handle, .cx = count}, text);
  }
  static int outcome(const Registers& r) { return r.carry() ? -r.ax : r.ax; }

  machine::FarPtr memory{};
};

TEST_F(Wire, RequestsByName) {
  u16 attributes = 0;
  Allocation allocation;
  // Names go out in upper case without the backslash after the colon. The mode sent has 0x2080
  // added, and sharing mode 0 becomes 0x40: 0x00 is sent as 0x20C0 and 0x22 as 0x20A2. The action
  // is 1 to open, 0x12 to create or replace and 0x10 to create only a new file.
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[] { make_directory(R"(z:\a\new)"); }, message({26, R"(Z:A\NEW)"}, {type(23)})},
      {[] { remove_directory(R"(Z:\OLD)"); }, message({26, "Z:OLD"}, {type(32)})},
      {[] { change_directory(R"(Z:\)"); }, message({26, "Z:"}, {type(1)})},
      {[] { remove_file(R"(Z:\A.TXT)"); }, message({76, "Z:A.TXT"}, {type(6)})},
      {[] { rename_file(R"(Z:\A)", R"(Z:\D\B)"); },
       message(542, {type(24), {12, "Z:A"}, {277, R"(Z:D\B)"}})},
      {[&] { DosIntGetAttr(R"(Z:\A)", attributes); }, message({14, "Z:A"}, {type(8)})},
      {[] { DosIntSetAttr(R"(Z:\A)", 0x21); },
       message({14, "Z:A"}, {type(8), {10, word(1)}, {12, word(0x21)}})},
      {[&] { DosQFSInfo(26, allocation); },
       message(34, {type(20), {12, word(18)}, {14, word(1)}, {16, "Z"}})},
      {[] { (void)dos_open(R"(Z:\F)", 0x00); }, opening(0, 1, 0x20C0)},
      {[] { (void)dos_open(R"(Z:\F)", 0x22); }, opening(0, 1, 0x20A2)},
      {[] { (void)dos_create(R"(Z:\F)", 0x21); }, opening(0x21, 0x12, 0x20C2)},
      {[] { (void)dos_create_new(R"(Z:\F)", 0); }, opening(0, 0x10, 0x20C2)},
  };
  for (const auto& [act, request] : cases) {
    act();
    EXPECT_THAT(server.heard(), ElementsAre(request));
  }
}

TEST_F(Wire, RequestsOnAnOpenFile) {
  const Handle file = open();
  // Everything up to the first look at the server is settled locally: empty transfers, a commit
  // with nothing written, locks, and the closing of all files.
  EXPECT_EQ(outcome(read(file, 0)), 0);
  EXPECT_EQ(outcome(write(file, 0)), 0);
  EXPECT_FALSE(dos({.ax = function(Function::commit), .bx = file}).carry());
  for (const u8 lock_or_unlock : {0, 1}) {
    EXPECT_FALSE(dos({.ax = function(Function::lock, lock_or_unlock), .bx = file}).carry());
  }
  machine::at<machine::OpenFile>(memory) = {.device_info = 0x8000 + 'Z' - 'A'};
  // Carry is set beforehand, so finding it clear shows that the handler answered.
  Registers close_all{.ax = 0x111D, .es = memory.segment, .flags = Registers::kCarry};
  machine::interrupt(machine::vectors::kMultiplex, close_all);
  EXPECT_FALSE(close_all.carry());
  EXPECT_THAT(server.heard(), IsEmpty());

  server.then({packet(0, read_reply(3, 3, 3)) + packet(0, "abc")});
  EXPECT_EQ(outcome(read(file, 10)), 3);
  EXPECT_EQ(machine::text_at(memory, 10), "abc");
  server.then_reply(written(2, 5));
  EXPECT_EQ(outcome(write(file, 2, "xy")), 2);
  dos({.ax = function(Function::commit), .bx = file});
  // This open mode does not let the time through.
  DosIntSetFileTime(file, {1, 2});
  EXPECT_EQ(DosClose(file), Error::none);
  // The read asked for 10 bytes at 0 but got 3, so the write goes to position 3. Only the commit
  // after the write is sent.
  EXPECT_THAT(server.heard(), ElementsAre(transfer(31, 10, 0), transfer(35, 2, 3) + "xy",
                                          on_handle(4), on_handle(3)));
}

TEST_F(Wire, AnExtendedOpenKeepsItsModeForSeekAndClose) {
  server.then_reply(message(71, {{12, word(kHandle)}, {62, dword(1000)}, {70, "\x20"}}));
  const Handle file =
      dos({.ax = function(Function::extended_open), .bx = 0x32, .cx = 0, .dx = 1}, R"(Z:\F)").ax;
  u32 moved = 0;
  server.then_reply(message(18, {{14, dword(998)}}));
  EXPECT_EQ(DosChgFilePtr(file, -2, Origin::end, moved), Error::none);
  EXPECT_EQ(moved, 998);
  // A refused seek must not move the file: the 77 in this reply is ignored and the pointer stays
  // at 998.
  server.then_reply(message(18, {{2, word(131)}, {14, dword(77)}}));
  EXPECT_EQ(DosChgFilePtr(file, -2, Origin::end, moved), Error::network_access_denied);
  EXPECT_EQ(position(file), 998);

  // The filter makes this a call that sets the time.
  EXPECT_FALSE(dos({.ax = 0x5707, .bx = file, .cx = 0x6000, .dx = 0x1C21}).carry());
  DosClose(file);
  const std::string seek =
      message(77, {type(2), {12, word(kHandle)}, {16, word(2)}, {30, dword(-2)}});
  // Size 1000 and attribute 0x20 come from the reply to the open, at offsets 62 and 70. The date
  // goes before the time.
  const std::string time = message(60, {type(9),
                                        {10, word(kHandle) + word(26) + word(1) + word(1)},
                                        {26, word(0x1C21) + word(0x6000)},
                                        {34, dword(1000) + dword(1000) + word(0x20)}});
  EXPECT_THAT(server.heard(), ElementsAre(opening(0, 1, 0x20B2), seek, seek, time, on_handle(3)));
}

TEST_F(Wire, AnExtendedOpenThatLosesTheServerSaysSo) {
  server.then({"", true});
  const Registers replace_or_create{
      .ax = function(Function::extended_open), .bx = 0x12, .dx = 0x12};
  EXPECT_EQ(outcome(dos(replace_or_create, R"(Z:\F)")), -53);
}

TEST_F(Wire, ALongWriteGoesInTwoPartsAndReportsWhatWasTaken) {
  struct Case {
    u16 count;
    std::vector<unsigned> taken;
    int result;
  };
  // 65024 bytes is the most that goes in one request; 65025 is split into 32767 and 32258. With
  // 65535 the second request asks for 32768 and the server takes 5, giving 32772. If the first
  // part is cut to 100, no second follows. A server that claims 11 of 10 bytes yields error 59.
  for (const Case& c : std::vector<Case>{{65024, {65024}, 65024},
                                         {65025, {32767, 32258}, 65025},
                                         {65535, {32767, 5}, 32772},
                                         {65535, {100}, 100},
                                         {10, {11}, -59}}) {
    const Handle file = open();
    std::vector<std::string> expected;
    // Made for its side effect: it allocates the memory in the first case and clears the first 64
    // bytes, as the write will do again. The mark then lands on the first byte of the second part,
    // where a wrong offset would show.
    dos({.ax = function(Function::version)});
    machine::at<char>(memory + 32767) = '!';
    const std::string data =
        std::string(64, '\0') + std::string(machine::as_text(machine::memory(memory + 64, 0xFFC0)));
    unsigned done = 0;
    for (const unsigned taken : c.taken) {
      const unsigned part = c.count > 65024 && done == 0 ? 32767 : c.count - done;
      expected.push_back(transfer(35, part, done) + data.substr(done, part));
      server.then_reply(written(taken, done += taken));
    }
    EXPECT_EQ(outcome(write(file, c.count)), c.result);
    EXPECT_EQ(position(file), std::max(c.result, 0));
    EXPECT_TRUE(server.heard() == expected) << c.result;
  }
}

TEST_F(Wire, ASearchIsEndedOnTheServerWhenItRunsOut) {
  machine::FindData data{};
  server.then_reply(found(35 + 14, "read.me"));
  ASSERT_EQ(DosIntFindFirst(R"(Z:\*)", 0x16, data), Error::none);
  EXPECT_EQ(data.name.view(), "READ.ME");
  EXPECT_EQ(std::tuple(data.attributes, u16{data.date}, u16{data.time}, u32{data.size}),
            std::tuple(0x20, 0x1C21, 0x6000, 70000));
  server.then_reply(found(35, "..", 0x10));
  ASSERT_EQ(DosIntFindNext(data), Error::none);
  EXPECT_EQ(data.name.view(), "..");
  // No reply is scripted for this third step. The search ends, and the redirector releases handle
  // 7 with request 11.
  EXPECT_EQ(DosIntFindNext(data), Error::no_more_files);

  const auto search = [](unsigned handle, unsigned attributes) {
    return Field{10, word(279) + word(handle) + word(attributes) + word(1) + word(1)};
  };
  const std::string next = message(35, {type(14, 0xDD), search(7, 0)});
  EXPECT_THAT(server.heard(),
              ElementsAre(message({34, "Z:????????.???"}, {type(12, 0xDD), search(0xFFFF, 0x16)}),
                          next, next, message(35, {type(11), {12, word(7)}})));

  // A search for the volume label alone is answered without the server.
  ASSERT_EQ(DosIntFindFirst(R"(Z:\*.*)", 0x08, data), Error::none);
  EXPECT_EQ(data.search.name.whole(), "SERVER1 [Z]");
  EXPECT_THAT(server.heard(), IsEmpty());
}

TEST_F(Wire, LargeDisksAreShownWithLargeClusters) {
  struct Case {
    unsigned sectors, total, free;
    std::tuple<int, int, int> shown;
  };
  // While the total exceeds 65535, the cluster size doubles and the counts halve, rounding down:
  // 100000 clusters of 4 sectors become 50000 of 8, and 3001 free become 1500. Doubling stops at
  // 128 sectors, where the counts are capped: 0x20000 free halves to 65536 and shows as 65535.
  for (const Case& c : {Case{4, 65535, 9, {4, 65535, 9}}, Case{4, 100000, 3001, {8, 50000, 1500}},
                        Case{64, 0x1000000, 0x20000, {128, 65535, 65535}}}) {
    server.then_reply(
        message(32, {{20, word(c.sectors)}, {24, dword(c.total)}, {28, dword(c.free)}}));
    const Registers r = dos({.ax = function(Function::free_space), .dx = 26});
    EXPECT_EQ(std::tuple(r.ax, r.dx, r.bx), c.shown);
    EXPECT_EQ(r.cx, 512);
  }
}

TEST_F(Wire, StatusesBecomeErrorsThatDosKnows) {
  const Handle file = open();
  // What DOS gives in AX may be coarser, so each case asks for the extended error.
  const std::pair<u16, std::vector<std::pair<unsigned, int>>> cases[] = {
      {function(Function::make_directory), {{108, 65}, {254, 65}, {255, 65}, {206, 2}, {112, 112}}},
      {function(Function::remove_directory), {{108, 65}, {3, 3}}},
      {function(Function::change_directory), {{108, 65}, {88, 87}, {3, 3}}},
      {function(Function::attributes), {{108, 65}, {206, 87}, {2, 2}}},
      {function(Function::find_first), {{108, 65}, {123, 87}}},
      {function(Function::remove), {{108, 87}, {32, 32}}},
      {function(Function::open), {{108, 5}, {112, 5}, {110, 2}, {206, 206}}},
      {function(Function::read), {{108, 108}, {59, 59}, {5, 5}}},
  };
  for (const auto& [ax, statuses] : cases) {
    for (const auto& [status, error] : statuses) {
      server.then_reply(refusal(status));
      // A count of 1 makes the read reach the server, since an empty read is answered locally. The
      // other calls take the name.
      EXPECT_TRUE(dos({.ax = ax, .bx = file, .cx = 1}, R"(Z:\A)").carry());
      EXPECT_EQ(dos({.ax = function(Function::extended_error)}).ax, error)
          << std::hex << ax << ' ' << status;
    }
  }
}

TEST_F(Wire, AReplyThatMakesNoSenseIsError59) {
  machine::FindData data{};
  u16 attributes = 0;
  const auto find = [&] { return DosIntFindFirst(R"(Z:\A)", 0, data); };
  // The first replies are too short or cut off inside a message. The cut after 38 + 23 + 4 bytes
  // ends right after NAME, with no terminator, and 256 letters fill the entry from offset 23 to
  // its end at 279, again without one. Names with a path separator and empty names are refused
  // too.
  const std::pair<std::string, std::function<Error()>> cases[] = {
      {message(3), [] { return remove_file(R"(Z:\A)"); }},
      {message(70), [] { return dos_open(R"(Z:\A)", 0).error(); }},
      {message(13), [&] { return DosIntGetAttr(R"(Z:\A)", attributes); }},
      {message(19), find},
      {found(38, "A").substr(0, 30), find},
      {found(38, "NAME").substr(0, 38 + 23 + 4), find},
      {found(38, std::string(256, 'N')) + message(1), find},
      {found(38, R"(..\X)"), find},
      {found(38, "/.."), find},
      {found(38, ""), find},
      {message(543), [] { return remove_file(R"(Z:\A)"); }},
  };
  for (const auto& [reply, act] : cases) {
    server.then_reply(reply);
    EXPECT_EQ(act(), Error::unexpected_network_error) << reply.size();
  }
}

TEST_F(Wire, ABadReadWritesNothingBehindTheBufferAndLeavesNoDataForTheNextCall) {
  // The read asks for 10 bytes. In turn, the reply announces 11, sends 11 after announcing 10,
  // sends 9 after announcing 10, gives a length of 9 with a count of 10, and has a header one byte
  // short of 18. An overrun would put the ! at offset 10.
  const std::string cases[] = {
      packet(0, read_reply(11, 11)) + packet(0, message(11, {{10, "!"}})),
      packet(0, read_reply(10, 10)) + packet(0, message(11, {{10, "!"}})),
      packet(0, read_reply(10, 10)) + packet(0, message(9)),
      packet(0, read_reply(9, 10)) + packet(0, message(9)),
      packet(0, read_reply(10, 10).substr(0, 17)) + packet(0, message(10)),
  };
  for (const std::string& bytes : cases) {
    const Handle file = open();
    server.then({bytes});
    EXPECT_EQ(outcome(read(file, 10)), -59);
    EXPECT_EQ(machine::at<char>(memory + 10), '\0');
    EXPECT_EQ(position(file), 0);
    // The next request fails rather than taking leftover bytes as its reply, so the session is
    // ended and attached again for the next case.
    EXPECT_EQ(remove_file(R"(Z:\A)"), Error::network_access_denied);
    redirector::IfsEndReq();
    attach();
  }
}

}  // namespace
}  // namespace test
