// In these cases '<' stands for a lead byte, so "<a" is one character and "<<" another.
#include "dbcs/text.h"
#include "support/program_test.h"

namespace {

constexpr char kLead = '\x83';
constexpr i16 kDouble = i16(0x837A);  // "<z"

std::string J(std::string text) {
  std::replace(text.begin(), text.end(), '<', kLead);
  std::replace(text.begin(), text.end(), '0', '\0');
  return text;
}

// The position of a result in its string; -1 for null.
long at(const char* found, const std::string& text) { return found ? found - text.data() : -1; }

using Dbcs = test::ProgramTest;

// On a DOS that has no table of lead bytes, or refuses to give it, the country decides.
TEST_F(Dbcs, TheTableFollowsTheCountryOnOldAndNewDos) {
  struct Case {
    u16 country;
    std::string_view leading, single;
  };
  for (const auto& [version, refused] : {std::pair{3, false}, {6, false}, {6, true}}) {
    for (const Case& c : {Case{81, "\x81\x9F\xE0\xFC", "\x80\xA0\xDF\xFD"},
                          Case{82, "\x81\xBF", "\xC0\xE0"}, Case{86, "\x81\xA0\xFC", "\xFD"},
                          Case{88, "\x81\xA0\xFC", "\x80"}, Case{1, "", "\x81\xE0"}}) {
      SCOPED_TRACE(c.country * 100 + version * 10 + refused);
      ws.config.dos_major = u8(version);
      ws.config.country = c.country;
      ws.power_on();
      const test::Hook refusal(ws, machine::vectors::kDos, [&](machine::Registers& r) {
        return refused && r.ah() == u8(machine::Function::lead_bytes) &&
               refuse(r, machine::Error::invalid_function);
      });
      EXPECT_EQ(_INITDBCS(), !c.leading.empty());
      EXPECT_EQ(dbcs::double_byte_mode(), !c.leading.empty());
      for (const char byte : c.leading) EXPECT_TRUE(__DBCS_TYPE[u8(byte)] & __DBCS_TYPE[int(byte)]);
      for (const char byte : c.single) EXPECT_FALSE(__DBCS_TYPE[u8(byte)] | __DBCS_TYPE[int(byte)]);
    }
  }
}

TEST_F(Dbcs, WalksByCharacters) {
  const std::string text = J("a<<<b");
  const char* s = text.data();
  const int classes[] = {0, 1, 2, 1, 2, 0};
  const long first[] = {0, 1, 1, 3, 3, 5};
  const long previous[] = {0, 0, 1, 1, 3, 3};
  for (u16 i = 0; i <= 5; ++i) {
    EXPECT_EQ(_GETCTYPE(s, i), classes[i]) << i;
    EXPECT_EQ(at(_FIRSTBYTE(s, s + i), text), first[i]) << i;
    EXPECT_EQ(at(_PREVCHAR(s, s + i), text), previous[i]) << i;
  }
  EXPECT_EQ(_NEXTCHAR(s), s + 1);
  EXPECT_EQ(_NEXTCHAR(s + 1), s + 3);
  EXPECT_EQ(_NEXTCHAR(s + 5), s + 5);
  EXPECT_EQ(_STRLENSOSI(J("a<a<bb<c").data()), 12);
  EXPECT_EQ(_ISSBCSSTR(s), 0);
  EXPECT_EQ(_ISSBCSSTR("abc"), 1);

  std::string broken = J("ab<<<");
  u16 index = 99;
  EXPECT_EQ(_NEXTCHAR(&broken[4]), &broken[5]);
  EXPECT_EQ(_DBCSVLD(broken.data(), &index, 1), 0);
  EXPECT_EQ(_DBCSVLD(broken.data(), &index, 1), 1);
  EXPECT_EQ(index, 5);
  EXPECT_EQ(broken, J("ab<<0"));
}

TEST_F(Dbcs, SplitsALineBetweenCharacters) {
  for (const auto& [source, size, head, rest] : {std::tuple{"abcd<e", 5, "abcd0#", 4},
                                                 {"abc<d", 5, "abc<d0", -1},
                                                 {"abcdef", 5, "abcde0", 5},
                                                 {"a", 0, "0#####", 0}}) {
    const std::string text = J(source);
    std::string out = "######";
    EXPECT_EQ(at(_SPLITLINE(text.data(), out.data(), size), text), rest) << source;
    EXPECT_EQ(out, J(head));
  }
}

TEST_F(Dbcs, CountedCopiesPadACutCharacter) {
  const std::string source = J("a<b<zb");
  std::string to;
  u16 padded = 9;
  const auto fresh = [&] { return (to = "######").data(); };

  _MC_MEMCPY(fresh(), source.data(), 2);
  EXPECT_EQ(to, "a ####");
  _MS_MEMCPY(fresh(), source.data(), 4, "*", &padded);
  EXPECT_EQ(std::pair(to, padded), std::pair(J("a<b*##"), u16{1}));
  EXPECT_EQ(at(_MC_MEMCCPY(fresh(), source.data(), 'b', 6), to), 6);
  EXPECT_EQ(at(_MS_MEMCCPY(fresh(), source.data(), J("<z").data(), 6, nullptr, &padded), to), 5);
  EXPECT_EQ(std::pair(to, padded), std::pair(J("a<b<z#"), u16{0}));
  EXPECT_EQ(_MC_MEMCCPY(fresh(), source.data(), kDouble, 4), nullptr);
  EXPECT_EQ(to, J("a<b ##"));
  _MC_MEMSET(fresh(), kDouble, 5);
  EXPECT_EQ(to, J("<z<z #"));
  _MS_MEMSET(fresh(), "x", 5, "*");
  EXPECT_EQ(to, "xxxxx#");

  to = source;
  _MS_MEMMOVE(to.data(), to.data(), 2, "*", &padded);
  EXPECT_EQ(std::pair(to, padded), std::pair(source, u16{0}));
  _MC_MEMMOVE(&to[1], to.data(), 4);
  EXPECT_EQ(to, J("aa<b b"));
}

TEST_F(Dbcs, SearchesNeverMatchHalfACharacter) {
  const std::string text = J("<b<<zb<zb<z");
  const char* s = text.data();
  EXPECT_EQ(at(_MC_STRCHR(s, 'b'), text), 5);
  EXPECT_EQ(at(_MS_STRCHR(s, J("<z").data()), text), 6);
  EXPECT_EQ(at(_MC_STRRCHR(s, kDouble), text), 9);
  EXPECT_EQ(at(_MS_STRRCHR(s, "z"), text), 4);
  EXPECT_EQ(at(_MC_STRCHR(s, u8(kLead)), text), -1);
  EXPECT_EQ(at(_MC_STRRCHR(s, 0), text), 11);
  EXPECT_EQ(at(_MC_MEMCHR(s, kDouble, 7), text), -1);
  EXPECT_EQ(at(_MS_MEMCHR(s, J("<z").data(), 8), text), 6);
  EXPECT_EQ(at(_MC_STRSTR(s, J("b<").data()), text), 5);
  EXPECT_EQ(at(_MC_STRSTR(s, ""), text), 0);
  EXPECT_EQ(_MC_STRSTR("", ""), nullptr);
  EXPECT_EQ(_MC_STRCSPN(s, J("<zb").data()), 5);
  EXPECT_EQ(_MC_STRCSPN(s, ""), 11);
  EXPECT_EQ(_MC_STRSPN(s, J("z<<<b").data()), 5);
  // Its first byte leads one member of the set, and its second byte ends another.
  EXPECT_EQ(_MC_STRPBRK("\x83\x41", "\x83\x42\x84\x41"), nullptr);

  EXPECT_FALSE(dbcs::ends_with_backslash(J(R"(C:\<\)")));
  EXPECT_TRUE(dbcs::ends_with_backslash(J(R"(C:\<<\)")));
  EXPECT_EQ(dbcs::find_last(J(R"(C:\<\A)"), '\\'), 2U);
}

TEST_F(Dbcs, OnlySingleBytesHaveACase) {
  std::string text = J("a<a<<bZ<Z");
  EXPECT_EQ(_MC_STRUPR(text.data()), J("A<a<<BZ<Z"));
  EXPECT_EQ(_MC_STRLWR(text.data()), J("a<a<<bz<Z"));
  EXPECT_EQ(_MC_STRICMP(J("A<<b").data(), J("a<<B").data()), 0);
  EXPECT_EQ(_MC_STRICMP(J("<a").data(), J("<A").data()), 1);
  EXPECT_EQ(_MC_STRICMP("_", "A"), -1);
  EXPECT_EQ(_MC_STRICMP("ab", "ABC"), -1);
  EXPECT_EQ(_MC_STRNICMP("abx", "ABC", 2), 0);
  EXPECT_EQ(_MC_MEMICMP("K\0M", "k\0n", 3), -1);
}

TEST_F(Dbcs, ACountedStringCopyRepairsTheOldTextAndSaysHowItEnded) {
  struct Case {
    const char *old, *source;
    u16 count, expand;
    const char* result;
    u16 status;
  };
  // clang-format off
  constexpr Case kCases[] = {
      {"abcd",   "xyz",   2, 0, "xycd",   16},
      {"a0cd",   "<x",    2, 0, "<xcd",   16},
      {"<acd",   "x<y",   2, 0, "x*cd",   17},
      {"abcd",   "x<y",   2, 1, "x<yd",   18},
      {"<acd",   "x",     1, 0, "x*cd",   20},
      {"a<cd",   "<x",    2, 0, "<x*d",   20},
      {"ab<de",  "x<y",   2, 1, "x<y*e",  22},
      {"abcd",   "x<y",   2, 0, "xbcd",   24},
      {"a0cd",   "xyz",   3, 0, "xyzd",   32},
      {"0bcd",   "xy<z",  3, 0, "xy*d",   33},
      {"0bcd",   "xy<z",  3, 1, "xy<z",   34},
      {"ab0d",   "x<y",   2, 1, "x<yd",   34},
      {"abcde",  "xy",    4, 0, "xy00e",  64},
      {"abcd",   "xy",    0, 0, "abcd",   64},
  };
  // clang-format on
  for (const Case& c : kCases) {
    std::string text = J(c.old);
    u16 status = 0;
    _MS_STRNCPY(text.data(), J(c.source).data(), c.count, "*", &status, c.expand);
    EXPECT_EQ(std::pair(text, status), std::pair(J(c.result), c.status));
  }
  std::string text = J("<acd");
  EXPECT_STREQ(_MC_STRNCPY(text.data(), "x", 1), "x cd");
}

TEST_F(Dbcs, AppendsSetsAndReversesWholeCharacters) {
  std::string text;
  u16 padded = 0;
  const auto from = [&](const char* start) { return (text = J(start)).data(); };
  const std::string more = J("b<cd");

  _MC_STRNCAT(from("a0####"), more.data(), 2);
  EXPECT_EQ(text, J("ab0###"));
  _MS_STRNCAT(from("a0####"), more.data(), 2, "*", &padded, 0);
  EXPECT_EQ(std::pair(text, padded), std::pair(J("ab*0##"), u16{1}));
  _MS_STRNCAT(from("a0####"), more.data(), 2, nullptr, &padded, 0);
  EXPECT_EQ(text, J("ab00##"));
  _MS_STRNCAT(from("a0####"), more.data(), 2, "*", &padded, 1);
  EXPECT_EQ(std::pair(text, padded), std::pair(J("ab<c0#"), u16{1}));

  EXPECT_EQ(_MC_STRSET(from("abcde"), kDouble), J("<z<z "));
  EXPECT_STREQ(_MS_STRSET(from("a<b"), "x", "*", &padded), "xxx");
  EXPECT_EQ(padded, 0);
  EXPECT_EQ(_MC_STRNSET(from("a<bcd"), kDouble, 3), J("<z cd"));
  EXPECT_STREQ(_MS_STRNSET(from("<<<bc"), "x", 3, "*", &padded), "xxx*c");
  EXPECT_EQ(padded, 1);
  EXPECT_EQ(_MC_STRREV(from("a<b<<cd")), J("dc<<<ba"));
}

TEST_F(Dbcs, TokenizesAtSingleAndDoubleByteDelimiters) {
  std::string text = J(";a<;;;b<zc d");
  const std::string delimiters = J(";<z");
  EXPECT_EQ(_MC_STRTOK(text.data(), delimiters.data()), J("a<;"));
  EXPECT_STREQ(_MC_STRTOK(nullptr, delimiters.data()), "b");
  EXPECT_STREQ(_MC_STRTOK(nullptr, ""), "c d");
  EXPECT_EQ(_MC_STRTOK(nullptr, ""), nullptr);
  EXPECT_EQ(text, J(";a<;0;b0zc d"));
}

}  // namespace
