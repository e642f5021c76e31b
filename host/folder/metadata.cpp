#include "folder/metadata.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <ctime>
#include <limits>
#include <string>

#include "folder/descriptor.h"

namespace folder {
namespace {

using namespace machine::attribute;
using machine::FileTime;

constexpr char kAttributeName[] = "user.DOSATTRIB";
constexpr std::string_view kHexPrefix = "0x";
// Other programs keep more behind the text and its NUL.
using AttributeText = std::array<char, 256>;

constexpr int kFirstYear = 80;  // as the C library counts them
constexpr int kLastYear = kFirstYear + 127;
constexpr FileTime kEarliest{0x0021, 0x0000};
constexpr FileTime kLatest{0xFF9F, 0xBF7D};

FileTime dos_time(std::time_t time) {
  std::tm t{};
  if (localtime_r(&time, &t) == nullptr || t.tm_year < kFirstYear) return kEarliest;
  if (t.tm_year > kLastYear) return kLatest;
  return {u16((t.tm_year - kFirstYear) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday),
          u16(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2)};
}

std::time_t host_time(FileTime time) {
  std::tm t{.tm_sec = (time.time & 0x1F) * 2,
            .tm_min = time.time >> 5 & 0x3F,
            .tm_hour = time.time >> 11,
            .tm_mday = time.date & 0x1F,
            .tm_mon = (time.date >> 5 & 0x0F) - 1,
            .tm_year = (time.date >> 9) + kFirstYear,
            .tm_isdst = -1};
  return std::mktime(&t);
}

Status make_status(const struct stat& host, const AttributeText& stored, ssize_t length) {
  const bool directory = S_ISDIR(host.st_mode);
  unsigned bits = directory ? 0 : kArchive;
  const std::string_view text(stored.data(), std::max<ssize_t>(length, 0));
  if (text.starts_with(kHexPrefix)) {
    std::from_chars(text.data() + kHexPrefix.size(), text.data() + text.size(), bits, 16);
  }
  bits &= kAnyFile;
  if (directory) return {u8(bits | kDirectory), dos_time(host.st_mtime), 0};
  if (!(host.st_mode & S_IWUSR)) bits |= kReadOnly;
  return {u8(bits), dos_time(host.st_mtime),
          u32(std::min<u64>(host.st_size, std::numeric_limits<u32>::max()))};
}

struct AttributeArguments {
  u64 value;
  u32 size;
  u32 flags;
};
std::atomic<bool> kernel_reads_at{true};

// Opened as a path, the entry itself is held, not what a link would lead to, and nothing of it
// runs as a device's would on opening. Such a descriptor takes no read of attributes, but the name
// that the process's own view gives it does.
ssize_t read_by_descriptor(int directory, const std::string& name, const struct stat& host,
                           AttributeText& text) {
  const Descriptor entry(openat(directory, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat now {};
  if (!entry || fstat(entry.get(), &now) != 0) return -1;
  // Another entry has taken the name since it was looked at.
  if (now.st_dev != host.st_dev || now.st_ino != host.st_ino) return -1;
  const std::string path = "/proc/self/fd/" + std::to_string(entry.get());
  return getxattr(path.c_str(), kAttributeName, text.data(), text.size());
}

// Read by the directory, the text cannot come from outside it, even where a directory on the way
// to it has meanwhile been swapped for a symbolic link.
ssize_t read_attribute(int directory, const std::string& name, const struct stat& host,
                       AttributeText& text) {
  if (kernel_reads_at.load(std::memory_order_relaxed)) {
    AttributeArguments arguments{u64(reinterpret_cast<std::uintptr_t>(text.data())),
                                 u32(text.size()), 0};
    const long length = syscall(kGetAttributeAt, directory, name.c_str(), AT_SYMLINK_NOFOLLOW,
                                kAttributeName, &arguments, sizeof arguments);
    if (length >= 0 || (errno != ENOSYS && errno != EPERM)) return length;
    // An older kernel has no such call. A sandbox may refuse one that it does not know, or only
    // for some entries, so that refusal holds for this entry alone.
    if (errno == ENOSYS) kernel_reads_at.store(false, std::memory_order_relaxed);
  }
  return read_by_descriptor(directory, name, host, text);
}

}  // namespace

Status status_of(int descriptor, const struct stat& host) {
  AttributeText text;
  return make_status(host, text, fgetxattr(descriptor, kAttributeName, text.data(), text.size()));
}

Status status_of(int directory, const std::string& name, const struct stat& host) {
  AttributeText text;
  return make_status(host, text, read_attribute(directory, name, host, text));
}

Error store_attributes(int descriptor, u8 attributes) {
  struct stat host {};
  if (fstat(descriptor, &host) != 0) return host_error();
  const bool directory = S_ISDIR(host.st_mode);
  // An ordinary user can give an extended attribute only to what he may write.
  if (!(host.st_mode & S_IWUSR) && fchmod(descriptor, host.st_mode | S_IWUSR) != 0) {
    return host_error();
  }

  const unsigned bits = (attributes & kAnyFile) | (directory ? kDirectory : 0);
  char text[] = "0x00";
  const char* end = std::to_chars(text + kHexPrefix.size(), std::end(text), bits, 16).ptr;
  if (fsetxattr(descriptor, kAttributeName, text, end - text, 0) == 0) return Error::none;
  if (errno != ENOTSUP) return host_error();

  if (directory || !(attributes & kReadOnly)) return Error::none;
  constexpr mode_t kWritable = S_IWUSR | S_IWGRP | S_IWOTH;
  return fchmod(descriptor, host.st_mode & ~kWritable) == 0 ? Error::none : host_error();
}

Error store_time(int descriptor, FileTime time) {
  const timespec times[] = {{.tv_nsec = UTIME_OMIT}, {.tv_sec = host_time(time)}};
  return futimens(descriptor, times) == 0 ? Error::none : host_error();
}

Error host_error(Error otherwise) {
  switch (errno) {
    case ENOENT: return Error::file_not_found;
    case ENOTDIR: return Error::path_not_found;
    case EMFILE:
    case ENFILE: return Error::too_many_open_files;
    case EACCES:
    case EPERM: return Error::access_denied;
    case EXDEV: return Error::not_same_device;
    case EROFS: return Error::write_protected;
    default: return otherwise;
  }
}

}  // namespace folder
