/*
 * Tells DOS programs how a country writes dates, numbers and money, which bytes begin a
 * double-byte character, and which code page is in use. The country functions look a number up
 * with country_numbered, shape the row with info_of and copy it into the program's buffer. Some
 * answers are pointers into tables in real-mode memory, so lay_out_country_tables has to run
 * before a program can follow them. The configured country is answered even if it has no row,
 * while another number without a row is an error.
 */
#include "pc/dos/functions.h"

namespace pc::dos {
namespace {

using machine::CountryInfo;
using machine::Function;
using machine::le16;

// The values 0, 1 and 2 go out to programs as they are, so the order matters.
enum DateFormat : u16 { mdy, dmy, ymd };

struct Country {
  u16 number;
  u16 code_page;
  DateFormat date_format;
  std::string_view currency;
  char thousands, decimal, date, time, list;  // separators
  u8 currency_format;
  u8 currency_decimals;
  bool has_24_hours;
};

// A country that is not here has the ways of the first.
// clang-format off
constexpr Country kCountries[] = {
    {1,  437, mdy, "$",    ',', '.', '-', ':', ',', 0, 2, false},
    {33, 850, dmy, "F",    ' ', ',', '.', ':', ';', 3, 2, true},
    {34, 850, dmy, "Pts",  '.', ',', '/', ':', ';', 3, 2, true},
    {39, 850, dmy, "L.",   '.', ',', '/', '.', ';', 2, 0, true},
    {44, 850, dmy, "\x9C", ',', '.', '/', ':', ',', 0, 2, true},
    {49, 850, dmy, "DM",   '.', ',', '.', ':', ';', 3, 2, true},
    {81, 932, ymd, "\\",   ',', '.', '-', ':', ',', 0, 0, true},
    {82, 934, ymd, "\\",   ',', '.', '.', ':', ',', 0, 0, true},
    {86, 936, ymd, "\\",   ',', '.', '.', ':', ',', 0, 2, true},
    {88, 938, ymd, "NT$",  ',', '.', '/', ':', ',', 0, 2, true},
};
// clang-format on

constexpr u16 kCurrent = 0xFFFF;  // as a country or a code page

// There is room for two ranges and the closing one.
struct LeadByteTable {
  le16 length;
  folder::Charset::Range ranges[3];  // ended by one of zeros
};

// In real-mode memory.
struct CountryTables {
  LeadByteTable current;
  LeadByteTable asked_for;  // of the other country that was asked about last
  u8 case_map;              // a routine that returns at once: no character above 7Fh has a case
};

// The opcode of RETF: a program's far call to the routine comes straight back with its character
// unchanged.
constexpr u8 kFarReturn = 0xCB;
// These addresses come from offsetof, so they follow the structure if its members change.
constexpr FarPtr kCurrentTable = DataArea::kCountryTables + offsetof(CountryTables, current);
constexpr FarPtr kOtherTable = DataArea::kCountryTables + offsetof(CountryTables, asked_for);
constexpr FarPtr kCaseMap = DataArea::kCountryTables + offsetof(CountryTables, case_map);

// Null for a number without a row; otherwise a pointer into the constant table.
const Country* find_country(u16 number) {
  for (const Country& country : kCountries) {
    if (country.number == number) return &country;
  }
  return nullptr;
}

// A copy, because the number is put in afterwards: a configured 45 gets the separators and code
// page 437 of the first row, but still answers as 45.
Country own_country(const Kernel& kernel) {
  const Country* known = find_country(kernel.config.country);
  Country country = known != nullptr ? *known : kCountries[0];
  country.number = kernel.config.country;
  return country;
}

// The configured number is tried before the table, since it may have no row and must not fail for
// that.
Result<Country> country_numbered(const Kernel& kernel, u16 number) {
  if (number == kCurrent || number == kernel.config.country) return own_country(kernel);
  if (const Country* known = find_country(number)) return *known;
  return Error::file_not_found;
}

CountryInfo info_of(const Country& country) {
  CountryInfo info{.country = country.number,
                   .code_page = country.code_page,
                   .date_format = u16{country.date_format},
                   .thousands_separator = {{country.thousands}},
                   .decimal_separator = {{country.decimal}},
                   .date_separator = {{country.date}},
                   .time_separator = {{country.time}},
                   .currency_format = country.currency_format,
                   .currency_decimals = country.currency_decimals,
                   .time_format = country.has_24_hours,
                   .case_map = kCaseMap,
                   .list_separator = {{country.list}}};
  info.currency_symbol.fill(country.currency);
  return info;
}

// The length counts the closing range too, so two ranges give the size of three; without lead
// bytes it is 0. What the copy does not fill remains zero and forms the end mark.
LeadByteTable lead_byte_table(u16 country) {
  const auto ranges = folder::Charset::of_country(country).lead_bytes();
  LeadByteTable table{u16(ranges.empty() ? 0 : ranges.size_bytes() + sizeof ranges[0])};
  std::copy(ranges.begin(), ranges.end(), table.ranges);
  return table;
}

void store(FarPtr buffer, machine::ConstBytes bytes) {
  std::copy(bytes.begin(), bytes.end(), machine::memory(buffer, bytes.size()).begin());
}

// AL holds the number, or FFh if it is in BX; 0 means the current country. AL = 31h asks for 49,
// and a number that does not fit below FFh has to come in BX.
Error country(Kernel& kernel, Registers& r) {
  constexpr u16 kSetCountry = 0xFFFF;  // in DX
  constexpr u8 kNumberInBx = 0xFF;
  if (r.dx == kSetCountry) return Error::invalid_function;
  const u16 number = r.al() == kNumberInBx ? r.bx : r.al();
  const Result<Country> found = country_numbered(kernel, number == 0 ? kCurrent : number);
  if (!found) return found.error();
  const CountryInfo info = info_of(*found);
  // The buffer of this function begins with the date format, so the country number and code page
  // before it are left out.
  store(r.ds_dx(), machine::bytes_of(info).subspan(offsetof(CountryInfo, date_format)));
  // The number found, not the one asked for: a program that asked for 0 learns here which country
  // is current.
  r.ax = r.bx = found->number;
  return Error::none;
}

Error lead_bytes(Kernel& /*kernel*/, Registers& r) {
  if (r.al() != 0) return Error::invalid_function;
  // Points past the length word, straight at the first range.
  r.set_ds_si(kCurrentTable + offsetof(LeadByteTable, ranges));
  return Error::none;
}

// CX is the size of the buffer on entry and the number of bytes written on return. The current
// country is FFFFh here, and the number comes in DX.
Error extended_country(Kernel& kernel, Registers& r) {
  enum Subfunction : u8 { general = 1, lead_byte_pointer = 7 };
  struct General {
    u8 kind;
    le16 length;
    CountryInfo info;
  };
  struct Pointer {
    u8 kind;
    FarPtr table;
  };

  const bool known = r.al() == general || r.al() == lead_byte_pointer;
  // Five bytes, a kind and a far pointer, are the least that either subfunction accepts.
  if (!known || r.cx < sizeof(Pointer)) return Error::invalid_function;
  const Result<Country> found = country_numbered(kernel, r.dx);
  if (!found) return found.error();

  if (r.al() == general) {
    const General answer{general, sizeof(CountryInfo), info_of(*found)};
    // A short buffer gets the front of the answer: with CX = 10, ten bytes are written and CX
    // stays 10, though the length field still gives the whole CountryInfo.
    r.cx = std::min<u16>(r.cx, sizeof answer);
    store(r.es_di(), machine::bytes_of(answer).first(r.cx));
    return Error::none;
  }
  // Another country gets the second slot, so that pointers already handed out to the current
  // country's table keep their contents.
  const FarPtr table = found->number == kernel.config.country ? kCurrentTable : kOtherTable;
  machine::at<LeadByteTable>(table) = lead_byte_table(found->number);
  machine::at<Pointer>(r.es_di()) = {lead_byte_pointer, table};
  r.cx = sizeof(Pointer);
  return Error::none;
}

Error active_code_page(Kernel& kernel, Registers& r) {
  constexpr u8 kGet = 1;
  if (r.al() != kGet) return Error::invalid_function;
  // The active code page and the system's own are the same here.
  r.bx = r.dx = code_page(kernel);
  return Error::none;
}

constexpr FunctionRow kFunctions[] = {
    {Function::country, country},
    {Function::lead_bytes, lead_bytes},
    {Function::extended_country, extended_country},
    {Function::code_page, active_code_page},
};

}  // namespace

FunctionTable country_functions() { return kFunctions; }

// The slot for another country starts out as zeros, and extended_country fills it before handing
// out its address.
void lay_out_country_tables(Kernel& kernel) {
  machine::at<CountryTables>(DataArea::kCountryTables) = {
      .current = lead_byte_table(kernel.config.country), .case_map = kFarReturn};
}

u16 code_page(const Kernel& kernel) { return own_country(kernel).code_page; }

}  // namespace pc::dos

namespace pc {

std::vector<u16> known_countries() {
  std::vector<u16> numbers;
  for (const dos::Country& country : dos::kCountries) numbers.push_back(country.number);
  return numbers;
}

// Gives "1, 33, 34" and so on, in the order of the table.
std::string known_countries_text() {
  std::string list;
  for (const u16 code : known_countries())
    list += (list.empty() ? "" : ", ") + std::to_string(code);
  return list;
}

}  // namespace pc
