// The call layer: files, directories and searches.
//
// Every call answers Error::none or an error number, and writes its out-values only on success
// unless it says otherwise. None prompts or ends the program: a critical error comes back as 19 to
// 31. A call marked "8.3" answers name_not_8_3 to a name that CheckName83 refuses. Names and
// buffers may lie anywhere; a name longer than DOS takes is path_not_found.
#pragma once

#include <string>
#include <string_view>

#include "machine/dos.h"
#include "machine/dos_names.h"
#include "machine/dos_structures.h"
#include "platform/result.h"

namespace platform {

using Handle = u16;
constexpr Handle kStandardInput = 0;
constexpr Handle kStandardOutput = 1;
constexpr Handle kStandardError = 2;

// The one information level of the calls that take one; any other is invalid_level.
constexpr u16 kStandardLevel = 1;

// Added to an open mode: open nothing, and only test that the path's drive has a medium.
constexpr u16 kDriveMode = 0x8000;

enum class OpenOutcome : u16 { none, opened, created, opened_for_writing };
enum class Origin : u8 { start, current, end };

// DOS keeps one time and one size for a file, so they are repeated.
struct FileStatus {
  machine::FileTime created;
  machine::FileTime accessed;
  machine::FileTime written;
  u32 size = 0;
  u32 allocated_size = 0;
  u16 attributes = 0;
};

struct FindRecord : FileStatus {
  std::string name;
};

// The limits of a DOS path. Those of its parts are machine::kStemSize and kExtensionSize.
namespace path_limit {
constexpr std::size_t kDirectories = 64;
constexpr std::size_t kWhole = 79;
}  // namespace path_limit

enum class NameForm { good, bad };
// Good when each part has at most eight bytes and each extension three. The characters themselves
// are not looked at.
NameForm CheckName83(std::string_view path);
// What no name may hold. A path holds separators besides: backslashes, and a colon after its drive.
constexpr std::string_view kForbiddenInNames = R"(;,=+/"[]|<>*?)";
// Whether the path holds one of those, or a colon behind its first backslash.
bool has_forbidden_character(std::string_view path);
// Whether `name` can be the name of a file in a directory: not empty, and without a control
// character, a separator or one of those.
bool is_plain_name(std::string_view name);

// 8.3. `action` is made of machine::open_action values and `mode` of machine::open_mode values;
// `attributes` are those of a new file. A file that exists is never truncated, and is file_exists
// when `action` has nothing to do with one. `outcome` is written on failure too. In kDriveMode
// the answer is none or not_ready.
Error DosOpen(std::string_view path, Handle& handle, OpenOutcome& outcome, u16 attributes,
              u16 action, u16 mode);
Error DosClose(Handle handle);
// A buffer may have any size. Fewer bytes than asked mean the file's end, or a full disk. Writing
// no bytes cuts the file at its pointer.
Error DosRead(Handle handle, machine::Bytes buffer, std::size_t& read);
Error DosWrite(Handle handle, machine::ConstBytes data, std::size_t& written);
Error DosChgFilePtr(Handle handle, i32 distance, Origin origin, u32& position);
// The layer holds no data back, so there is nothing to do.
inline Error DosBufReset(Handle) { return Error::none; }

Error DosDelete(std::string_view path);  // 8.3
Error DosQFileMode(std::string_view path, u16& attributes);
Error DosSetFileMode(std::string_view path, u16 attributes);  // 8.3

// 8.3. Whether DOS made the directory is not reported; make_directory (runtime/directory.h) tells.
Error DosMkDir(std::string_view path);
Error DosChDir(std::string_view path);  // 8.3

// 8.3. The layer has one search: a new one replaces it. A Search (runtime/directory.h) can nest.
// No match at all is file_not_found or no_more_files, the end of the matches no_more_files.
Error DosFindFirst2(std::string_view pattern, u16 attributes, FindRecord& found, u16 level);
inline Error DosFindFirst(std::string_view pattern, u16 attributes, FindRecord& found) {
  return DosFindFirst2(pattern, attributes, found, kStandardLevel);
}
Error DosFindNext(FindRecord& found);
// Runs the search to its end, which is how a server learns that it is over.
Error DosFindClose();

// The DOS services themselves, without a check of the name.
Error DosIntGetFileTime(Handle handle, machine::FileTime& time);
Error DosIntSetFileTime(Handle handle, machine::FileTime time);
Error DosIntGetAttr(std::string_view path, u16& attributes);
Error DosIntSetAttr(std::string_view path, u16 attributes);
Error DosIntFindFirst(std::string_view pattern, u16 attributes, machine::FindData& data);
Error DosIntFindNext(machine::FindData& data);
Result<Handle> dos_open(std::string_view path, u8 mode);
Result<Handle> dos_create(std::string_view path, u16 attributes);      // empties an existing file
Result<Handle> dos_create_new(std::string_view path, u16 attributes);  // or else file_exists
// As dos_create, and closed to everyone else where DOS can do that, which is from version 4 on.
// Only for a file that is opened this way is a server told the time that was set.
Result<Handle> dos_create_exclusive(std::string_view path, u16 attributes);
// The fully qualified name as DOS sees it. The file need not exist.
Result<std::string> canonical_name(std::string_view path);

// Defined for this module, though nothing in the system calls them.
// 8.3. Renames, or between two drives copies and deletes. It replaces nothing.
Error DosMove(std::string_view from, std::string_view to);
// 8.3. Both open the file, so they do not serve for a directory.
Error DosQPathInfo(std::string_view path, FileStatus& status, u16 level = kStandardLevel);
// Sets the time of writing and the attributes.
Error DosSetPathInfo(std::string_view path, const FileStatus& status, u16 level = kStandardLevel);
constexpr u16 kFullNameLevel = 5;  // the full, upper-cased name of a file that exists
constexpr u16 kValidateLevel = 6;  // invalid_name when the path holds a forbidden character
// 8.3. invalid_name for a path that is too long, buffer_too_small when the name and NUL do not fit.
Error DosQPathInfoName(std::string_view path, u16 level, std::span<char> buffer);

}  // namespace platform
