// The messages between the redirector and the server, byte for byte.
//
// Each request has one reply, which uses the same positions for what it answers. A request is sent
// only as far as IfsRequestLength says, and whatever it does not name is zero. After a call the
// server first sends a SessionStatus; after a ReadReply it sends the data as a message of its own.
#pragma once

#include "machine/errors.h"
#include "machine/netbios.h"

namespace redirector::wire {

using machine::le16;
using machine::le32;
using machine::Text;
using machine::Unused;

constexpr std::size_t kNameLength = 8;
constexpr char kNameSuffix = '\xFE';

// Whether a requester, a server or a resource may have this name.
constexpr bool is_name(std::string_view name) {
  constexpr std::string_view kAllowed =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789#$@";
  return !name.empty() && name.size() <= kNameLength &&
         name.find_first_not_of(kAllowed) == name.npos;
}

constexpr machine::netbios::Name network_name(std::string_view name) {
  machine::netbios::Name result{};
  result.fill(name);
  result.chars[sizeof result - 1] = kNameSuffix;
  return result;
}

enum class Type : u16 {
  attach = 0,
  change_directory = 1,
  seek = 2,
  close = 3,
  commit = 4,
  remove = 6,
  attributes = 8,
  set_file_time = 9,
  end_search = 11,
  find_first = 12,
  find_next = 14,
  disk_space = 20,
  make_directory = 23,
  rename = 24,
  open = 28,
  read = 31,
  remove_directory = 32,
  write = 35,
  detach = 36,
};

constexpr std::size_t kMessageSize = 542;
constexpr u16 kMarker = 0xEE;
constexpr u16 kSearchMarker = 0xDD;

using Status = machine::Little<machine::Error>;
using SessionStatus = Status;

// A drive letter, a colon, and the name from the drive's root on.
using PathText = Text<265>;
constexpr std::size_t kDrivePrefix = 2;

// All that is needed of a refusal, or of a reply that answers nothing.
struct Outcome {
  machine::Little<Type> type;
  Status status;
};

struct Header {
  constexpr Header(Type kind = {})
      : type(kind),
        marker(kind == Type::find_first || kind == Type::find_next ? kSearchMarker : kMarker) {}

  machine::Little<Type> type;
  Status status{};
  Unused<4> unused{};
  le16 marker;
};
static_assert(sizeof(Header) == 10);

// Attach and detach.
struct DriveRequest {
  Header header;
  Unused<2> unused1;
  char drive;
  Unused<264> unused2;
  PathText resource;
};
static_assert(sizeof(DriveRequest) == kMessageSize && offsetof(DriveRequest, resource) == 277);

// Change, make and remove a directory.
struct DirectoryRequest {
  Header header;
  Unused<16> unused;
  PathText path;
};
static_assert(offsetof(DirectoryRequest, path) == 26);

// Open, remove, close, commit and seek. Each fills in only what it needs.
struct FileRequest {
  static constexpr u16 kFromEnd = 2;
  static constexpr u16 kFailOnError = 0x2000;  // in the mode, above the bits that DOS knows

  Header header;
  Unused<2> unused1;
  le16 handle;
  Unused<2> unused2;
  union {
    le16 attributes;
    le16 origin;
  };
  Unused<2> unused3;
  le16 action;
  le32 mode;
  Unused<4> unused4;
  machine::Little<i32> offset;
  Unused<42> unused5;
  PathText path;
};
static_assert(offsetof(FileRequest, offset) == 30 && offsetof(FileRequest, path) == 76);

struct OpenReply {
  Header header;
  Unused<2> unused1;
  le16 handle;
  Unused<12> unused2;
  le32 position;
  Unused<28> unused3;
  le16 date;
  le16 time;
  le32 size;
  Unused<4> unused4;
  u8 attributes;
};
static_assert(sizeof(OpenReply) == 71);

struct SeekReply {
  Header header;
  Unused<4> unused;
  le32 position;
};
static_assert(sizeof(SeekReply) == 18);

struct AttributesRequest {
  Header header;
  le16 set;  // 0 gets them
  le16 attributes;
  PathText path;
};
static_assert(offsetof(AttributesRequest, path) == 14);

struct AttributesReply {
  Header header;
  Unused<2> unused;
  le16 attributes;
};
static_assert(sizeof(AttributesReply) == 14);

struct FileTimeRequest {
  Header header{Type::set_file_time};
  le16 handle;
  le16 info_size = 26;
  le16 info_levels[2] = {1, 1};
  Unused<8> unused1;
  le16 date;
  le16 time;
  Unused<4> unused2;
  le32 size;
  le32 allocated_size;
  le16 attributes;
  Unused<16> unused3;
};
static_assert(sizeof(FileTimeRequest) == 60 && offsetof(FileTimeRequest, attributes) == 42);

struct FoundFile {
  Unused<8> unused1;
  le16 date;
  le16 time;
  le32 size;
  Unused<4> unused2;
  le16 attributes;
  Unused<1> unused3;
  Text<256> name;
};
static_assert(sizeof(FoundFile) == 279);

// Find first, find next and end of search. The reply to a find is as long as the request, and
// then holds a FoundFile unless its count is 0.
struct Search {
  static constexpr u16 kNew = 0xFFFF;

  Header header;
  le16 entry_size;
  le16 handle;
  le16 attributes;
  le16 info_level;
  le16 count;
  Unused<14> unused;
  PathText path;
};
static_assert(offsetof(Search, count) == 18 && offsetof(Search, path) == 34);

struct SpaceRequest {
  Header header{Type::disk_space};
  Unused<2> unused;
  le16 info_size = 18;
  le16 info_level = 1;
  char drive;
};
static_assert(offsetof(SpaceRequest, drive) == 16);

struct SpaceReply {
  static constexpr u16 kSectorSize = 512;
  static constexpr u8 kMostSectors = 128;

  Header header;
  Unused<10> unused1;
  u8 sectors_per_cluster;
  Unused<3> unused2;
  le32 total_clusters;
  le32 free_clusters;
};
static_assert(sizeof(SpaceReply) == 32);

struct RenameRequest {
  Header header{Type::rename};
  Unused<2> unused;
  PathText from;
  PathText to;
};
static_assert(sizeof(RenameRequest) == kMessageSize);

// Read and write, and the reply to a write. The data to write follows in the same message.
struct Transfer {
  Header header;
  le16 handle;
  le16 count;
  le32 position;
  le32 size;  // of the file, in the reply
};
static_assert(sizeof(Transfer) == 22);

struct ReadReply {
  Outcome outcome;
  Unused<4> unused1;
  le16 data_length;
  Unused<2> unused2;
  le16 count;
  le32 position;
};
static_assert(sizeof(ReadReply) == 18);

// Room for any request, and for any reply but that to a find.
struct Message {
  Message() = default;
  // As much of `bytes` as there is room for, and zeros behind it.
  explicit Message(machine::ConstBytes from) {
    std::copy_n(from.begin(), std::min(from.size(), bytes.size()), bytes.begin());
  }
  template <machine::Record T>
  T& as() {
    static_assert(sizeof(T) <= kMessageSize);
    return *reinterpret_cast<T*>(bytes.data());
  }
  template <machine::Record T>
  const T& as() const {
    return const_cast<Message*>(this)->as<T>();
  }

  std::array<std::byte, kMessageSize> bytes{};
};

// The text with which a request ends, though it may be empty. Null for the types that have none.
inline const PathText* closing_text(const Message& request) {
  switch (request.as<Header>().type) {
    case Type::change_directory:
    case Type::make_directory:
    case Type::remove_directory: return &request.as<DirectoryRequest>().path;
    case Type::seek:
    case Type::close:
    case Type::commit:
    case Type::remove:
    case Type::open: return &request.as<FileRequest>().path;
    case Type::attributes: return &request.as<AttributesRequest>().path;
    case Type::end_search:
    case Type::find_first:
    case Type::find_next: return &request.as<Search>().path;
    default: return nullptr;
  }
}

// How much of a request is sent: where it ends in a text, up to and including that text's NUL.
inline std::size_t IfsRequestLength(const Message& request) {
  if (const PathText* text = closing_text(request)) {
    return text->chars - machine::as_text(request.bytes).data() + text->view().size() + 1;
  }
  switch (request.as<Header>().type) {
    case Type::set_file_time: return sizeof(FileTimeRequest);
    case Type::disk_space:
      return offsetof(SpaceRequest, drive) + request.as<SpaceRequest>().info_size;
    case Type::read:
    case Type::write: return sizeof(Transfer);
    default: return kMessageSize;
  }
}

}  // namespace redirector::wire
