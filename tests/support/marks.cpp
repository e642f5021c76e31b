// The check that the tests hold every posting to, kept apart from the fixtures so that the fuzz
// targets, which share the fixtures, can do without it and without the test framework.
#include <gtest/gtest.h>

#include "message_files.h"
#include "support/agent_workstation.h"

namespace test {

void expect_every_mark_filled(std::string_view message_file, std::string_view log) {
  if (message_file != message_files::kMessages) return;
  for (const std::string& body : record_bodies(log)) {
    EXPECT_EQ(body.find('%'), body.npos) << "a posting gives too few inserts for\n" << body;
  }
}

}  // namespace test
