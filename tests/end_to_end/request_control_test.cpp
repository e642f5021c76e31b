// The built agents work through a server's queue.
#include <gmock/gmock.h>

#include "support/site.h"

namespace {

using server::Stage;
using testing::ElementsAre;
namespace fs = std::filesystem;

const std::string kInsagent = R"(C:\SKVR\BIN\INSAGENT.EXE)";
const std::string kExeagent = R"(C:\SKVR\BIN\EXEAGENT.EXE)";
const std::string kRemagent = R"(C:\SKVR\BIN\REMAGENT.EXE)";

class RequestControl : public testing::Test {
 protected:
  RequestControl() {
    site.pack("V1.PKG", {{"APP.TXT", "1"}});
    site.pack("V2.PKG", {{"APP.TXT", "2.0"}});  // a file of the same size and time is left alone
  }

  std::string install(const std::string& file, test::Words options = {}) {
    options.insert(options.begin(), {file, R"(C:\APP)"});
    return site.queue("install", options);
  }
  std::string application() const { return site.read(R"(C:\APP\APP.TXT)"); }

  test::Site site;
};

TEST_F(RequestControl, EachAgentHandsOverToTheOneThatIsNeeded) {
  install("V1.PKG");
  const std::string upgrade = install("V2.PKG");
  EXPECT_EQ(site.exec(kRemagent), 210);
  EXPECT_EQ(site.exec(kInsagent), 0);
  EXPECT_EQ(application(), "2.0");

  site.queue("remove", {upgrade});
  site.queue("restart");
  EXPECT_EQ(site.exec(kInsagent), 211);
  EXPECT_EQ(site.exec(kRemagent), 212);
  EXPECT_EQ(application(), "1");
  EXPECT_EQ(site.exec(kExeagent), 213);
  EXPECT_EQ(site.run(), 0);
  EXPECT_THAT(site.messages(), ElementsAre(221, 221, 222, 224));
  EXPECT_EQ(site.error_log(), "");
}

TEST_F(RequestControl, AMalformedRequestCostsOneRun) {
  const std::string malformed = install("V2.PKG");
  const std::string sound = install("V1.PKG");
  site.edit(malformed, [](server::Request& request) { request.header.state.state = 4; });

  EXPECT_EQ(site.run(), 214);
  EXPECT_EQ(site.stage(malformed), Stage::refused);
  EXPECT_EQ(site.stage(sound), Stage::waiting);
  EXPECT_EQ(site.run(), 0);
  EXPECT_EQ(application(), "1");
}

TEST_F(RequestControl, APostponedRequestIsFinishedByALaterRun) {
  // An unpack that fails is postponed as long as the server's log does not take the news.
  const std::string id = install("V1.PKG", {"--backup", "none"});
  const fs::path package = site.server_folder() / "FILESERV" / "V1.PKG";
  const std::string content = test::read_file(package);
  fs::remove(package);
  fs::create_directories(site.requests() / "LOG" / "MESSAGE.DAT");
  EXPECT_EQ(site.run(), 214);
  EXPECT_EQ(site.stage(id), Stage::waiting);

  test::write_file(package, content);
  fs::remove(site.requests() / "LOG" / "MESSAGE.DAT");
  EXPECT_EQ(site.run(), 0);
  EXPECT_FALSE(site.ended(id).header.state.failed);
  EXPECT_FALSE(site.ended(id).header.alert.raised);
  EXPECT_EQ(application(), "1");
}

TEST_F(RequestControl, TheRoadsOfAnUpgrade) {
  const auto second_is = [](auto change) {
    return [=](server::Request& request) { change(request.entries.at(1)); };
  };
  const auto too_large = second_is([](control::Entry& e) { e.set_kilobytes(0x7FFFFFFF); });
  const auto bad_name =
      second_is([](control::Entry& e) { e.local_target.fill(R"(C:\NOT_8_AND_3)"); });
  const auto odd_kind = second_is([](control::Entry& e) { e.install_kind.fill("ODD "); });
  // clang-format off
  const struct {
    test::Words options;
    std::function<void(server::Request&)> change;
    std::string second, left;
    bool backup_stays;
    int last_message;
  } cases[] = {
      {{},                   {},        "MORE.PKG",  "2.0", true,  221},
      {{"--discard-backup"}, {},        "MORE.PKG",  "2.0", false, 221},
      {{"--backup", "none"}, {},        "MORE.PKG",  "2.0", false, 221},
      {{},                   too_large, "MORE.PKG",  "1",   false, 225},
      {{},                   bad_name,  "MORE.PKG",  "1",   false, 225},
      {{},                   {},        "SETUP.PKG", "1",   false, 225},
      {{},                   odd_kind,  "MORE.PKG",  "2.0", true,  225},
  };
  // clang-format on
  site.pack("MORE.PKG", {{"MORE.TXT", "more"}});
  site.pack("SETUP.PKG", {{"MORE.TXT", "more"}}, {R"(INSTALL.PROGRAM=C:\MISSING.EXE)"});
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    site.write(R"(C:\APP\APP.TXT)", "1");
    test::Words words{c.second, R"(C:\MORE)"};
    words.insert(words.end(), c.options.begin(), c.options.end());
    const std::string id = install("V2.PKG", words);
    if (c.change) site.edit(id, c.change);

    EXPECT_EQ(site.run(), c.last_message == 221 ? 0 : 214);
    EXPECT_EQ(site.messages().back(), c.last_message);
    EXPECT_EQ(site.ended(id).header.state.failed, c.last_message == 225);
    EXPECT_EQ(application(), c.left);
    EXPECT_EQ(fs::exists(site.requests() / (id + ".BK1")), c.backup_stays);
  }
}

}  // namespace
