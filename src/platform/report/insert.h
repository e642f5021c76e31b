// The values that go into a report: inserts for a message's text, pieces for an error record.
// Both own their bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/blocks/block.h"
#include "platform/report/time_stamp.h"

namespace platform {

struct Insert {
  enum class Type : u16 {
    end = 0,
    word = 1,  // 2, 4 and 8 are converted like it
    word_2 = 2,
    name_parts = 3,
    word_4 = 4,
    hex_bytes = 5,
    number = 6,
    time_stamp = 7,
    word_8 = 8,
    text = 9,
    hex = 10,
  };

  // A text as far as its first blank or NUL.
  static Insert word(std::string_view text) { return {Type::word, std::string(text)}; }
  // The drive letter that a path begins with.
  static Insert drive_of(std::string_view path) { return word(path.substr(0, 1)); }
  // A text with its blanks.
  static Insert text(std::string_view text) { return {Type::text, std::string(text)}; }
  // Up to ten blank-padded fields of 16 characters, shown with dots between them.
  static Insert name_parts(std::string_view all) { return {Type::name_parts, std::string(all)}; }
  // In decimal.
  static Insert number(i32 value) { return of(Type::number, machine::Little<i32>(value)); }
  // As four hexadecimal digits.
  static Insert hex(u16 value) { return of(Type::hex, machine::le16(value)); }
  // As eight hexadecimal digits, in the order given.
  static Insert hex_bytes(std::array<u8, 4> bytes) { return of(Type::hex_bytes, bytes); }
  // With its offset applied, in the country's format.
  static Insert time_stamp(const TimeStamp& stamp) { return of(Type::time_stamp, stamp); }

  template <machine::Record T>
  static Insert of(Type type, const T& record) {
    return {type, std::string(machine::as_text(machine::bytes_of(record)))};
  }

  Type type = Type::end;
  std::string value;
};

// The texts of the inserts before the first of type `end`; none when one has an unknown type.
std::optional<std::vector<std::string>> Convert_MsgVar(std::span<const Insert> inserts);

// A stretch of an error record's data. An empty one ends the record.
struct Piece {
  static constexpr u16 kModuleWidth = sizeof(ModuleName);
  static constexpr u16 kActionWidth = 16;

  Piece() = default;
  Piece(machine::ConstBytes data) : bytes(machine::as_text(data)) {}
  Piece(machine::Bytes data) : bytes(machine::as_text(data)) {}
  Piece(const Image& block) : bytes(machine::as_text(block)) {}

  // A text that is cut or padded to `width`.
  static Piece field(std::string_view text, std::size_t width, char pad = ' ') {
    Piece piece;
    piece.bytes = text;
    piece.bytes.resize(width, pad);
    return piece;
  }
  static Piece module(std::string_view name) { return field(name, kModuleWidth); }
  static Piece action(std::string_view name) { return field(name, kActionWidth); }
  static Piece value(machine::le16 word) { return machine::bytes_of(word); }

  std::string bytes;
};

}  // namespace platform
