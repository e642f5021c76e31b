// The server, as a client of literal bytes finds it.
#include <gmock/gmock.h>

#include <csignal>
#include <optional>

#include "server/server.h"
#include "support/command.h"
#include "support/files.h"
#include "support/peer.h"

namespace test {
namespace {

using machine::Error;

unsigned word_at(const std::string& bytes, std::size_t offset) {
  return u8(bytes.at(offset)) + 256 * u8(bytes.at(offset + 1));
}
unsigned status(const std::string& reply) { return word_at(reply, 2); }

// The lines without the time that each begins with ("2026-12-29 23:41:17 "), or nothing when a
// line lacks it.
std::optional<std::string> without_times(const std::string& lines) {
  constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd ";
  std::string rest;
  for (std::size_t start = 0; start < lines.size();) {
    const std::size_t end = std::min(lines.find('\n', start), lines.size() - 1) + 1;
    const std::string_view line = std::string_view(lines).substr(start, end - start);
    if (line.size() < kShape.size()) return std::nullopt;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
      const bool digit = line[i] >= '0' && line[i] <= '9';
      if (kShape[i] == 'd' ? !digit : line[i] != kShape[i]) return std::nullopt;
    }
    rest += line.substr(kShape.size());
    start = end;
  }
  return rest;
}

class Client : public Peer {
 public:
  // It has called, and attached REQREPLY as Z: and FILESERV as Y:.
  Client(const std::string& address, const std::string& name) : Peer(address) {
    send(packet(0x81, session_names("SERVER1", name)));
    EXPECT_EQ(next_packet(), packet(0x82));
    EXPECT_EQ(next_packet(), packet(0, word(0)));
    own_folder = attach("Z", "REQREPLY");
    EXPECT_EQ(attach("Y", "FILESERV"), 0);
  }

  std::string ask(unsigned type, const std::string& request) const {
    send(packet(0x85) + packet(0, word(type) + request.substr(2)));
    std::string reply = next_packet();
    // The server may probe whether a peer is still there.
    while (reply == packet(0x85)) reply = next_packet();
    reply.erase(0, 4);
    EXPECT_EQ(word_at(reply, 0), type);
    return reply;
  }
  unsigned attach(const std::string& drive, const std::string& resource) const {
    return status(ask(0, message(542, {{12, drive}, {277, resource}})));
  }
  std::string open(const std::string& path, unsigned mode = 0x42, unsigned action = 1) const {
    return ask(28, message({76, path}, {{20, word(action)}, {22, dword(0x2080 | mode)}}));
  }
  std::string write(const std::string& opened, const std::string& data) const {
    return ask(35, message(22, {{10, opened.substr(12, 2)}, {12, word(data.size())}}) + data);
  }
  std::string find(const std::string& pattern) const {
    return ask(12, message({34, pattern}, {{14, word(0x16)}}));
  }
  std::string find_next(const std::string& found) const {
    return ask(14, message(35, {{12, found.substr(12, 2)}}));
  }

  unsigned own_folder;  // the status of that attach
};

class Serve : public testing::Test {
 protected:
  Client client(const std::string& name = "WS01") const { return {server.address(), name}; }

  TempFolder folder;
  server::Server server{{.directory = folder / "server", .listen = "127.0.0.1:0"}};
  const fs::path root = folder / "server";
};

TEST_F(Serve, AnswersInTheLayoutOfTheProtocol) {
  write_file(root / "REQREPLY/ws01/sub/a.txt", "hello");
  const Client ws = client("ws01");
  EXPECT_EQ(status(ws.open("Z:NONE")), 110);
  EXPECT_EQ(status(ws.open("X:NONE")), 15);
  EXPECT_EQ(ws.attach("Z", "IMAGEA"), 85);
  EXPECT_EQ(ws.attach("1", "IMAGEA"), 15);
  for (const char* path : {"Z:", R"(Z:\)", "Z:SUB", R"(z:\SUB\)"}) {
    EXPECT_EQ(status(ws.ask(1, message({26, path}, {}))), 0) << path;
  }
  EXPECT_EQ(status(ws.ask(24, message(542, {{12, R"(Z:SUB\A.TXT)"}, {277, "Y:A.TXT"}}))), 17);
  EXPECT_EQ(status(ws.ask(77, message(542))), 1);

  const std::string opened = ws.open(R"(Z:\SUB\A.TXT)");
  const std::string handle = opened.substr(12, 2);
  EXPECT_EQ(opened.substr(62, 4) + opened[70], dword(5) + '\x20');
  EXPECT_EQ(ws.ask(31, message(22, {{10, handle + word(9) + dword(1)}})).substr(2, 16),
            message(16, {{6, word(4)}, {10, word(4) + dword(5)}}));
  EXPECT_EQ(ws.next_packet(), packet(0, "ello"));
  EXPECT_EQ(word_at(ws.ask(31, message(22, {{10, handle + word(9) + dword(5)}})), 8), 0);
  EXPECT_EQ(ws.write(opened, "HE").substr(12, 10), word(2) + dword(2) + dword(5));
  EXPECT_EQ(ws.ask(2, message(77, {{12, handle}, {16, word(2)}, {30, dword(-1)}})).substr(14, 4),
            dword(4));
  ws.ask(9, message(60, {{10, handle}, {26, word(0x1C21) + word(0x6000)}}));
  EXPECT_EQ(status(ws.ask(3, message(77, {{12, handle}}))), 0);
  EXPECT_EQ(status(ws.ask(4, message(77, {{12, handle}}))), 6);

  const std::string pattern = R"(Z:SUB\????????.T??)";
  const std::string found = ws.find(pattern);
  EXPECT_EQ(word_at(found, 18), 1);
  EXPECT_EQ(
      found.substr(35 + pattern.size()),
      message(279, {{8, word(0x1C21) + word(0x6000) + dword(5)}, {20, word(0x20)}, {23, "A.TXT"}}));
  EXPECT_EQ(status(ws.find_next(found)), 18);
}

TEST_F(Serve, NothingLeadsOutOfAResource) {
  write_file(folder / "SECRET", "");
  write_file(root / "REQREPLY/WS02/SECRET", "");
  fs::create_directory_symlink(folder.path(), root / "FILESERV/LINK");
  fs::create_symlink(folder / "SECRET", root / "FILESERV/SECRET");
  fs::create_directory_symlink("WS02", root / "REQREPLY/WS03");

  // A way out is no way: ".." and a link to a directory are a missing directory on the way, and
  // a link, a slash or a host's path in the last name are a missing file. Open, find first and
  // delete each say so in their own word.
  struct Statuses {
    Error open, find, remove;
  };
  constexpr Statuses kNoDirectory{Error::path_not_found, Error::path_not_found,
                                  Error::path_not_found};
  constexpr Statuses kNoFile{Error::open_failed, Error::no_more_files, Error::file_not_found};
  constexpr Statuses kNoDrive{Error::invalid_drive, Error::invalid_drive, Error::invalid_drive};
  const std::pair<std::string, Statuses> cases[] = {
      {R"(Z:..\WS02\SECRET)", kNoDirectory},
      {R"(Z:\..\..\..\SECRET)", kNoDirectory},
      {R"(Y:LINK\SECRET)", kNoDirectory},
      {"Z:../WS02/SECRET", kNoFile},
      {"Y:SECRET", kNoFile},
      {"Y:" + (folder / "SECRET").string(), kNoFile},
      {"SECRET", kNoDrive},
      {"", kNoDrive},
  };
  const Client ws = client();
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(status(ws.open(path)), u16(expected.open)) << path;
    EXPECT_EQ(status(ws.find(path)), u16(expected.find)) << path;
    EXPECT_EQ(status(ws.ask(6, message({76, path}, {}))), u16(expected.remove)) << path;
  }
  for (const char* resource : {"", "..", "REQREPLY/WS02", "FILESERV/LINK"})
    EXPECT_EQ(ws.attach("X", resource), 3);
  EXPECT_EQ(client("WS03").own_folder, 65);

  const std::pair<std::string, std::string> calls[] = {
      {session_names("SERVER2", "WS01"), "\x82"},
      {session_names("SERVER1", ".."), "\x81"},
      {session_names("SERVER1", "A/../WS02"), "\x81"},
      {session_names("SERVER1", ""), "\x81"},
      {session_names("SERVER1", "WS01").substr(0, 60), "\x8F"},
  };
  for (const auto& [names, refusal] : calls) {
    const Peer peer(server.address());
    peer.send(packet(0x81, names));
    EXPECT_EQ(peer.next_packet(), packet(0x83, refusal));
    EXPECT_EQ(peer.next_packet(), "");
  }
}

TEST_F(Serve, ABadOrSilentPeerCostsOnlyItsOwnConnection) {
  const Client good = client();
  const std::string opened = good.open("Z:A", 0x12, 0x10);
  const Peer silent(server.address());
  const Client halting = client("WS02");
  halting.send(packet(0, message(542)).substr(0, 100));

  const std::string malformed[] = {
      packet(0, ""),
      packet(0, message(76, {{0, word(28)}})),
      packet(0, message(30, {{0, word(23)}, {26, "Z:AB"}})),
      packet(0, word(6) + std::string(540, 'A')),
      packet(0, word(24) + std::string(540, 'A')),
      packet(0, message(23, {{0, word(35)}, {12, word(2)}})),
      packet(0, message(34, {{0, word(20)}, {12, word(0xFFFF)}})),
      packet(0x81, session_names("SERVER1", "WS02")),
      "GET / HTTP/1.0\r\n\r\n",
  };
  for (const std::string& bytes : malformed) {
    const Client bad = client("WS03");
    bad.send(bytes);
    EXPECT_EQ(bad.next_packet(), "") << &bytes - malformed;
  }
  EXPECT_EQ(status(good.write(opened, "still here")), 0);
}

TEST_F(Serve, AWorkstationIsLockedOutByOthersButNotByItsOwnPast) {
  Client before_power_cut = client();
  before_power_cut.open("Y:A", 0x22, 0x10);
  const Client other = client("WS02");
  EXPECT_EQ(status(other.open("Y:A", 0x40)), 0);
  EXPECT_EQ(status(other.open("Y:A", 0x42)), 32);

  // Its old connection is still open here, and its files with it.
  before_power_cut.lose_power();
  const Client again = client();
  EXPECT_EQ(status(again.open("Y:A", 0x22)), 0);

  again.cut();
  while (status(other.open("Y:A", 0x42)) == 32) std::this_thread::yield();
}

TEST_F(Serve, HoldsANameInOneSessionAtATime) {
  const Client first = client();
  const std::string opened = first.open("Z:MINE", 0x12, 0x10);
  const auto call = [&] {
    Peer twin(server.address());
    twin.send(packet(0x81, session_names("SERVER1", "ws01")));
    return twin.next_packet();
  };
  EXPECT_EQ(call(), packet(0x83, "\x81"));
  EXPECT_EQ(status(first.write(opened, "mine")), 0);
  EXPECT_EQ(read_file(root / "REQREPLY/WS01/MINE"), "mine");

  // Nor is the name free to it when the other ends its session meanwhile, as between two programs.
  Peer twin(server.address());
  twin.send(packet(0x81, session_names("SERVER1", "WS01")));
  ASSERT_TRUE(first.speaks_within(std::chrono::seconds(5)));
  EXPECT_EQ(first.next_packet(), packet(0x85));
  first.cut();
  EXPECT_EQ(twin.next_packet(), packet(0x83, "\x81"));

  // As each of a workstation's programs does, once it has hung up.
  EXPECT_EQ(call(), packet(0x82));
}

TEST_F(Serve, RefusesCallsWhileItsFolderIsAway) {
  std::vector<std::string> lines;
  std::mutex mutex;
  const fs::path served = folder / "srv";
  server::Server moved{{.directory = served, .listen = "127.0.0.1:0", .log = [&](auto& line) {
                          const std::scoped_lock lock(mutex);
                          lines.push_back(line);
                        }}};
  Peer early(moved.address());
  early.send(packet(0x81, session_names("SERVER1", "WS01")));
  EXPECT_EQ(early.next_packet(), packet(0x82));
  EXPECT_EQ(early.next_packet(), packet(0, word(0)));

  fs::rename(served, folder / "srv.old");
  Peer late(moved.address());
  late.send(packet(0x81, session_names("SERVER1", "WS02")));
  EXPECT_EQ(late.next_packet(), packet(0x82));
  EXPECT_EQ(late.next_packet(), packet(0, word(65)));
  // A session that began before has nothing to attach, and makes nothing.
  early.send(packet(0, message(542, {{12, "Z"}, {277, "REQREPLY"}})));
  EXPECT_EQ(status(early.next_packet().substr(4)), 65);
  EXPECT_FALSE(fs::exists(served));
  {
    const std::scoped_lock lock(mutex);
    EXPECT_THAT(lines, testing::Contains(testing::HasSubstr("refused a call: WS02 called, but " +
                                                            served.string() +
                                                            " has been moved or deleted")));
  }

  fs::rename(folder / "srv.old", served);
  EXPECT_EQ(Client(moved.address(), "WS02").own_folder, 0);
}

TEST_F(Serve, BoundsFilesAndSearchesWithoutCuttingAListingShort) {
  for (const char* name : {"A", "B", "C"}) write_file(root / "FILESERV" / name, "");
  const Client ws = client();
  for (std::size_t i = 0; i < server::OpenFiles::kMost; ++i) ASSERT_EQ(status(ws.open("Y:A")), 0);
  EXPECT_EQ(status(ws.open("Y:A")), 4);
  ws.ask(36, message(542, {{12, "Y"}}));
  ws.attach("Y", "FILESERV");
  EXPECT_EQ(status(ws.open("Y:A")), 0);

  const std::string listing = ws.find("Y:????????.???");
  for (std::size_t i = 0; i < 2 * folder::Searches::kMost; ++i)
    ASSERT_EQ(status(ws.find("Y:A")), 0);
  EXPECT_EQ(ws.find_next(listing).substr(35 + 23, 1), "B");
  for (std::size_t i = 0; i < folder::Searches::kMost; ++i) ASSERT_EQ(status(ws.find("Y:*.*")), 0);
  EXPECT_EQ(status(ws.find_next(listing)), 6);
}

TEST_F(Serve, ServesAHundredWorkstationsAtOnce) {
  std::deque<Client> clients;
  for (int i = 0; i < 100; ++i) clients.emplace_back(server.address(), "WS" + std::to_string(i));
  {
    std::vector<std::jthread> threads;
    for (int i = 0; i < 100; ++i) {
      threads.emplace_back(
          [&, i] { clients[i].write(clients[i].open("Z:MINE", 0x12, 0x10), std::to_string(i)); });
    }
  }
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(read_file(root / "REQREPLY" / ("WS" + std::to_string(i)) / "MINE"),
              std::to_string(i));
  }
}

TEST_F(Serve, LogsWhichOfTheHostsNamesForOneDosNameItServes) {
  std::mutex mutex;
  std::vector<std::string> lines;
  const server::Server logging({.directory = folder / "logging",
                                .listen = "127.0.0.1:0",
                                .log = [&](const std::string& line) {
                                  const std::scoped_lock lock(mutex);
                                  lines.push_back(line);
                                }});
  const fs::path files = fs::canonical(folder / "logging/FILESERV");
  write_file(files / "APP.PKG", "upper");
  write_file(files / "app.pkg", "lower");
  write_file(files / "Bin/JOB.BAT", "");
  write_file(files / "BIN/JOB.BAT", "");
  write_file(files / "ONE.PKG", "");
  // A link is no file of the server's, and so no twin of one.
  write_file(files / "good.pkg", "");
  fs::create_symlink(files / "ONE.PKG", files / "GOOD.PKG");
  const Client ws(logging.address(), "WS01");
  const std::string opened = ws.open("Y:app.pkg", 0x40);
  EXPECT_EQ(opened.substr(62, 4), dword(5));
  EXPECT_EQ(status(ws.open(R"(Y:\BIN\JOB.BAT)", 0x40)), 0);
  EXPECT_EQ(status(ws.open("Y:ONE.PKG", 0x40)), 0);
  EXPECT_EQ(status(ws.open("Y:GOOD.PKG", 0x40)), 0);
  EXPECT_EQ(status(ws.open("Y:NEW.PKG", 0x42, 0x10)), 0);

  const std::scoped_lock lock(mutex);
  EXPECT_THAT(lines,
              testing::ElementsAre(
                  "SERVER1 is listening on " + logging.address(), "WS01 called",
                  "WS01 attached REQREPLY as Z:", "WS01 attached FILESERV as Y:",
                  "WS01 was served " + (files / "APP.PKG").string() +
                      " for Y:app.pkg, a name that also stands for " + (files / "app.pkg").string(),
                  "WS01 was served " + (files / "BIN").string() + R"( for Y:\BIN\JOB.BAT, )" +
                      "a name that also stands for " + (files / "Bin").string()));
}

TEST_F(Serve, TheCommandTellsWhatItDoesAndStopsOnASignal) {
  const auto serve = [&](const std::string& address, const fs::path& directory) {
    return Words{built("skvr-server"), "serve", directory,     "--name", "server1",
                 "--listen",           address, "--disk-size", "4"};
  };
  EXPECT_EQ(Command(serve(server.address(), folder / "new")).wait(), 2);
  for (const char* address : {"127.0.0.1:99999", "127.0.0.1:+0", "127.0.0.1: 0", "127.0.0.010:0",
                              "127.0.0.1 x:0", "0x7f.0.0.1:0", "127.1:0", "127.0.0.256:0"}) {
    EXPECT_EQ(Command(serve(address, folder / "new")).wait(), 2) << address;
  }
  EXPECT_FALSE(fs::exists(folder / "new"));

  Command command(serve("127.0.0.1:0", folder / "new"));
  const std::string line = command.read_line();
  const std::size_t start = line.find("127.0.0.1:");
  const Client ws(line.substr(start, line.find('\n') - start), "WS01");
  EXPECT_EQ(word_at(ws.write(ws.open("Z:A", 0x42, 0x10), "too long"), 12), 4);
  ws.attach("X", "NO\nSUCH");
  const Finished second = Command(serve("127.0.0.1:0", folder / "new")).wait();
  EXPECT_EQ(second, 2);
  EXPECT_THAT(second.output, testing::HasSubstr("another server serves"));
  command.signal(SIGTERM);
  const Finished finished = command.wait();
  EXPECT_EQ(finished, 0);

  // Each line begins with the time.
  EXPECT_TRUE(without_times(line)) << line;
  EXPECT_EQ(without_times(finished.output).value_or(finished.output),
            "WS01 called\n"
            "WS01 attached REQREPLY as Z:\n"
            "WS01 attached FILESERV as Y:\n"
            "WS01 was refused NO?SUCH as X: (error 3)\n"
            "SERVER1 has stopped, on SIGTERM\n");
}

TEST_F(Serve, TheCommandLogsItsStopOnEverySignalThatEndsIt) {
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM, SIGRTMIN + 2}) {
    Command command({built("skvr-server"), "serve", folder / "new", "--name", "SERVER1", "--listen",
                     "127.0.0.1:0"});
    command.read_line();
    command.signal(signal);
    const Finished finished = command.wait();
    EXPECT_EQ(finished, 0) << signal;
    const std::string name = sigabbrev_np(signal) ? "SIG" + std::string(sigabbrev_np(signal))
                                                  : "signal " + std::to_string(signal);
    EXPECT_THAT(without_times(finished.output).value_or(finished.output),
                testing::EndsWith("SERVER1 has stopped, on " + name + "\n"));
  }
}

TEST_F(Serve, TheCommandRefusesWhatItCannotServe) {
  // A server's folder that nobody serves, and a workstation's.
  for (const char* part : {"old/FILESERV", "old/REQREPLY", "ws/C"})
    fs::create_directories(folder / part);
  write_file(folder / "ws/machine.ini", "");
  const std::string inside = " lies inside the server's folder ";
  const std::string in_workstation = " lies inside the workstation's folder ";
  // clang-format off
  std::vector<std::pair<Words, std::string>> cases = {
      {{""},                         "DIR is empty"},
      {{folder / "a", "--country", "999"}, "no tables for country 999"},
      {{folder / "a", "--disk-size", "0KB"}, "a disk of no bytes holds nothing"},
      {{root / "REQREPLY"},          inside + root.string()},
      {{root / "FILESERV/a"},        inside + root.string()},
      {{root / "REQREPLY/WS01/a"},   inside + root.string()},
      {{folder / "old/REQREPLY"},    inside + (folder / "old").string()},
      {{folder / "old/IMAGEA/"},     inside + (folder / "old").string()},
      {{folder / "ws"},              "is a workstation's folder"},
      {{folder / "ws/C"},            in_workstation + (folder / "ws").string()},
  };
  for (const std::string size : {"-5", "+5", " 64KB", "64 KB", "64KBX", "0x40", "16EB",
                                 "18446744073709551616"}) {
    cases.push_back({{folder / "a", "--disk-size", size}, "'" + size + "' is no size"});
  }
  for (const std::string country : {" 1", "+1", "1x", "65537"})
    cases.push_back({{folder / "a", "--country", country}, "'" + country + "' is no country code"});
  // clang-format on
  for (const auto& [words, complaint] : cases) {
    Words command{built("skvr-server"), "serve", "--name", "SERVER1", "--listen", "127.0.0.1:0"};
    command.insert(command.end(), words.begin(), words.end());
    Command serve(command);
    const std::string first = serve.read_line();
    if (first.find(" is listening on ") != first.npos) serve.signal(SIGTERM);
    const Finished finished = serve.wait();
    EXPECT_EQ(finished, 2) << words[0];
    EXPECT_THAT(first + finished.output, testing::HasSubstr(complaint));
  }
  for (const char* made :
       {"a", "old/REQREPLY/FILESERV", "old/IMAGEA", "ws/FILESERV", "ws/C/FILESERV"})
    EXPECT_FALSE(fs::exists(folder / made)) << made;
  for (const char* made : {"REQREPLY/FILESERV", "FILESERV/a", "REQREPLY/WS01"})
    EXPECT_FALSE(fs::exists(root / made)) << made;

  // A folder of the server's in another case would otherwise stand beside the one that it made.
  fs::create_directories(folder / "b/reqreply");
  const Finished twin = Command({built("skvr-server"), "serve", folder / "b", "--name", "SERVER1",
                                 "--listen", "127.0.0.1:0"})
                            .wait();
  EXPECT_EQ(twin, 2);
  EXPECT_THAT(twin.output, testing::HasSubstr((folder / "b/reqreply").string() +
                                              " stands where the server keeps REQREPLY"));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "b"), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace test
