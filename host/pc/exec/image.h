// A program file, read and checked: a .COM image or an MZ executable. Its content decides which.
#pragma once

#include <string>
#include <vector>

#include "folder/result.h"
#include "machine/machine.h"

namespace pc {

class Image {
 public:
  // The error of the file call that failed, or 11 for a file that is empty, cut short or at odds
  // with its own header.
  static folder::Result<Image> read(std::string_view name);

  // In paragraphs, with the PSP.
  u32 memory_needed() const;
  u32 memory_wanted() const;

  // Puts the program behind the PSP of a block that is large enough, and answers its entry point.
  // Sets the stack in `registers`.
  machine::FarPtr place(u16 psp, u16 block_size, machine::Registers& registers) const;

 private:
  struct Header {
    machine::Text<2> signature;
    machine::le16 bytes_in_last_page;
    machine::le16 pages;
    machine::le16 relocation_count;
    machine::le16 header_paragraphs;
    machine::le16 least_extra;
    machine::le16 most_extra;
    machine::le16 ss;
    machine::le16 sp;
    machine::le16 checksum;
    machine::FarPtr entry;
    machine::le16 relocation_table;
  };
  static_assert(sizeof(Header) == 26);

  static folder::Result<Image> from_executable(std::string_view file);

  std::optional<Header> header_;
  std::string code_;
  std::vector<u32> relocations_;  // where in the code a word holds a segment
};

}  // namespace pc
