// What the operator's commands read of the files that workstations write on the server.
#include "server/requests/server_files.h"

#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>

#include "server/requests/log_records.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

TEST(ServerFiles, AreReadOnlyWhenTheyAreRegularFilesThemselves) {
  const test::TempFolder folder;
  test::write_file(folder / "REAL.DAT", "real\r\n");
  // A plain open of a pipe for reading waits for a writer, and none comes here, so a reader that
  // did not check the kind of file would hang the test.
  ASSERT_EQ(mkfifo((folder / "PIPE.DAT").c_str(), 0600), 0);
  // Following this link would lead to a device whose data has no end.
  fs::create_symlink("/dev/zero", folder / "ZERO.DAT");
  fs::create_symlink(folder / "REAL.DAT", folder / "LINK.DAT");
  fs::create_directory(folder / "DIR.DAT");
  // clang-format off
  const std::pair<const char*, const char*> hostile[] = {
      {"PIPE.DAT", "is no regular file, so it was not read"},
      {"ZERO.DAT", "is a symbolic link, so it was not read"},
      {"LINK.DAT", "is a symbolic link, so it was not read"},
      {"DIR.DAT",  "is no regular file, so it was not read"},
  };
  // clang-format on
  for (const auto& [name, skipped] : hostile) {
    // Something of that name is there, so found is true although nothing was read; lost tells the
    // caller that the contents are unknown.
    const server::ServerFile whole = server::read_server_file(folder / name, 100);
    EXPECT_TRUE(whole.found) << name;
    EXPECT_EQ(whole.bytes, "") << name;
    EXPECT_EQ(whole.skipped, skipped) << name;
    int lines = 0;
    const server::ServerFile lined =
        server::read_server_lines(folder / name, 100, [&](std::string_view) { ++lines; });
    EXPECT_EQ(lined.skipped, skipped) << name;
    EXPECT_TRUE(whole.lost && lined.lost) << name;
    EXPECT_EQ(lines, 0) << name;
  }
  // A missing file differs from a skipped one: it is neither found nor lost, and there is no
  // complaint to show.
  const server::ServerFile missing = server::read_server_file(folder / "NONE.DAT", 100);
  EXPECT_FALSE(missing.found);
  EXPECT_FALSE(missing.lost);
  EXPECT_EQ(missing.skipped, "");
  EXPECT_EQ(server::read_server_file(folder / "REAL.DAT", 100).bytes, "real\r\n");
}

TEST(ServerFiles, AreReadWithinTheirBounds) {
  const test::TempFolder folder;
  // Four lines around the bound of 100: one far beyond it, a short one, one of exactly 100 and one
  // of 101. The last has no line break and must be delivered all the same.
  test::write_file(folder / "LONG.DAT", std::string(200'000, 'x') + "\nshort\n" +
                                            std::string(100, 'y') + "\n" + std::string(101, 'z'));
  const server::ServerFile start = server::read_server_file(folder / "LONG.DAT", 10);
  EXPECT_EQ(start.bytes, std::string(10, 'x'));
  EXPECT_EQ(start.skipped, "is larger than 10 bytes, whose rest was not read");
  EXPECT_FALSE(start.lost);  // what the caller's bound passed over is known to be passed over

  std::vector<std::string> lines;
  const server::ServerFile lined = server::read_server_lines(
      folder / "LONG.DAT", 100, [&](std::string_view line) { lines.emplace_back(line); });
  EXPECT_THAT(lines, testing::ElementsAre(std::string(100, 'x'), "short", std::string(100, 'y'),
                                          std::string(100, 'z')));
  // The two are the x's and the z's; the line of exactly 100 y's is within the bound.
  EXPECT_EQ(lined.skipped, "has 2 lines longer than 100 bytes, whose rest was not read");
  EXPECT_FALSE(lined.lost);
}

TEST(ServerFiles, ALogWithoutALineBreakTakesNoMemoryForIt) {
  const test::TempFolder folder;
  const fs::path log = folder / "MESSAGE.DAT";
  constexpr long kSize = 256L * 1024 * 1024;
  // The stream is a temporary, so it is closed and its line written out before the file is
  // resized.
  std::ofstream(log) << "** Skelvorantis logged at 13:05:07 1995-04-03 **\r\n";
  fs::resize_file(log, kSize);  // the rest reads as zeros, without a line end
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  const server::Log read = server::read_log(log);
  getrusage(RUSAGE_SELF, &after);
  EXPECT_EQ(read.records.size(), 1u);
  EXPECT_THAT(read.skipped, HasSubstr("has 1 line longer than"));
  // On Linux ru_maxrss is the peak memory of the process in kilobytes, so the limit is 32 MB.
  // Holding the line of nearly 256 MB in memory would raise the peak far beyond that.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 32 * 1024) << "kilobytes";
}

}  // namespace
