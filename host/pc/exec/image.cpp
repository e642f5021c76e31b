/*
 * Turns a program file into an Image and puts that Image into DOS memory. The file is read through
 * DOS calls, and its first two bytes choose between the plain .COM form and the MZ form, whose
 * header and relocations are checked at once. The caller then sizes a block from memory_needed and
 * memory_wanted, and place copies the code behind the PSP, relying on those checks.
 */
#include "pc/exec/image.h"

#include <cstring>

#include "machine/dos_structures.h"
#include "pc/exec/dos_calls.h"

namespace pc {
namespace {

using folder::Result;
using machine::Error;
using machine::far_ptr;
using machine::FarPtr;
using machine::kParagraph;
using machine::le16;
using machine::paragraphs;

constexpr u32 kPspParagraphs = paragraphs(sizeof(machine::Psp));
constexpr std::size_t kSegmentSize = 0x10000;
constexpr std::size_t kComStackSize = 0x100;
constexpr std::size_t kLargestCom = kSegmentSize - sizeof(machine::Psp) - sizeof(le16);
constexpr std::size_t kPage = 512;

template <machine::Record T>
T record_in(std::string_view bytes) {
  T record;
  std::memcpy(&record, bytes.data(), sizeof record);
  return record;
}

}  // namespace

Result<Image> Image::read(std::string_view name) {
  const Result<calls::File> file = calls::File::open(name);
  if (!file) return file.error();
  if (file->is_device()) return Error::file_not_found;
  // What lies further on can only be data that the program reads itself.
  Result<std::string> content = file->read(machine::kMemorySize);
  if (!content) return content.error();

  if (content->starts_with("MZ") || content->starts_with("ZM")) return from_executable(*content);
  if (content->empty() || content->size() > kLargestCom) return Error::bad_format;
  Image image;
  image.code_ = std::move(*content);
  return image;
}

Result<Image> Image::from_executable(std::string_view file) {
  if (file.size() < sizeof(Header)) return Error::bad_format;
  const auto header = record_in<Header>(file);
  const std::size_t start = header.header_paragraphs * kParagraph;
  const std::size_t pages_end = header.pages * kPage;
  // Zero bytes in the last page mean a full page, hence the outer remainder. With 3 pages and 100
  // bytes in the last, spare is 412 and the program ends at 1536 - 412 = 1124.
  const std::size_t spare = (kPage - header.bytes_in_last_page % kPage) % kPage;
  const std::size_t table_size = header.relocation_count * sizeof(FarPtr);
  // Added rather than subtracted, so that nothing unsigned can wrap; at least one byte of code
  // remains.
  if (pages_end <= start + spare) return Error::bad_format;
  const std::size_t end = pages_end - spare;
  // Tested before the file's size: reading stops at kMemorySize, so a larger program would
  // otherwise look cut short.
  if (end > machine::kMemorySize) return Error::not_enough_memory;
  if (end > file.size()) return Error::bad_format;
  if (table_size > 0 && header.relocation_table + table_size > file.size()) {
    return Error::bad_format;
  }

  Image image;
  image.header_ = header;
  image.code_ = file.substr(start, end - start);
  for (std::size_t offset = 0; offset < table_size; offset += sizeof(FarPtr)) {
    const u32 place = record_in<FarPtr>(file.substr(header.relocation_table + offset)).linear();
    // Both bytes of the word must lie in the code, since place patches it without another check.
    if (place + sizeof(le16) > image.code_.size()) return Error::bad_format;
    image.relocations_.push_back(place);
  }
  return image;
}

u32 Image::memory_needed() const {
  const u32 extra = header_ ? u32{header_->least_extra} : paragraphs(kComStackSize);
  return kPspParagraphs + paragraphs(code_.size()) + extra;
}

u32 Image::memory_wanted() const {
  // A .COM program, or a most_extra of 0, asks for more than there is, and the caller cuts that to
  // the largest free block. The maximum below covers a most_extra smaller than least_extra.
  const u32 extra = header_ && header_->most_extra != 0 ? u32{header_->most_extra} : 0xFFFF;
  return std::max(memory_needed(), kPspParagraphs + paragraphs(code_.size()) + extra);
}

FarPtr Image::place(u16 psp, u16 block_size, machine::Registers& registers) const {
  const u16 base = psp + kPspParagraphs;
  const machine::Bytes target = machine::memory(far_ptr(base), code_.size());
  std::memcpy(target.data(), code_.data(), code_.size());

  if (!header_) {
    // A RET takes the zero off the stack, and so reaches the exit instruction in the PSP.
    const std::size_t top = std::min(block_size * kParagraph, kSegmentSize);
    // A block of 200h paragraphs gives SP 1FFEh; from 1000h paragraphs on, the end of the segment
    // holds it at FFFEh.
    registers.set_ss_sp(far_ptr(psp, u16(top - sizeof(le16))));
    machine::at<le16>(registers.ss_sp()) = 0;
    return far_ptr(psp, sizeof(machine::Psp));
  }
  for (const u32 place : relocations_) {
    // Segments in the file count from 0. With the PSP at 2000h the base is 2010h, and a stored
    // 0003h becomes 2013h.
    auto& segment = machine::at<le16>(machine::address_of(&target[place]));
    segment = u16(segment + base);
  }
  registers.set_ss_sp(far_ptr(base + header_->ss, header_->sp));
  return far_ptr(base + header_->entry.segment, header_->entry.offset);
}

}  // namespace pc
