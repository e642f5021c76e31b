// What another process on the host can do to a folder at the worst moment: a directory on the way
// swapped for a symbolic link to a folder outside, while a call is under way.
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "folder/folder.h"
#include "folder/metadata.h"
#include "support/files.h"
#include "support/system_calls.h"

namespace folder {
namespace {

using namespace machine::attribute;
using test::write_file;
using testing::ElementsAre;
namespace fs = std::filesystem;

class Rivals : public testing::Test {
 protected:
  Rivals() {
    write_file(host / "SUB/F.TXT", "inside");
    write_file(outside / "F.TXT", "outside");
  }

  // Leaves the directory itself under another name, where what was open in it stays open.
  void swap_for_link() {
    ASSERT_EQ(rename((host / "SUB").c_str(), (host / "KEPT").c_str()), 0);
    ASSERT_EQ(symlink(outside.path().c_str(), (host / "SUB").c_str()), 0);
  }

  static constexpr const char* kNoHolding = "the kernel holds no system call for a test";

  test::TempFolder host;
  test::TempFolder outside;
  Folder disk{host.path()};
};

TEST_F(Rivals, AttributesReadWithoutTheCallByDirectoryAreStillTheEntrysOwn) {
  const auto set = [](const fs::path& file, std::string_view text) {
    return setxattr(file.c_str(), "user.DOSATTRIB", text.data(), text.size(), 0) == 0;
  };
  if (!set(host / "SUB/F.TXT", "0x22") || !set(outside / "F.TXT", "0x06")) {
    GTEST_SKIP() << "no xattrs";
  }
  // Where the kernel lacks the call, or what runs the test refuses it, it never comes to be held.
  if (syscall(kGetAttributeAt, -1, "", 0, "", nullptr, 0) < 0 &&
      (errno == ENOSYS || errno == EPERM)) {
    GTEST_SKIP() << "the call is refused before it can be held";
  }
  // A sandbox refuses the call. So does this one, after it has swapped the directory.
  bool swapped = false;
  const auto refuse = [&](const seccomp_data&) {
    if (!std::exchange(swapped, true)) swap_for_link();
    return EPERM;
  };
  const int held = test::hold_system_calls(kGetAttributeAt, refuse, [&] {
    for (const char* path : {R"(SUB\F.TXT)", R"(KEPT\F.TXT)"}) {
      const Result<Status> status = disk.status(path);
      ASSERT_TRUE(status) << path;
      EXPECT_EQ(status->attributes, kHidden | kArchive) << path;
    }
  });
  if (held < 0) GTEST_SKIP() << kNoHolding;
  // One refusal may be for one entry alone, so the next read tries the call again.
  EXPECT_EQ(held, 2);
}

TEST_F(Rivals, TwinsAreThoseOfTheDirectoryOnTheWayNotOfALinkInItsPlace) {
  write_file(outside / "f.txt", "");
  struct stat sub {};
  ASSERT_EQ(stat((host / "SUB").c_str(), &sub), 0);
  // The rival strikes as the directory is opened, after it was looked up.
  bool swapped = false;
  const auto swap_as_opened = [&](const seccomp_data& call) {
    struct stat opened {};
    const char* name = reinterpret_cast<const char*>(call.args[1]);
    if (fstatat(int(call.args[0]), name, &opened, 0) == 0 && opened.st_ino == sub.st_ino &&
        !std::exchange(swapped, true)) {
      swap_for_link();
    }
    return 0;
  };
  const int held = test::hold_system_calls(SYS_openat, swap_as_opened, [&] {
    const Result<std::vector<std::string>> twins = disk.twins(R"(SUB\F.TXT)");
    ASSERT_TRUE(twins);
    EXPECT_THAT(*twins, ElementsAre());
  });
  if (held < 0) GTEST_SKIP() << kNoHolding;
  EXPECT_TRUE(swapped);
}

}  // namespace
}  // namespace folder
