// The request block, the query, the listing and the enumeration.
#include <gmock/gmock.h>

#include "fixture.h"
#include "pack/work_buffer.h"

namespace test {
namespace {

using pack::Status;
using testing::ElementsAre;
using Reading = PackFixture;

// The directory field is an index into the directories below, so the third entry becomes
// SUB\B.TXT. The second entry has no name, and the tests rely on that: neither the listing's count
// of four nor an enumeration includes it.
const Handmade kMixed{.entries = {{"A.TXT", "alpha", 0x20, 0, 0x21},
                                  {.flags = 0x10, .directory = 1},
                                  {"B.TXT", "be", 0x2A, 1, 0x26, "extra"},
                                  {"STAMP", "1234", 0x40, 1},
                                  {"GONE", "", 0xC0}},
                      .directories = {"", R"(SUB\)"},
                      .default_target = R"(D:\HOME)",
                      .pack_list = "list",
                      .table = "the table",
                      .prefix = "MZ and so on",
                      .flags = 7};

// Query2 writes its answer back into the request. Every row fails with triple(0, 4, 0), but status
// and done vary: the request with done 2 and finished comes back as batch with done unchanged, and
// only the 0x8800 row moves done on, from 0 to 1.
TEST_F(Reading, RefusesRequestsThatItCannotTake) {
  pack::QueryParameters query{kPacked};
  const struct {
    u16 done, function;
    Status status, answer;
    u16 done_afterwards;
  } cases[] = {
      {0, 0x1000, Status::step_failed, Status::finished, 0},
      {0, 0x2000, Status::go_on, Status::finished, 0},
      {2, 0x1000, Status::finished, Status::batch, 2},
      {0, 0x8800, Status::go_on, Status::finished, 1},  // the list is not an unpack's
  };
  for (const auto& row : cases) {
    pack::Request request{row.done, 0, row.function, row.status, {}, &query};
    pack::Query2(request);
    EXPECT_EQ(request.status, row.answer);
    EXPECT_EQ(request.failure, triple(0, 4, 0));
    EXPECT_EQ(request.done, row.done_afterwards);
  }
}

TEST_F(Reading, QueriesAndListsBothLayouts) {
  for (const bool older : {false, true}) {
    Handmade file = kMixed;
    file.older = older;
    put(kPacked, file.bytes(), 0x22);
    pack::QueryParameters query{kPacked};
    ASSERT_EQ(call(0x1000, query), kSuccess);
    EXPECT_EQ(query.answer.mark, '@');
    EXPECT_EQ(query.answer.magic, older ? 0xABABABAB : 0xAB020562);
    EXPECT_EQ(query.answer.parameter_table_length, 9);
    EXPECT_EQ(query.answer.listing_size, 48 + 14 + 8 + 4 + 9);

    // One byte less than the query announced is refused with 25 and the exact size is enough, so a
    // caller can size its buffer from the query.
    pack::ListParameters list{kPacked, query.answer.listing_size - 1};
    EXPECT_EQ(call(0x1800, list), triple(0, 25, 15));
    ++list.buffer_length;
    ASSERT_EQ(call(0x1800, list), kSuccess);
    // Four entries have names, and their sizes add up to 16: 5 for alpha, 2 for be, 5 for its
    // extra, 4 for 1234 and nothing for GONE.
    EXPECT_THAT(list.listing, testing::FieldsAre(kPacked, kTime, 0x22, R"(D:\HOME)", 7, "list",
                                                 "the table", 4, 5 + 2 + 5 + 4));
  }
}

TEST_F(Reading, AQueryTellsOtherFilesFromMissingOnes) {
  std::string twice = Handmade().bytes();
  twice[22] = 1;  // the table's two lengths differ
  for (const std::string& other : {std::string(), std::string("ab"), prose(500), twice}) {
    ws.write(kPacked, other);
    pack::QueryParameters query{kPacked};
    // A file of another kind, even an empty one, is an answer and not a failure: the call succeeds
    // with a blank mark and zeros.
    EXPECT_EQ(call(0x1000, query), kSuccess);
    EXPECT_THAT(query.answer, testing::FieldsAre(' ', 0, 0, 0));
  }
  ws.write(R"(C:\DIR\FILE)", "");
  const std::pair<pack::QueryParameters, u16> refused[] = {
      {{kPacked, 13}, 25}, {{R"(C:\NONE)"}, 11}, {{R"(C:\DIR)"}, 11}, {{R"(C:\NONE\X)"}, 16}};
  for (auto [query, reason] : refused) {
    const pack::Failure failure = call(0x1000, query);
    // The system error is taken from the answer itself, so a row tests only the reason and the 13.
    EXPECT_EQ(failure, triple(u16(failure.system_error), reason, 13)) << query.packed_file;
  }
}

TEST_F(Reading, AListingChecksEveryEntry) {
  const std::string good = Handmade{{{"A", "alpha"}}}.bytes();
  const auto list_with = [&](std::size_t offset, const std::string& bytes) {
    // Each call damages a fresh copy of good. The replacement must be four bytes long too, or
    // everything behind it would shift.
    ws.write(kPacked, std::string(good).replace(Handmade::kFirstEntry + offset, 4, bytes));
    pack::ListParameters list{kPacked, 1000};
    return call(0x1800, list);
  };
  EXPECT_EQ(list_with(42, le(0)), triple(0, 36, 15));
  EXPECT_EQ(list_with(4, le(0xFFFFFFFF)), triple(0, 33, 15));

  ws.write(kPacked, Handmade{.table = std::string(70000, 'x')}.bytes());
  // The buffer is large enough for the table of 70,000 bytes, so the answer is 17 and not the 25
  // of a short buffer. An unpack accepts a table of that size.
  pack::ListParameters list{kPacked, 100000};
  EXPECT_EQ(call(0x1800, list), triple(0, 17, 15));
}

TEST_F(Reading, EnumeratesNamedEntriesInBatches) {
  ws.write(kPacked, kMixed.bytes());
  std::vector<std::string> paths;
  // Reason 40 marks the end of the entries, so a complete enumeration returns it as well.
  EXPECT_EQ(enumerate(paths), triple(0, 40, 16));
  EXPECT_THAT(paths, ElementsAre("A.TXT", R"(SUB\B.TXT)", R"(SUB\STAMP)", "GONE"));

  std::vector<pack::EnumeratedEntry> batch;
  pack::EnumerateParameters parameters{kPacked, &batch, 280};
  pack::Request request;
  // A done of 0 starts an enumeration and 1 goes on with it. batch_size takes the wanted number in
  // and brings the delivered number out, so it has to be set again before each request.
  const auto ask = [&](u16 done, Status status, u32 wanted) {
    request = {done, 0x0400, 0x1400, status, {}, &parameters};
    parameters.batch_size = wanted;
    pack::Query2(request);
    std::vector<u8> kinds;
    for (const auto& entry : batch) kinds.push_back(entry.kind);
    EXPECT_EQ(parameters.batch_size, kinds.size());
    return std::tuple(request.status, u16(request.failure.reason), kinds);
  };
  using Answer = decltype(ask(0, {}, 0));
  // The kind is not simply the flags byte: 0x20 comes out as 0x02 and 0x2A as 0x3C, while 0x40 and
  // 0xC0 stay as they are.
  EXPECT_EQ(ask(0, Status::go_on, 3), Answer(Status::batch, 0, {0x02, 0x3C, 0x40}));
  EXPECT_EQ(ask(1, Status::go_on, 3), Answer(Status::finished, 40, {0xC0}));

  parameters.answer_length = 27;  // one short of the first two
  EXPECT_EQ(ask(0, Status::go_on, 3), Answer(Status::batch, 41, {0x02}));
  // The entry that did not fit is not offered again: B.TXT is passed over and STAMP comes next.
  EXPECT_EQ(ask(1, Status::go_on, 1), Answer(Status::batch, 0, {0x40}));
  EXPECT_EQ(ask(1, Status::step_failed, 1), Answer(Status::stopped, 0, {}));
  EXPECT_FALSE(parameters.state);

  // The index counts named entries from 0, so 3 is GONE. If the nameless entry counted, it would
  // be STAMP with kind 0x40.
  parameters.start_index = 3;
  EXPECT_EQ(ask(0, Status::go_on, 1), Answer(Status::batch, 0, {0xC0}));
  parameters.start_index = 4;
  EXPECT_EQ(ask(0, Status::go_on, 1), Answer(Status::finished, 40, {}));
}

TEST_F(Reading, AnEnumerationStopsAtWhatItCannotHandOver) {
  std::string short_of_one = Handmade{{{"A"}}}.bytes();
  short_of_one[17] = 2;
  const std::pair<std::string, pack::Failure> cases[] = {
      {short_of_one, triple(0, 33, 16)},
      {Handmade{{{std::string(270, 'A')}}}.bytes(), triple(0, 14, 16)},
      {Handmade{{{std::string(80, 'A')}}}.bytes(), triple(206, 44, 16)},
      {Handmade{{{"A", "", 0x60}}}.bytes(), triple(0, 42, 16)},
  };
  for (const auto& [file, failure] : cases) {
    ws.write(kPacked, file);
    std::vector<std::string> paths;
    EXPECT_EQ(enumerate(paths), failure);
  }
}

TEST_F(Reading, WorksWithTheLastParagraphAboveTheReserve) {
  put(R"(C:\SRC\WORDS)", prose(5000));
  put(R"(C:\SRC\NOISE)", noise(500));
  const auto all_memory_but = [](u16 paragraphs) {
    // DOS cannot grant 0xFFFF paragraphs, so the call fails and leaves the size of the largest
    // free block in bx.
    machine::Registers r{.ax = machine::function(machine::Function::allocate), .bx = 0xFFFF};
    machine::call_dos(r);
    // The extra paragraph is for the control block that DOS puts in front of the remainder. With
    // 1000 paragraphs free and 258 to leave, 741 are taken, one goes to the control block and 258
    // stay free.
    return machine::DosMemory((r.bx - paragraphs - 1) * machine::kParagraph);
  };
  {
    const machine::DosMemory taken = all_memory_but(258);
    using pack::WorkBuffer;
    EXPECT_EQ(WorkBuffer::AllocWorkBuffer(100, WorkBuffer::Mode::triple).output().size(), 10);
    EXPECT_EQ(pack_tree(R"(C:\SRC)"), kSuccess);
    EXPECT_EQ(unpack(), kSuccess);
    EXPECT_EQ(tree(), tree(R"(C:\SRC)"));
  }
  // The scope above has ended, so its block is released before this one is measured. One paragraph
  // less, 16 bytes, is enough to make the same unpack fail.
  const machine::DosMemory taken = all_memory_but(257);
  EXPECT_EQ(unpack(), triple(0, 17, 14));
}

}  // namespace
}  // namespace test
