// Taking the agent off a workstation with the built boot-file restorer and agent remover.
#include <gmock/gmock.h>

#include <functional>

#include "support/site.h"

namespace {

using namespace test;
using testing::HasSubstr;

const std::string kRestorer = R"(C:\SKVR\BIN\BOOTREST.EXE)";
const std::string kRemover = R"(C:\SKVR\BIN\AGENTDEL.EXE)";

TEST(Utilities, TheRestorerPutsBothBootFilesBackOnce) {
  Site site;
  site.write(R"(C:\SKVR\BIN\CONFIG.USR)", "FILES=30\r\n");
  site.write(R"(C:\AUTOEXEC.BAT)", site.read(R"(C:\AUTOEXEC.BAT)") + "Menu\r\n");

  EXPECT_EQ(site.exec(kRestorer), 0);
  EXPECT_EQ(site.read(R"(C:\CONFIG.SYS)"), "FILES=30\r\n");
  EXPECT_EQ(site.read(R"(C:\AUTOEXEC.BAT)"), "Menu\r\n");
  EXPECT_FALSE(fs::exists(site.host_path(R"(C:\SKVR\BIN\CONFIG.USR)")));

  EXPECT_EQ(site.exec(kRestorer), 1) << "the loader's line is gone";
}

TEST(Utilities, TheRemoverTakesEverythingOnlyAfterABootFromADiskette) {
  Site site;
  site.write(R"(C:\SKVR\BIN\QXLCOUNT)", "AA");
  EXPECT_THAT(site.exec(kRemover).output, HasSubstr("restarted"));
  EXPECT_FALSE(fs::exists(site.host_path(R"(C:\SKVR\BIN\QXLCOUNT)")));
  EXPECT_TRUE(fs::exists(site.host_path(R"(C:\SKVR\QXL.MSG)")));

  site.hardware.drives['A'].kind = pc::DriveConfig::Kind::diskette;
  site.hardware.boot_drive = 'A';
  EXPECT_THAT(site.exec(kRemover).output, HasSubstr("restarted"));
  EXPECT_FALSE(fs::exists(site.host_path(R"(C:\SKVR)")));
  EXPECT_TRUE(fs::exists(site.host_path(R"(C:\AUTOEXEC.BAT)")));
}

TEST(Utilities, AfterTheRemoverTheWorkstationTakesNoRequest) {
  const auto remove_from_the_fixed_disk = [](Site& site) {
    EXPECT_THAT(site.exec(kRemover).output, HasSubstr("restarted"));
    EXPECT_TRUE(fs::exists(site.host_path(R"(C:\SKVR\QXL.MSG)")));
  };
  const auto remove_from_a_diskette = [](Site& site) {
    const pc::Config hardware = site.hardware;
    site.hardware.drives['A'].kind = pc::DriveConfig::Kind::diskette;
    site.hardware.boot_drive = 'A';
    EXPECT_THAT(site.exec(kRemover).output, HasSubstr("restarted"));
    EXPECT_FALSE(fs::exists(site.host_path(R"(C:\SKVR)")));
    site.hardware = hardware;  // the diskette is taken out again
  };
  const auto delete_the_interpreter = [](Site& site) {
    fs::remove(site.host_path(R"(C:\SKVR\BIN\COMMAND.COM)"));
  };
  const struct {
    std::function<void(Site&)> take_off;
    std::string missing;
  } cases[] = {
      {remove_from_the_fixed_disk, R"(C:\SKVR\BIN\QXLSKVR2.BAT)"},
      {remove_from_a_diskette, R"(C:\SKVR\BIN\QXLSKVR2.BAT)"},
      {delete_the_interpreter, R"(C:\SKVR\BIN\COMMAND.COM)"},
  };
  for (const auto& c : cases) {
    Site site;
    const std::string id = site.queue("restart");
    c.take_off(site);
    const Finished run = site.run();
    EXPECT_EQ(run, 2);
    EXPECT_THAT(run.output,
                HasSubstr("the agent is not on this workstation: " + c.missing + " is missing"));
    EXPECT_EQ(site.stage(id), server::Stage::waiting) << c.missing;
  }
}

}  // namespace
