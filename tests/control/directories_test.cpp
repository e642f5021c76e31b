/*
 * Runs RemoveEmptyTree on a small tree of directories that the fixture makes on the host before it
 * powers the workstation on. A test then checks the whole outcome in one comparison and looks at
 * which directories are left on drive C:.
 */
#include "control/directories.h"

#include <gtest/gtest.h>

#include <tuple>

#include "platform/blocks/pair.h"
#include "platform/calls/files.h"
#include "support/workstation.h"

namespace control {
namespace {

using machine::Error;
using namespace platform::severity;

// Lets one EXPECT_EQ compare the four fields, in this order.
auto fields(const TreeRemoval& outcome) {
  return std::tuple(outcome.severity, outcome.stopped, outcome.error, outcome.removed);
}

class EmptyTrees : public testing::Test {
 protected:
  EmptyTrees() {
    for (const char* path : {R"(C:\APP\A\DEEP)", R"(C:\APP\B)", R"(C:\APP\C\DEEP)", R"(C:\KEEP)"}) {
      test::fs::create_directories(workstation.host_path(path));
    }
    workstation.power_on();
  }
  bool exists(const char* path) const { return workstation.exists(path); }

  test::Workstation workstation;
};

TEST_F(EmptyTrees, GoWhileAFileKeepsTheDirectoriesAboveIt) {
  workstation.write(R"(C:\APP\B\FILE)", "");
  // The file keeps B and APP, but not the empty branches beside them.
  EXPECT_EQ(fields(RemoveEmptyTree(R"(C:\APP\)")), fields({kBadRequest, true, Error::none, false}));
  EXPECT_TRUE(exists(R"(C:\APP\B\FILE)"));
  EXPECT_FALSE(exists(R"(C:\APP\A)") || exists(R"(C:\APP\C)"));

  test::fs::remove(workstation.host_path(R"(C:\APP\B\FILE)"));
  EXPECT_EQ(fields(RemoveEmptyTree(R"(C:\APP)")), fields({kOk, false, Error::none, true}));
  EXPECT_FALSE(exists(R"(C:\APP)"));
  EXPECT_TRUE(exists(R"(C:\KEEP)"));

  EXPECT_EQ(fields(RemoveEmptyTree(R"(C:\APP)")),
            fields({kWarning, false, Error::path_not_found, false}));
}

TEST_F(EmptyTrees, ADirectoryThatStaysIsReportedAndTheRestGoes) {
  // DEEP, A and APP must stay, because the current directory cannot be removed; the siblings still
  // go.
  ASSERT_EQ(platform::DosChDir(R"(C:\APP\A\DEEP)"), Error::none);
  EXPECT_EQ(fields(RemoveEmptyTree(R"(C:\APP)")),
            fields({kConditional, true, Error::current_directory, false}));
  EXPECT_TRUE(exists(R"(C:\APP\A\DEEP)"));
  EXPECT_FALSE(exists(R"(C:\APP\B)") || exists(R"(C:\APP\C)"));
}

TEST_F(EmptyTrees, AWholeDriveIsNeverSwept) {
  for (const char* path : {"", "\\", "C:", "c:\\", "C:/", ".", R"(C:\.)", R"(C:\APP\..)"}) {
    EXPECT_EQ(fields(RemoveEmptyTree(path)), fields({kBadRequest, true, Error::none, false}))
        << path;
    // After a sweep the later paths would prove nothing, hence ASSERT.
    ASSERT_TRUE(exists(R"(C:\APP\B)") && exists(R"(C:\KEEP)")) << path;
  }
}

}  // namespace
}  // namespace control
