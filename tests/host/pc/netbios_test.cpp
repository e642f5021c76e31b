/*
 * Runs NetBIOS commands against a scripted server and checks the return codes and what crosses the
 * connection. One control block and one buffer in DOS memory serve all commands: issue sets the
 * command, buffer and length, raises the interrupt and returns AL, while names, time-outs and the
 * session stay in the block for the next command. The server's answer is queued before the command
 * that brings it out.
 */
#include "machine/netbios.h"

#include <gmock/gmock.h>

#include "machine/dos_memory.h"
#include "support/peer.h"
#include "support/workstation.h"

namespace {

using machine::netbios::Code;
using machine::netbios::Command;
using machine::netbios::Ncb;
using test::packet;

class Netbios : public testing::Test {
 protected:
  Netbios() {
    // Port 0 takes no connections, so DOWN is a known name whose server cannot be reached.
    workstation.config.servers = {{"far", server.address()}, {"DOWN", "127.0.0.1:0"}};
    workstation.config.netbios_tick = std::chrono::milliseconds(1);
    workstation.power_on();
    block = machine::DosMemory(sizeof(Ncb)).release();
    buffer = machine::DosMemory(0x10000).release();
    ncb() = {};
    ncb().local_name.fill("ME", ' ');
    EXPECT_EQ(issue(Command::add_name), Code::ok);
  }

  Ncb& ncb() const { return machine::at<Ncb>(block); }
  Code issue(Command command, u16 length = 0) const {
    ncb().command = command;
    ncb().buffer = buffer;
    ncb().length = length;
    machine::Registers registers;
    registers.set_es_bx(block);
    machine::interrupt(machine::vectors::kNetbios, registers);
    return Code{registers.al()};
  }
  Code call(std::string_view name) const {
    ncb().remote_name.fill(name, ' ');
    return issue(Command::call);
  }
  std::string_view received() const {
    return machine::as_text(machine::memory(buffer, ncb().length));
  }

  test::ScriptedServer server;
  test::Workstation workstation;
  machine::FarPtr block;
  machine::FarPtr buffer;
};

TEST_F(Netbios, CallsWithEncodedNamesAndTellsTheWaysOfFailing) {
  EXPECT_EQ(issue(Command::add_name), Code::duplicate_name);
  EXPECT_EQ(call("NOBODY"), Code::no_answer);
  EXPECT_EQ(call("DOWN"), Code::no_answer);

  server.then({packet(0x83, "\x82"), true});
  EXPECT_EQ(call("FAR"), Code::no_answer);
  // A name goes out as two letters for each byte, A plus the high half and A plus the low half: F
  // is 46h, so EG. The space in front is the length, 20h for 32 letters.
  EXPECT_THAT(server.heard(),
              testing::ElementsAre(std::string(" EGEBFCCACACACACACACACACACACACACA") + '\0' +
                                   " ENEFCACACACACACACACACACACACACACA" + '\0'));
  server.then({packet(0x83, "\x83"), true});
  EXPECT_EQ(call("FAR"), Code::call_rejected);
  server.then({"", true});
  EXPECT_EQ(call("FAR"), Code::no_answer);

  server.then({""});
  ncb().send_timeout = 1;
  EXPECT_EQ(call("FAR"), Code::timed_out);
  EXPECT_EQ(issue(Command::delete_name), Code::ok);
  EXPECT_EQ(call("FAR"), Code::name_not_found);
}

TEST_F(Netbios, CarriesLongMessagesInPiecesAndSkipsKeepAlives) {
  // 70000 bytes exceed a 16-bit length, so the first receive fills its 65535 and the other 4465
  // are left for the next.
  const std::string tail(70000 - 0xFFFF, 'b');
  server.then({packet(0x85) + packet(0x82) + packet(0x85) +
               packet(0, std::string(0xFFFF, 'a') + tail) + packet(0, "") + packet(0, "end")});
  ASSERT_EQ(call("FAR"), Code::ok);

  EXPECT_EQ(issue(Command::receive, 0xFFFF), Code::message_incomplete);
  EXPECT_EQ(issue(Command::receive, 0xFFFF), Code::ok);
  EXPECT_EQ(received(), tail);
  EXPECT_EQ(issue(Command::receive, 9), Code::ok);
  EXPECT_EQ(received(), "");
  EXPECT_EQ(issue(Command::receive, 9), Code::ok);
  EXPECT_EQ(received(), "end");

  // chain_send joins both buffers into one message of 50000 + 40000 bytes.
  ncb().second = {40000, buffer};
  EXPECT_EQ(issue(Command::chain_send, 50000), Code::ok);
  EXPECT_EQ(issue(Command::receive, 542), Code::ok);
  EXPECT_EQ(server.heard().back().size(), 90000);
}

TEST_F(Netbios, ASessionOutlivesATimeOutButNotItsConnection) {
  server.then({packet(0x82)});
  ncb().receive_timeout = 1;
  ASSERT_EQ(call("FAR"), Code::ok);
  EXPECT_EQ(issue(Command::receive, 9), Code::timed_out);

  // Of 4 header and 14 text bytes only 9 arrive before the connection closes, so the message stays
  // incomplete.
  server.then({packet(0, "half a message").substr(0, 9), true});
  EXPECT_EQ(issue(Command::send, 1), Code::ok);
  // With a receive time-out of 1, some receives may time out before the end of the connection is
  // noticed.
  Code code = Code::timed_out;
  while (code == Code::timed_out) code = issue(Command::receive, 99);
  EXPECT_EQ(code, Code::session_lost);
  EXPECT_EQ(issue(Command::send, 1), Code::no_such_session);
  EXPECT_EQ(issue(no_wait(Command::receive), 1), Code::no_such_session);
}

}  // namespace
