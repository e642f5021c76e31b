// How what DOS knows of a file is kept on the host, and what the host's failures are called in DOS.
//
// Attributes are the text of the extended attribute user.DOSATTRIB, such as "0x21". A file without
// it has the archive bit, and one that its owner may not write is read-only in any case. Times are
// local ones.
#pragma once

#include <sys/stat.h>

#include <string>

#include "folder/file.h"

namespace folder {

// The system call that reads an extended attribute of an entry of an open directory, from Linux
// 6.13 on; the number is the same on every architecture. Where the kernel lacks it, or a sandbox
// refuses it, the entry is opened itself.
constexpr long kGetAttributeAt = 464;

Status status_of(int descriptor, const struct stat& host);
// Of the entry `name` of the directory open as `directory`, which `host` describes. What a link
// that has since taken the entry's place leads to is never read.
Status status_of(int directory, const std::string& name, const struct stat& host);

// Where there are no extended attributes, only a file's read-only bit is kept.
Error store_attributes(int descriptor, u8 attributes);
Error store_time(int descriptor, machine::FileTime time);

// For the system call that has just failed.
Error host_error(Error otherwise = Error::access_denied);

}  // namespace folder
