#include "utilities/agentdel/agentdel.h"

#include <set>

#include "machine/bios.h"
#include "platform/calls/drives.h"
#include "support/program_test.h"

namespace {

using Paths = std::set<std::string>;

class AgentRemover : public test::ProgramTest {
 protected:
  // Runs the remover among `files` on drive D:, and answers what is left there.
  Paths left_of(const Paths& files, const char* program, char boot_drive) {
    ws.program = program;
    ws.config.boot_drive = boot_drive;
    start();
    for (const std::string& file : files) ws.write(R"(D:\)" + file, "");
    platform::DosSetFileMode(R"(D:\SKVR\ERROR.DAT)", 0x07);
    platform::DosSelectDisk(platform::drive_number('D'));
    EXPECT_TRUE(ws.run(utilities::agentdel).restart);

    Paths left;
    const test::fs::path root = ws.host_path(R"(D:\)");
    for (const auto& entry : test::fs::recursive_directory_iterator(root)) {
      left.insert(entry.path().lexically_relative(root));
    }
    return left;
  }
};

TEST_F(AgentRemover, AfterABootFromAFixedDiskDeletesOnlyItsOwnFiles) {
  EXPECT_EQ(left_of({"SKVR/BIN/QXLCOUNT", "SKVR/BIN/COMMAND.COM", "SKVR/BIN/INSAGENT.EXE"},
                    R"(d:\skvr\bin\agentdel.exe)", 'C'),
            (Paths{"SKVR", "SKVR/BIN", "SKVR/BIN/INSAGENT.EXE"}));
  EXPECT_EQ(machine::at<machine::le16>(machine::bios::kResetFlag), 0x1234);
  EXPECT_EQ(ws.pc().console().written(), "\r\n\a");
}

TEST_F(AgentRemover, AfterABootFromADisketteRemovesBothDirectories) {
  EXPECT_EQ(left_of({"SKVR/BIN/A", "SKVR/BIN/B", "SKVR/ERROR.DAT", "OTHER"},
                    R"(D:\SKVR\BIN\AGENTDEL.EXE)", 'A'),
            Paths{"OTHER"});
}

TEST_F(AgentRemover, LeavesSubdirectoriesAlone) {
  EXPECT_EQ(left_of({"SKVR/BIN/A", "SKVR/BACKUP/B"}, R"(D:\SKVR\BIN\AGENTDEL.EXE)", 'A'),
            (Paths{"SKVR", "SKVR/BACKUP", "SKVR/BACKUP/B"}));
}

TEST_F(AgentRemover, NeverEmptiesTheRoot) {
  EXPECT_EQ(left_of({"BIN/A", "CONFIG.SYS"}, R"(D:\CABIN\AGENTDEL.EXE)", 'A'),
            (Paths{"BIN", "BIN/A", "CONFIG.SYS"}));
  EXPECT_EQ(left_of({}, R"(D:\BIN\AGENTDEL.EXE)", 'A'), Paths{"CONFIG.SYS"});
}

}  // namespace
