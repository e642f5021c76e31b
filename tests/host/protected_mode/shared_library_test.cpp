// libQXLDBCS.so as another program sees it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <latch>
#include <set>
#include <thread>
#include <vector>

namespace {

const std::string kLibrary = SKVR_BUILD_DIR "/lib/libQXLDBCS.so";

class SharedLibrary : public testing::Test {
 protected:
  template <class T>
  T* symbol(const char* name) const {
    return reinterpret_cast<T*>(dlsym(library_, name));
  }
  int initialise(const char* country) const {
    // The 1 lets a later call replace the value set by an earlier one, as when 49 follows 82
    // within one test.
    setenv("SKVR_COUNTRY", country, 1);
    return symbol<std::int16_t()>("_INITDBCS")();
  }
  void SetUp() override { ASSERT_NE(library_, nullptr) << dlerror(); }

  // Declared ahead of tokenize, because members are initialised in that order and symbol() needs
  // the handle.
  void* library_ = dlopen(kLibrary.c_str(), RTLD_NOW);
  char* (*tokenize)(char*, const char*) = symbol<char*(char*, const char*)>("_MC_STRTOK");
};

TEST_F(SharedLibrary, ExportsTheListedNamesAndNoOthers) {
  std::set<std::string> listed;
  std::ifstream list(SKVR_SOURCE_DIR "/src/dbcs/protected_mode/exports.txt");
  for (std::string line; std::getline(list, line);) {
    if (line[0] != '#') listed.insert(line.substr(3));
  }
  std::set<std::string> exported;
  std::FILE* names = popen(("nm -D --defined-only '" + kLibrary + "'").c_str(), "r");
  for (char name[256]; std::fscanf(names, "%*s %*s %255s", name) == 1;) exported.insert(name);
  pclose(names);

  // Without the fixed size, two empty sets would compare equal and the test would pass on nothing.
  EXPECT_EQ(listed.size(), 44U);
  EXPECT_EQ(exported, listed);
}

TEST_F(SharedLibrary, TakesItsCountryFromTheEnvironment) {
  const auto* table = *symbol<const unsigned char*>("__DBCS_TYPE");
  // A reference, so the checks after each initialise() read the library's current value.
  const auto& double_byte = *symbol<std::uint16_t>("__DBCS_CP");
  EXPECT_EQ(initialise("82"), 1);
  EXPECT_EQ((std::tuple{double_byte, table[0xBF], table[0xC0]}), (std::tuple{1, 1, 0}));
  EXPECT_EQ(initialise("49"), 0);
  EXPECT_EQ((std::tuple{double_byte, table[0xBF]}), (std::tuple{0, 0}));
}

// The table of slots grows past 32 while the first threads are tokenizing.
TEST_F(SharedLibrary, FortyThreadsKeepTheirOwnPlaces) {
  initialise("81");
  constexpr int kThreads = 40;
  std::latch all_begun(kThreads);
  std::vector<std::jthread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // The byte 0x95 takes the semicolon after it as its second half, so thread 7 must get "\x95;7"
    // back whole, not cut at the delimiter's byte.
    threads.emplace_back([&, token = "\x95;" + std::to_string(i)] {
      std::string text;
      for (int k = 0; k < 500; ++k) text += token + ';';
      int count = 0;
      for (char* t = tokenize(text.data(), ";"); t && t == token; t = tokenize(nullptr, ";")) {
        // Halfway through its 500 tokens a thread waits for the other 39, so all forty hold an
        // unfinished place at the same moment.
        if (++count == 250) all_begun.arrive_and_wait();
      }
      // A thread that failed early still counts itself off, or the others would wait at the latch
      // forever.
      if (count < 250) all_begun.count_down();
      EXPECT_EQ(count, 500);
    });
  }
}

TEST_F(SharedLibrary, ANewThreadDoesNotGoOnWhereAnEndedOneStopped) {
  initialise("1");
  char text[] = "a;b";
  std::thread([&] { EXPECT_STREQ(tokenize(text, ";"), "a"); }).join();
  // The "b" is still unread, and the join above lets the system give this thread the ended one's
  // id.
  std::thread([&] { EXPECT_EQ(tokenize(nullptr, ";"), nullptr); }).join();
}

}  // namespace
