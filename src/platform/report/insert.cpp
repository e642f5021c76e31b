#include "platform/report/insert.h"

#include "dbcs/text.h"
#include "platform/runtime/text.h"

namespace platform {
namespace {

std::string join_name_parts(std::string_view all) {
  constexpr std::size_t kPartSize = 16;
  constexpr std::size_t kParts = 10;
  all = all.substr(0, kParts * kPartSize);
  std::string name;
  for (std::size_t at = 0; at < all.size() && all[at] != ' '; at += kPartSize) {
    const std::string_view part = all.substr(at, kPartSize);
    (name += part.substr(0, part.find(' '))) += '.';
  }
  if (!name.empty()) name.pop_back();
  return name;
}

// What a short value lacks counts as zero.
template <machine::Record T>
T value_of(const Insert& insert) {
  T value{};
  const machine::ConstBytes bytes = machine::as_bytes(insert.value);
  std::copy_n(bytes.begin(), std::min(bytes.size(), sizeof value),
              machine::bytes_of(value).begin());
  return value;
}

std::optional<std::string> convert(const Insert& insert) {
  using Type = Insert::Type;
  using InStoredOrder = machine::Stored<u32, std::endian::big>;
  const std::string_view text = insert.value.c_str();  // NOLINT(*-cstr): a NUL ends it
  switch (insert.type) {
    case Type::word:
    case Type::word_2:
    case Type::word_4:
    case Type::word_8: return std::string(text.substr(0, dbcs::find(text, ' ')));
    case Type::text: return std::string(text);
    case Type::name_parts: return join_name_parts(text);
    case Type::number: return decimal(value_of<machine::Little<i32>>(insert));
    case Type::time_stamp: return FormatTimeDate(AdjustTimeStamp(value_of<TimeStamp>(insert)));
    case Type::hex: return lower_hexadecimal(value_of<machine::le16>(insert), 4);
    case Type::hex_bytes: return lower_hexadecimal(value_of<InStoredOrder>(insert), 8);
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<std::vector<std::string>> Convert_MsgVar(std::span<const Insert> inserts) {
  std::vector<std::string> texts;
  for (const Insert& insert : inserts) {
    if (insert.type == Insert::Type::end) break;
    std::optional<std::string> text = convert(insert);
    if (!text) return std::nullopt;
    texts.push_back(std::move(*text));
  }
  return texts;
}

}  // namespace platform
