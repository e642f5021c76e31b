// The calls that depend on the country.
#include "dbcs/text.h"
#include "platform/calls/files.h"
#include "platform/calls/gate.h"
#include "platform/calls/process.h"

namespace platform {
namespace {

using machine::Function;
using machine::le16;
using machine::Registers;

constexpr u16 kCurrent = 0xFFFF;
constexpr u8 kActiveCodePage = 0x01;
constexpr u8 kCharacterDeviceRequest = 0x0C;
constexpr u16 kConsoleCodePageList = 0x036B;

// The answers of function 65h, each with the subfunction that asks for it.
struct GeneralInformation {
  static constexpr u8 kSubfunction = 0x01;
  u8 kind;
  le16 size;
  machine::CountryInfo info;
};
// DOS answers this one with a pointer to a table of its own, not with the ranges, so the table
// takes a second read.
struct LeadByteTable {
  static constexpr u8 kSubfunction = 0x07;
  u8 kind;
  machine::FarPtr table;  // a length, and then the ranges
};

// Answer decides both what DOS is asked and how many bytes it may write, so its layout must match
// DOS's byte for byte. A zero country or code page goes out as FFFFh, which means the current one;
// the two are replaced independently.
template <class Answer>
Result<Answer> ask_about(CountryCode code) {
  const machine::FarPtr answer = machine::address_of(&data_segment().transfer);
  Registers r{.ax = function(Function::extended_country, Answer::kSubfunction),
              .bx = code.code_page != 0 ? code.code_page : kCurrent,
              .cx = sizeof(Answer),
              .dx = code.country != 0 ? code.country : kCurrent};
  r.set_es_di(answer);
  if (const Error error = dos(r); failed(error)) return error;
  return machine::at<Answer>(answer);
}

}  // namespace

Error DosGetCtryInfo(CountryCode code, machine::CountryInfo& info) {
  Registers active{.ax = function(Function::code_page, kActiveCodePage)};
  // For code page 0 the active page is asked for first and named outright in the query. If that
  // fails the 0 stays, and ask_about sends FFFFh.
  if (code.code_page == 0 && !failed(dos(active))) code.code_page = active.bx;
  const auto answer = ask_about<GeneralInformation>(code);
  if (answer) info = answer->info;
  return answer.error();
}

Error DosGetDBCSEv(CountryCode code, std::span<u8> ranges) {
  const auto answer = ask_about<LeadByteTable>(code);
  if (!answer) return answer.error();
  const u16 length = machine::at<le16>(answer->table);
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    // The length does not count its own word. With a length of 4 and eight places in `ranges`,
    // places 0 to 3 take the table's bytes and 4 to 7 become 0. A smaller `ranges` cuts the table
    // off without an error.
    ranges[i] = i < length ? machine::at<u8>(answer->table + sizeof(le16) + i) : 0;
  }
  return Error::none;
}

Error DosCaseMap(std::span<char> text) {
  dbcs::make_upper(text);
  return Error::none;
}

Error DosGetCp(std::span<u16> code_pages, std::size_t& count) {
  machine::FarPtr next = machine::address_of(&data_segment().transfer);
  Registers r{.ax = function(Function::ioctl, kCharacterDeviceRequest),
              .bx = kStandardOutput,
              .cx = kConsoleCodePageList};
  r.set_ds_dx(next);
  if (const Error error = dos(r); failed(error)) return error;

  // After the answer's length come two counted lists: the hardware's pages and the prepared ones.
  const auto next_word = [&]() -> u16 { return machine::at<le16>(next = next + sizeof(le16)); };
  std::size_t total = 0;
  for (int list = 0; list < 2; ++list) {
    // next_word steps before it reads, so its first use passes over the answer's length and lands
    // on the first count. Lists of 437 and of 437, 850 give 437, 437, 850: a page in both is
    // stored twice.
    for (u16 left = next_word(); left > 0; --left) {
      // `code_pages` may be partly filled by now, but `count` is still untouched.
      if (total == code_pages.size()) return Error::code_page_list_too_long;
      code_pages[total++] = next_word();
    }
  }
  count = total;
  return Error::none;
}

}  // namespace platform
