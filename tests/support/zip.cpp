/*
 * Builds a whole ZIP file in memory, as a string. Each member adds a local header and its stream
 * to the body and a record to the directory, both around one shared description; the directory and
 * its end record follow the body.
 */
#include "support/zip.h"

namespace test {
namespace {

template <class T>
std::string little(std::size_t value) {
  return std::string(machine::as_text(machine::bytes_of(machine::Little<T>(T(value)))));
}

// The fields that a member's two headers share, from the version needed to the extra length.
std::string description(const ZipMember& member) {
  constexpr u16 kVersion = 10;
  constexpr u16 kFirstOfJanuary1980 = 0x21;
  return little<u16>(kVersion) + little<u16>(0) + little<u16>(member.coded) + little<u16>(0) +
         little<u16>(kFirstOfJanuary1980) + little<u32>(member.crc) +
         little<u32>(member.stream.size()) + little<u32>(member.length) +
         little<u16>(member.name.size()) + little<u16>(0);
}

}  // namespace

std::string zip_file(const std::vector<ZipMember>& members) {
  std::string body;
  std::string directory;
  for (const ZipMember& member : members) {
    // The record needs the offset of the member's local header, so it is made before the body
    // grows. After a first member with a 1-byte name and a 5-byte stream, the second one's offset
    // is 4 + 26 + 1 + 5 = 36.
    directory += "PK\1\2" + little<u16>(0) + description(member) + std::string(10, '\0') +
                 little<u32>(body.size()) + member.name;
    body += "PK\3\4" + description(member) + member.name + member.stream;
  }
  return body + directory + "PK\5\6" + little<u32>(0) + little<u16>(members.size()) +
         little<u16>(members.size()) + little<u32>(directory.size()) + little<u32>(body.size()) +
         little<u16>(0);
}

}  // namespace test
