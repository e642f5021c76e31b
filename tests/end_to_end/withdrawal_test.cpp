// An operator withdraws a request by deleting its file on the server, and stops the workstation
// first when it is at work on that request.
#include <gmock/gmock.h>

#include <csignal>
#include <thread>

#include "support/site.h"

namespace {

using namespace test;
using testing::ElementsAre;
using namespace std::chrono_literals;

constexpr int kDone = 0, kBreakKey = 1, kKilled = 128 + SIGTERM;
constexpr int kInstalled = 221;

// Notes its start in C:\STARTS.TXT and never ends; started again, it says so and ends.
constexpr std::string_view kNeverEnds =
    "@ECHO OFF\r\n"
    "IF EXIST C:\\STARTS.TXT GOTO AGAIN\r\n"
    "ECHO started>C:\\STARTS.TXT\r\n"
    ":FOREVER\r\n"
    "GOTO FOREVER\r\n"
    ":AGAIN\r\n"
    "ECHO started again>>C:\\STARTS.TXT\r\n";

constexpr std::string_view kStarted = "started\r\n";

void wait_for(const fs::path& file, std::string_view content) {
  for (auto waited = 0ms; !fs::exists(file) || read_file(file) != content; waited += 10ms) {
    if (waited > 60s) throw std::runtime_error(file.string() + " did not come");
    std::this_thread::sleep_for(10ms);
  }
}

void withdraw(const Site& site, const std::string& id) {
  fs::remove(site.requests() / (id + ".CLI"));
}

TEST(Withdrawal, ARequestSentByMistakeIsPassedOver) {
  Site site;
  site.pack("APP.PKG", {{"APP.TXT", "new"}});
  withdraw(site, site.queue("install", {"APP.PKG", R"(C:\MISTAKE)"}));
  const std::string wanted = site.queue("install", {"APP.PKG", R"(C:\APP)"});

  EXPECT_EQ(site.run(), kDone);
  EXPECT_FALSE(fs::exists(site.host_path(R"(C:\MISTAKE)")));
  EXPECT_EQ(site.read(R"(C:\APP\APP.TXT)"), "new");
  EXPECT_FALSE(site.ended(wanted).header.state.failed);
  EXPECT_THAT(site.messages(), ElementsAre(kInstalled));
}

TEST(Withdrawal, AProgramThatNeverEndsIsNotStartedAgain) {
  const struct {
    int signal;  // Ctrl+C where the workstation runs, or the end of its process
    int status;
  } endings[] = {{SIGINT, kBreakKey}, {SIGTERM, kKilled}};
  for (const auto& ending : endings) {
    SCOPED_TRACE(ending.signal);
    Site site;
    site.pack("APP.PKG", {{"APP.TXT", "new"}});
    write_file(site.server_folder() / "FILESERV" / "NEVER.BAT", kNeverEnds);
    const std::string never = site.queue("execute", {"NEVER.BAT"});
    const std::string next = site.queue("install", {"APP.PKG", R"(C:\APP)"});

    Command running({built("skvr-workstation"), "run", site.workstation()});
    wait_for(site.host_path(R"(C:\STARTS.TXT)"), kStarted);
    running.signal(ending.signal);
    EXPECT_EQ(running.wait(), ending.status);

    withdraw(site, never);
    EXPECT_EQ(site.run(), kDone);
    EXPECT_EQ(site.read(R"(C:\STARTS.TXT)"), kStarted);
    EXPECT_EQ(site.read(R"(C:\APP\APP.TXT)"), "new");
    EXPECT_FALSE(site.ended(next).header.state.failed);
    EXPECT_THAT(site.messages(), ElementsAre(kInstalled));
  }
}

}  // namespace
