// Starting, attaching and ending, with servers that fail and programs that are broken off.
#include "platform/calls/process.h"
#include "redirector/scripted.h"

namespace test {
namespace {

using namespace redirector;
using machine::Registers;
using machine::netbios::Command;
using machine::netbios::Ncb;
namespace vectors = machine::vectors;

// Gives the tests what they compare around a start, an attach or an ending: the workstation name
// in use, a snapshot of vectors and drive table, and the list of NETBIOS commands issued.
class Control : public Scripted {
 protected:
  static std::string name() {
    // Room for a name of 8 characters and the closing zero.
    char text[9] = {};
    u16 length = 0;
    EXPECT_EQ(IfsQueryName(text, length), Result::ok);
    return {text, length};
  }

  // All that the redirector must leave as it has found it.
  static std::string vectors_and_drives() {
    // DOS keeps an entry of 88 bytes for each drive letter; the snapshot takes 26 of them from A:
    // on, so a change to one drive shows up.
    const FarPtr directories = DosInternals(dos_version()).directory_address(0);
    return std::string(machine::as_text(machine::bytes_of(machine::vector_slot(vectors::kDos)))) +
           std::string(
               machine::as_text(machine::bytes_of(machine::vector_slot(vectors::kMultiplex)))) +
           std::string(machine::as_text(machine::memory(directories, 26 * 88)));
  }

  // The commands that NETBIOS is given, but for sends and receives.
  Hook watch_netbios() {
    // The hook only looks on and returns false, so the command is still carried out. It writes to
    // this fixture's list and must not outlive the fixture.
    return {workstation, vectors::kNetbios, [this](Registers& r) {
              const Ncb& ncb = machine::at<Ncb>(r.es_bx());
              // NETBIOS counts these limits in half seconds, so 240 is two minutes.
              EXPECT_EQ(std::pair(ncb.receive_timeout, ncb.send_timeout),
                        std::pair(u8{240}, u8{240}));
              if (ncb.buffer == FarPtr{}) commands.push_back(ncb.command);
              return false;
            }};
  }

  // Kept in the order of the calls; a test that watches several runs has to clear it between them.
  std::vector<Command> commands;
};

TEST_F(Control, AStartThatFailsLeavesNothingBehind) {
  const std::string before = vectors_and_drives();
  // Arguments are refused before NETBIOS matters: a first argument of 2, an empty name and nine
  // characters give 41, a full stop in the name 29.
  EXPECT_EQ(IfsStartReq(2, "WS01"), Result{41});
  EXPECT_EQ(IfsStartReq(0, ""), Result{41});
  EXPECT_EQ(IfsStartReq(0, "NINECHARS"), Result{41});
  EXPECT_EQ(IfsStartReq(0, "WS.1"), Result{29});
  for (const auto& [code, result] : {std::pair{0x0D, 11}, {0x0E, 23}, {0x09, 21}, {0x40, 99}}) {
    // Only add_name is answered here, with the code of the row; other commands go on to the normal
    // handler, which sets its own code. That way the start gets as far as adding its name and has
    // to undo what it did before.
    const Hook refuse(workstation, vectors::kNetbios, [code = code](Registers& r) {
      Ncb& ncb = machine::at<Ncb>(r.es_bx());
      ncb.return_code = Code(code);
      return ncb.command == Command::add_name;
    });
    EXPECT_EQ(IfsStartReq(0, "WS01"), Result(result));
  }
  {
    // A handler that leaves the block untouched and an empty vector both count as no NETBIOS.
    const Hook deaf(workstation, vectors::kNetbios, [](Registers&) { return true; });
    EXPECT_EQ(IfsStartReq(0, "WS01"), Result{35});
    machine::vector_slot(vectors::kNetbios) = {};
    EXPECT_EQ(IfsStartReq(0, "WS01"), Result{35});
  }
  EXPECT_EQ(vectors_and_drives(), before);
  // Until a start has succeeded, the other calls end in 13.
  EXPECT_EQ(IfsAttachSrv("Z", "REQREPLY", "SERVER1"), Result{13});
  EXPECT_EQ(IfsDetachSrv("Z"), Result{13});
  EXPECT_EQ(IfsEndReq(), Result{13});

  // These lie just outside the versions that are served; the drive tests run on 3.30 and 6.22.
  for (const auto& [major, minor] : {std::pair{3, 29}, {7, 0}}) {
    workstation.config.dos_major = major;
    workstation.config.dos_minor = minor;
    power_on();
    EXPECT_EQ(IfsStartReq(0, "WS01"), Result{101});
  }
}

TEST_F(Control, AMadeUpNameComesOfTheTimeAndOfEarlierNames) {
  // The clock stands still on a leap day, so both rounds see the same time and the second name can
  // differ only because of the first.
  const Hook leap_day(workstation, vectors::kDos, [](Registers& r) {
    const machine::Function function{r.ah()};
    if (function == machine::Function::date) r.cx = 1996, r.dx = machine::word(2, 29);
    if (function == machine::Function::time)
      r.cx = machine::word(12, 30), r.dx = machine::word(15, 25);
    return function == machine::Function::date || function == machine::Function::time;
  });
  for (const char* expected : {"I3307670", "I8205139"}) {
    ASSERT_EQ(IfsStartReq(1, "*"), Result::ok);
    // A second start is refused with 25 and leaves the name as it was. Without the IfsEndReq
    // below, the next round would be refused likewise.
    EXPECT_EQ(IfsStartReq(1, "OTHER"), Result{25});
    EXPECT_EQ(name(), expected);
    IfsEndReq();
  }
}

TEST_F(Control, DrivesShareOneSession) {
  // Z: now lies beyond the last drive, so attaching it gives 7.
  workstation.config.last_drive = 'Y';
  power_on();
  const Hook watch = watch_netbios();
  ASSERT_EQ(IfsStartReq(0, "ws01"), Result::ok);
  EXPECT_EQ(IfsAttachSrv("Z", "IMAGEA", "SERVER1"), Result{7});
  // The colon alone gives 41, but together with a full stop in the resource name the result is 29,
  // so the names are checked before the form of the drive.
  EXPECT_EQ(IfsAttachSrv("Y:", "IMAGEA", "SERVER1"), Result{41});
  EXPECT_EQ(IfsAttachSrv("Y:", "IMAGE.A", "SERVER1"), Result{29});
  EXPECT_EQ(IfsAttachSrv("y", "imagea", "server1"), Result::ok);
  EXPECT_EQ(IfsAttachSrv("Y", "IMAGEB", "SERVER1"), Result{7});
  // The open session belongs to SERVER1, and there is one session for all drives, so another
  // server gets 21.
  EXPECT_EQ(IfsAttachSrv("X", "IMAGEB", "DOWN"), Result{21});
  // A refused attach must leave X free, as the same call succeeds right after it.
  server.then_reply(refusal(85));
  EXPECT_EQ(IfsAttachSrv("X", "IMAGEB", "SERVER1"), Result{39});
  EXPECT_EQ(IfsAttachSrv("X", "IMAGEB", "SERVER1"), Result::ok);
  // The path in the drive table has small letters, while the server hears the names in capitals.
  EXPECT_EQ(state.dos.directory('Y' - 'A').path.view(), R"(\\server1\imagea:\)");
  EXPECT_EQ(IfsDetachSrv("W"), Result{7});
  EXPECT_EQ(IfsDetachSrv(""), Result{41});
  EXPECT_EQ(IfsDetachSrv("Y"), Result::ok);
  // X is still attached; the end detaches it itself, which is the last request that the server
  // hears.
  EXPECT_EQ(IfsEndReq(), Result::ok);

  // Type 0 attaches and type 36 detaches. Both requests are 542 bytes long, with the drive at 12
  // and the resource at 277.
  const auto request = [](unsigned type, const char* drive, const char* resource = "") {
    return message(542, {{0, word(type)}, {8, word(0xEE)}, {12, drive}, {277, resource}});
  };
  EXPECT_THAT(server.heard(),
              ElementsAre(session_names("SERVER1", "WS01"), request(0, "Y", "IMAGEA"),
                          request(0, "X", "IMAGEB"), request(0, "X", "IMAGEB"), request(36, "Y"),
                          request(36, "X")));
  // Two drives cost one call and one hang_up. The invalid command comes first, to find out whether
  // a NETBIOS answers at all.
  EXPECT_THAT(commands, ElementsAre(Command::invalid, Command::add_name, Command::call,
                                    Command::hang_up, Command::delete_name));
}

TEST_F(Control, AnAttachThatFailsSaysWhyAndHangsUp) {
  // Packet type 0x82 accepts a session and 0x83 refuses it; type 0 carries data. Here the server
  // accepts and greets with a zero word, so the steps that follow can fail later on the way.
  const std::string accepted = packet(0x82) + packet(0, word(0));
  const auto refusing = [&](unsigned status) {
    return std::vector<ScriptedServer::Step>{{accepted}, {packet(0, refusal(status))}};
  };
  // The first six rows break off at successive stages, from the refused call to a reply of the
  // wrong size. The others give the server's error and the result it turns into; 5 has no result
  // of its own and ends as 99.
  const std::pair<std::vector<ScriptedServer::Step>, int> cases[] = {
      {{{packet(0x83, "\x80"), true}}, 9},
      {{{packet(0x82) + packet(0, word(85))}}, 39},
      {{{packet(0x82) + packet(0, message(1))}}, 99},
      {{{packet(0x82), true}}, 99},
      {{{accepted}, {"", true}}, 99},
      {{{accepted}, {packet(0, message(2))}}, 99},
      {refusing(3), 51},
      {refusing(8), 37},
      {refusing(15), 7},
      {refusing(50), 41},
      {refusing(65), 19},
      {refusing(5), 99},
  };
  ASSERT_EQ(IfsStartReq(0, "WS01"), Result::ok);
  const std::string before = vectors_and_drives();
  // The script takes no call while the session before it is open.
  for (const auto& [steps, result] : cases) {
    for (const ScriptedServer::Step& step : steps) server.then(step);
    EXPECT_EQ(IfsAttachSrv("Z", "REQREPLY", "SERVER1"), Result(result));
    EXPECT_EQ(vectors_and_drives(), before);
  }

  power_on();
  ASSERT_EQ(IfsStartReq(0, "WS01"), Result::ok);
  // A call that finds no server gives 3 and leaves the session taken, so the next attach gets 21
  // until the session is freed.
  EXPECT_EQ(IfsAttachSrv("Z", "REQREPLY", "DOWN"), Result{3});
  EXPECT_EQ(IfsAttachSrv("Z", "REQREPLY", "SERVER1"), Result{21});
  free_session(state.session);
  EXPECT_EQ(IfsAttachSrv("Z", "REQREPLY", "SERVER1"), Result::ok);
}

TEST_F(Control, AServerThatVanishesInMidTransferIsError53AndThen65) {
  attach();
  const platform::Handle file = open();
  // The reply promises 100 bytes, but the packet with the data is cut at 50 and the connection
  // closes.
  const std::string reply = message(18, {{8, word(100)}, {12, word(100)}, {14, dword(100)}});
  server.then({packet(0, reply) + packet(0, message(100)).substr(0, 50), true});
  std::byte buffer[100];
  std::size_t count = 0;
  EXPECT_EQ(platform::DosRead(file, buffer, count), Error::network_path_not_found);
  // The session is known to be gone by now, so the second read fails with another error. Neither
  // read moves the file position.
  EXPECT_EQ(platform::DosRead(file, buffer, count), Error::network_access_denied);
  EXPECT_EQ(position(file), 0);

  // The next attach after the last detach calls again.
  EXPECT_EQ(IfsDetachSrv("Z"), Result::ok);
  EXPECT_EQ(IfsAttachSrv("Z", "REQREPLY", "SERVER1"), Result::ok);
}

TEST_F(Control, AReplyThatComesTooLateAnswersNothing) {
  // With a tick of 10 ms the limit of 240 ticks is over in 2.4 seconds.
  workstation.config.netbios_tick = std::chrono::milliseconds(10);
  power_on();
  attach();
  // The first request gets no answer. The zero status scripted after it would mean success, but
  // the session is given up after the timeout, so the second request fails too.
  server.then({""});
  server.then_reply(refusal(0));
  EXPECT_EQ(platform::remove_file(R"(Z:\A)"), Error::network_access_denied);
  EXPECT_EQ(platform::remove_file(R"(Z:\B)"), Error::network_access_denied);

  // This server accepts the session and then sends no greeting, which ends in 45.
  ScriptedServer stalling;
  stalling.then({packet(0x82)});
  workstation.config.servers["SERVER1"] = stalling.address();
  power_on();
  ASSERT_EQ(IfsStartReq(0, "WS01"), Result::ok);
  EXPECT_EQ(IfsAttachSrv("Z", "REQREPLY", "SERVER1"), Result{45});
}

TEST_F(Control, CallsAreServedOneAtATimeOnThePrivateStack) {
  std::vector<u16> passed_on;
  // Hooked before the redirector attaches, so it sits below and sees just the calls that the
  // redirector passes on.
  const Hook below(workstation, vectors::kMultiplex,
                   [&](Registers& r) { return passed_on.push_back(r.ax), true; });
  const auto raise = [](u16 ax) {
    Registers r{.ax = ax};
    machine::interrupt(vectors::kMultiplex, r);
  };
  attach();
  raise(0x1100);
  raise(0x1213);
  {
    // The call is raised again from within NETBIOS, while the redirector is busy deleting a file.
    // It must be passed on, because serving it would overwrite the private stack of 8192 bytes
    // that is in use.
    const Hook inside(workstation, vectors::kNetbios, [&](Registers& r) {
      const u32 stack = machine::address_of(state.resident).linear();
      EXPECT_THAT(r.ss_sp().linear(),
                  testing::AllOf(testing::Gt(stack), testing::Lt(stack + 8192)));
      raise(0x1113);
      return false;
    });
    EXPECT_EQ(platform::remove_file(R"(Z:\A)"), Error::none);
  }
  // The last two come from one delete, which calls NETBIOS twice, once to send and once to
  // receive.
  EXPECT_THAT(passed_on, ElementsAre(0x1100, 0x1213, 0x1113, 0x1113));
  // The redirector goes before the hook below it does, so the handlers leave the vector in reverse
  // order.
  IfsEndReq();
}

TEST_F(Control, EveryWayOutLeavesVectorsAndDrivesAsTheyWere) {
  const auto exit_at_once = [](Registers&) { platform::DosExit(1); };
  // The key is pressed while a request is out that the server will never answer.
  const auto break_key_during = [&](const std::function<void()>& act) {
    // The empty step keeps the request unanswered, so the program is still waiting when the key
    // arrives.
    server.then({""});
    const Hook* self = nullptr;
    // The command is carried out first through pass_on, and true then keeps it from running twice.
    // The lambda needs the hook that holds it, so self is set once the hook exists and before act
    // runs.
    const Hook press(workstation, vectors::kNetbios, [&](Registers& r) {
      const bool sending = machine::at<Ncb>(r.es_bx()).command == Command::send;
      self->pass_on(r);
      if (!sending) return true;
      while (server.heard().empty()) std::this_thread::yield();
      workstation.pc().keyboard().press(pc::BreakKey::ctrl_c);
      return true;
    });
    self = &press;
    act();
    // Reached only if the key has not ended the program.
    ADD_FAILURE() << "the program has outlived the key";
  };
  const auto remove = [] { platform::remove_file(R"(Z:\A)"); };
  const std::function<void()> ways[] = {
      [] { platform::DosExit(0); },
      [&] { open(); },
      [] { IfsEndReq(), IfsStartReq(0, "AGAIN"); },
      [&] { open(), break_key_during(remove); },
      [&] { break_key_during([] { IfsAttachSrv("Y", "IMAGEA", "SERVER1"); }); },
      [&] { break_key_during([] { IfsDetachSrv("Z"); }); },
      [&] {
        // The program's own Ctrl-C handler ends it with DosExit, and the clean-up must happen on
        // this road as well.
        platform::set_vector(vectors::kCtrlC, machine::entry_point(exit_at_once));
        break_key_during(remove);
      },
  };
  const std::string before = vectors_and_drives();
  const Hook watch = watch_netbios();
  for (const auto& way : ways) {
    SCOPED_TRACE(&way - ways);
    commands.clear();
    // Each way runs as a program of its own, so its ending goes through DOS like that of any
    // other.
    workstation.run([&] { return attach(), way(), 0; });
    EXPECT_EQ(vectors_and_drives(), before);
    // One hang_up holds even where the program ends the redirector and starts it again, since the
    // second start opens no session. The name goes last, after the session that uses it.
    EXPECT_EQ(std::ranges::count(commands, Command::hang_up), 1);
    EXPECT_EQ(commands.back(), Command::delete_name);
  }
}

}  // namespace
}  // namespace test
