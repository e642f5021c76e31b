// Taking the agent off a workstation with the built boot-file restorer and agent remover.
#include <gmock/gmock.h>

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

}  // namespace
