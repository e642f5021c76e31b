#include <random>

#include "platform/runtime/directory.h"
#include "platform/runtime/file.h"
#include "platform/runtime/text.h"
#include "support/program_test.h"

namespace platform {
namespace {

using machine::Function;
using RunTime = test::ProgramTest;

TEST_F(RunTime, AFileBehavesLikeAStringWhateverItsBuffer) {
  for (const std::size_t buffer_size : {1, 16, 4096}) {
    std::mt19937 random(buffer_size);
    auto file = File::open("F", File::Mode::create, buffer_size);
    std::string model;
    std::size_t position = 0;
    for (int step = 0; step < 3000; ++step) {
      std::string piece(random() % 40, char(step));
      const auto choice = random() % 20;
      if (choice < 8) {
        ASSERT_TRUE(file->write(piece));
        model.replace(position, piece.size(), piece);
        position += piece.size();
      } else if (choice < 14) {
        const std::string expected = model.substr(position, piece.size());
        piece.resize(file->read(std::as_writable_bytes(std::span(piece))));
        ASSERT_EQ(piece, expected) << step;
        position += piece.size();
      } else if (choice < 18) {
        position = random() % (model.size() + 1);
        ASSERT_TRUE(file->seek(u32(position)));
      } else if (choice == 18) {
        ASSERT_EQ(file->size().value_or(0), model.size());
      } else {
        ASSERT_TRUE(file->truncate());
        model.resize(position);
      }
      ASSERT_EQ(file->tell(), position);
    }
    EXPECT_EQ(file->close(), Error::none);
    EXPECT_EQ(ws.read(R"(C:\F)"), model);
  }
}

TEST_F(RunTime, ReadsAndAppendsText) {
  File::open("F", File::Mode::append)->write("one\r\n\nt\rwo\r\nlonger");
  File::open("F", File::Mode::append)->write_text("!\nend\x1Ahidden");
  auto file = File::open("F", File::Mode::read, 4);
  std::vector<std::string> lines;
  while (const auto line = file->read_line(5)) lines.push_back(*line);
  EXPECT_THAT(lines, testing::ElementsAre("one\n", "\n", "t\rwo\n", "longe", "r!\n", "end"));
  EXPECT_TRUE(file->at_end());
}

TEST_F(RunTime, TheFirstErrorSticksUntilTheFileIsClosed) {
  auto full = File::open("E:F", File::Mode::create);
  EXPECT_TRUE(full->write(std::string(kSmallDrive, 'x')));
  EXPECT_TRUE(full->write("only buffered"));
  EXPECT_EQ(full->close(), Error::disk_full);

  auto file = File::open("E:F", File::Mode::update);
  {
    const test::Hook fault = failing(Function::read, Error::read_fault, 1);
    EXPECT_EQ(file->read_line(), std::nullopt);
  }
  EXPECT_FALSE(file->at_end());
  EXPECT_FALSE(file->write("x"));
  EXPECT_EQ(file->close(), Error::read_fault);
}

TEST_F(RunTime, SearchesNestAndRunToTheirEnd) {
  for (const char* path : {R"(C:\A\1)", R"(C:\A\2)", R"(C:\B\3)"}) ws.write(path, "");
  std::vector<std::string> found;
  Search outer("*.*", kAnyEntry);
  while (const auto directory = outer.next()) {
    Search inner(join_path(directory->name, "*.*"), 0);
    while (const auto file = inner.next()) found.push_back(directory->name + file->name);
  }
  EXPECT_THAT(found, testing::UnorderedElementsAre("A1", "A2", "B3"));
  EXPECT_FALSE(outer.broke_off());

  int further_calls = 0;
  const test::Hook counter(ws, machine::vectors::kDos, [&](machine::Registers& r) {
    further_calls += r.ah() == u8(Function::find_next);
    return false;
  });
  Search(R"(A\*.*)", 0).next();
  EXPECT_EQ(further_calls, 2);
}

TEST_F(RunTime, KnowsDirectoriesAndFreeNames) {
  ws.write(R"(D:\DIR\UN000000)", "");
  EXPECT_EQ(change_directory("D:DIR"), Error::none);
  EXPECT_EQ(current_directory().value_or(""), R"(C:\)");
  EXPECT_EQ(current_directory('d').value_or(""), R"(D:\DIR)");
  EXPECT_EQ(temporary_name("D:UNXXXXXX").value_or(""), "D:UN000001");
}

TEST_F(RunTime, FormatsNumbersAndTakesPathsApart) {
  EXPECT_EQ(decimal(-7, 4) + decimal(12345, 2) + decimal(5, 3, ' '), "-00712345  5");
  EXPECT_EQ(hexadecimal(0xFE, 4), "00FE");
  const std::string directory = R"(C:\)" + test::kHyou;
  EXPECT_EQ(join_path(directory, "F"), directory + R"(\F)");
  EXPECT_EQ(last_part(directory), test::kHyou);
  EXPECT_EQ(parent_path(directory), "C:");
}

}  // namespace
}  // namespace platform
