#include "control/directories.h"

#include <gtest/gtest.h>

#include "support/workstation.h"

namespace control {
namespace {

class EmptyTrees : public testing::Test {
 protected:
  EmptyTrees() {
    for (const char* path : {R"(C:\APP\A\DEEP)", R"(C:\APP\B)", R"(C:\APP\C\DEEP)", R"(C:\KEEP)"}) {
      test::fs::create_directories(workstation.host_path(path));
    }
    workstation.power_on();
  }

  test::Workstation workstation;
};

TEST_F(EmptyTrees, GoWhileAFileKeepsTheDirectoriesAboveIt) {
  workstation.write(R"(C:\APP\B\FILE)", "");
  const TreeRemoval kept = RemoveEmptyTree(R"(C:\APP\)");
  EXPECT_EQ(kept.severity, 16);
  EXPECT_TRUE(kept.stopped);
  EXPECT_TRUE(workstation.exists(R"(C:\APP\B\FILE)"));
  EXPECT_FALSE(workstation.exists(R"(C:\APP\A)") || workstation.exists(R"(C:\APP\C)"));

  test::fs::remove(workstation.host_path(R"(C:\APP\B\FILE)"));
  EXPECT_TRUE(RemoveEmptyTree(R"(C:\APP)").removed);
  EXPECT_FALSE(workstation.exists(R"(C:\APP)"));

  const TreeRemoval missing = RemoveEmptyTree(R"(C:\APP)");
  EXPECT_EQ(missing.severity, 4);
  EXPECT_EQ(missing.error, machine::Error::path_not_found);
  EXPECT_FALSE(missing.stopped);
}

TEST_F(EmptyTrees, AWholeDriveIsNeverSwept) {
  for (const char* path : {"", "\\", "C:", "c:\\", "C:/", ".", R"(C:\.)", R"(C:\APP\..)"}) {
    EXPECT_FALSE(RemoveEmptyTree(path).removed);
    ASSERT_TRUE(workstation.exists(R"(C:\KEEP)")) << path;
  }
}

}  // namespace
}  // namespace control
