// The forms of names, and what the redirector reads of DOS's own tables.
#include "redirector/names.h"

#include "dbcs/library.h"
#include "redirector/scripted.h"

namespace test {
namespace {

using namespace redirector;

using Names = Scripted;

TEST_F(Names, TheDirectoryFormKeepsDoubleByteCharactersWhole) {
  // Under country 81, _INITDBCS makes 0x83 a lead byte. In "\x83tu.v" the t is therefore a trail
  // byte and stays lower case, while the single-byte form makes it T. In "seventh\x83t" the pair
  // would begin in the eighth and last place of the name, so the directory form drops it whole and
  // the single-byte form keeps a bare 0x83.
  workstation.config.country = 81;
  power_on();
  _INITDBCS();
  // clang-format off
  const struct { const char *name, *form, *single_byte_form; } cases[] = {
      {"read.me",            "READ    ME ",    "READ    ME "},
      {"overlongname.text",  "OVERLONGTEX",    "OVERLONGTEX"},
      {"..",                 "..         ",    "..         "},
      {"\x83tu.v",           "\x83tU     V  ", "\x83TU     V  "},
      {"seventh\x83t",       "SEVENTH    ",    "SEVENTH\x83   "},
  };
  // clang-format on
  for (const auto& [name, form, single_byte_form] : cases) {
    EXPECT_EQ(directory_form(name).whole(), form);
    EXPECT_EQ(single_byte_directory_form(name).whole(), single_byte_form);
  }
  EXPECT_EQ(adapter_address_text({0x10, 0x00, 0x5A, 0x01, 0xFE, 0x0C}), "10005A01FE0C");
}

TEST_F(Names, TheListOfListsIsReadAsEachVersionLaysItOut) {
  EXPECT_FALSE(list_of_lists(29));
  EXPECT_EQ(DosInternals(100).drive_count(), 0);

  const FarPtr lists = list_of_lists(62);
  machine::at<machine::le16>(lists + 0x34) = 0x0102;
  machine::at<u8>(lists + 0x44) = 1;
  // A stored 32 is read back as 26, one for each letter.
  machine::at<u8>(lists + 0x21) = 32;
  const DosInternals recent(62);
  EXPECT_EQ(std::tuple(recent.drive_count(), recent.joined_drives(), recent.moves_double_words()),
            std::tuple(26, 0x0102, 1));

  machine::at<FarPtr>(lists + 0x17) = machine::far_ptr(0x1234);
  machine::at<u8>(lists + 0x1B) = 5;
  const DosInternals early(30);
  EXPECT_EQ(early.drive_count(), 5);
  // Directory entries for version 30 lie 81 bytes apart, so entry 1 is at the table's start plus
  // 81.
  EXPECT_EQ(early.directory_address(1), machine::far_ptr(0x1234, 81));
}

}  // namespace
}  // namespace test
