// A workstation to call the service on, and packed files that are put together byte by byte.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "dbcs/library.h"
#include "pack/codec/crc32.h"
#include "pack/format.h"
#include "pack/service.h"
#include "platform/calls/files.h"
#include "samples.h"
#include "support/site.h"
#include "support/workstation.h"

namespace pack {

// GoogleTest finds this by the argument's namespace, which is why it stands in pack and not in
// test. A failed comparison then shows the three numbers, such as 112/49/6.
inline void PrintTo(const Failure& failure, std::ostream* out) {
  *out << u16(failure.system_error) << '/' << u16(failure.reason) << '/' << u16(failure.detail);
}

}  // namespace pack

namespace test {

// By its numbers, which callers and error records depend on.
inline pack::Failure triple(u16 system_error, u16 reason, u16 detail) {
  return {machine::Error{system_error}, pack::Reason{reason}, pack::Detail{detail}};
}
constexpr pack::Failure kSuccess{};
// The one time stamp of the tests: put gives it to files and Handmade writes it into dated
// entries, so that packed files can be compared byte for byte.
constexpr machine::FileTime kTime{.date = 0x1C8F, .time = 0x6420};

// Lowest byte first: le(0x1234, 2) gives 34 12. Bits above the given size are dropped.
inline std::string le(u64 value, int size = 4) {
  std::string bytes;
  for (int i = 0; i < size; ++i) bytes += char(value >> 8 * i);
  return bytes;
}

inline u32 crc_of(std::string_view data) {
  pack::Crc32 crc;
  crc.add(machine::as_bytes(data));
  return crc.value();
}

// Knows nothing of the service's own records. Streams are stored.
struct Handmade {
  // The defaults describe a plain file in the first directory. Flags of 0x10 make a directory
  // entry, 0x80 a deletion, and exactly 0x40 an entry that states a size but carries no data.
  struct Entry {
    std::string name;
    std::string data;
    u8 flags = 0x20;
    // A byte offset into the joined directory names, not an index: after an empty name, whose zero
    // byte takes one, the second name is at 1.
    u32 directory = 0;
    u16 attributes = 0x20;
    std::string stream_b;

    std::string bytes() const {
      // A directory entry has no name, not even the closing zero byte; its place is given by the
      // directory field alone.
      const std::string named = flags & 0x10 ? "" : name + '\0';
      // A deletion is never dated, even as 0xC0, which has a bit of 0x60 set as well. Its times
      // and attributes are written as zeros of the same width.
      const bool dated = flags & 0x60 && !(flags & 0x80);
      const std::string time = dated ? le(kTime.date, 2) + le(kTime.time, 2) : le(0);
      const bool stamp = flags == 0x40;
      // A stamp keeps the length of its data in the first size field while the second is 0 and no
      // bytes follow: "stamped" gives 7, then 0.
      const std::string a = stamp ? "" : data;
      // The fixed fields take 62 bytes, this length included, and the name follows with its zero
      // byte. An entry called DATA thus has its data at 67.
      return le(62 + named.size(), 2) + le(flags, 2) + le(data.size()) + le(a.size()) +
             le(stream_b.size()) + le(stream_b.size()) + time + time + time +
             le(dated ? attributes : 0, 2) + le(crc_of(a)) + le(crc_of(a)) + le(0xACACBDBD) +
             le(crc_of(stream_b)) + le(crc_of(stream_b)) + le(directory) + le(0) + named +
             stream_b + a;
    }
  };
  // Where the first entry begins, when there are no areas and no prefix.
  static constexpr std::size_t kFirstEntry = 32;

  std::vector<Entry> entries;
  // The one empty name gives offset 0 something to point at. A file without any entries has to
  // clear the list.
  std::vector<std::string> directories = {""};
  std::string default_target, pack_list, table, prefix;
  u8 flags = 0;
  bool older = false;

  std::string bytes() const {
    std::string body, list;
    std::size_t named = 0;
    // The count in the header leaves out directory entries, so it can be smaller than the number
    // of entries.
    for (const Entry& entry : entries) body += entry.bytes(), named += !(entry.flags & 0x10);
    for (const std::string& directory : directories) list += directory + '\0';
    const std::string target = default_target.empty() ? "" : default_target + '\0';
    const std::string areas = table + pack_list + target;
    // The mark byte and 31 bytes of header come after the prefix, which makes 32 up to the first
    // entry when there are no areas. The last four bytes give the offset just past the mark: 3
    // after the prefix MZ. The older kind has another number in its header and puts the
    // directories before the entries.
    return prefix + '\x1A' + le(31 + areas.size()) + le(list.size()) +
           le(older ? 0xABABABAB : 0xAB020562) + le(table.size()) + le(named) + le(flags, 1) +
           le(table.size()) + le(pack_list.size()) + le(target.size(), 2) + areas +
           (older ? list + body : body + list) + le(prefix.size() + 1);
  }
};

// Drive C: holds the sources and packed files, and drive D: the targets.
class PackFixture : public testing::Test {
 protected:
  static constexpr const char* kPacked = R"(C:\CHANGE.PKG)";
  static constexpr const char* kBackup = R"(C:\CHANGE.BAK)";
  static constexpr const char* kTarget = R"(D:\APP)";

  PackFixture() {
    ws.add_drive('D');
    power_on();
  }
  // The double-byte tables are set up again after each start, so tests should start the machine
  // through this and not through ws directly.
  void power_on() {
    ws.power_on();
    _INITDBCS();
  }

  // Attributes come after the data, so that a file can be made read-only once it is written. The
  // assertion is fatal for this function alone: the calling test goes on.
  void put(const std::string& path, std::string_view data, u16 attributes = 0x20) const {
    ws.write(path, data);
    ASSERT_EQ(platform::DosSetPathInfo(path, {.written = kTime, .attributes = attributes}),
              machine::Error::none);
  }
  Tree tree(std::string_view path = kTarget) const { return snapshot(ws.host_path(path)); }
  // Clears the drive from the host's side and then starts the machine anew, so nothing of the
  // earlier run is left in memory.
  void empty_drive_d() {
    fs::remove_all(ws.host_path(R"(D:\)"));
    fs::create_directory(ws.host_path(R"(D:\)"));
    power_on();
  }

  // For functions that finish in one request. The parameters are taken by reference, because some,
  // such as the list's, carry the results back to the caller.
  template <class Parameters>
  static pack::Failure call(u16 function, Parameters& parameters) {
    pack::Request request{.function = function, .parameters = &parameters};
    pack::Query2(request);
    EXPECT_EQ(request.status, pack::Status::finished);
    return request.failure;
  }
  static pack::Failure pack(pack::PackRecord record) { return call(0x8000, record); }
  static pack::Failure pack_tree(std::string_view root, std::string_view file = kPacked) {
    return pack({.packed_file = file,
                 .source_root = root,
                 .options = pack::PackRecord::kCompress,
                 .pack_list = pack::pack_item(pack::item_option::kTree, "*.*")});
  }
  static pack::Failure unpack(std::string_view file = kPacked, std::string_view target = kTarget,
                              u16 function = 0x8800) {
    pack::UnpackParameters parameters{file, target};
    return call(function, parameters);
  }
  static pack::Failure back_up(std::string_view change = kPacked, std::string_view backup = kBackup,
                               std::string_view target = kTarget) {
    pack::BackupParameters parameters{change, backup, target};
    return call(0x8080, parameters);
  }
  // Runs an enumeration to its end, an entry at a time.
  static pack::Failure enumerate(std::vector<std::string>& paths, std::string_view file = kPacked) {
    std::vector<pack::EnumeratedEntry> batch;
    pack::EnumerateParameters parameters{file, &batch, 280};
    pack::Request request{.function = 0x1400, .parameters = &parameters};
    // The same request goes in again each time, with its status turned from batch to go_on. The
    // loop ends on any other status, and the failure then tells whether the end was reached
    // properly.
    for (pack::Query2(request); request.status == pack::Status::batch; pack::Query2(request)) {
      paths.push_back(batch.at(0).path);
      request.status = pack::Status::go_on;
    }
    return request.failure;
  }

  Workstation ws;
};

}  // namespace test
