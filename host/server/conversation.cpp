// The frame of a conversation, and its drives. The requests about files are in file_requests.cpp.
#include "server/conversation.h"

#include <limits>

#include "folder/clusters.h"
#include "machine/dos_names.h"

namespace server {
namespace {

using wire::Type;

char upper(char letter) { return folder::Charset{}.upper({&letter, 1})[0]; }

// Whether the request is all there, with the end of each of its texts and all of its data.
bool well_formed(const wire::Message& request, std::size_t size) {
  const std::size_t length = IfsRequestLength(request);
  // A view that fills its whole field means that no end was found in it.
  const auto ended = [](const wire::PathText& text) { return text.view().size() < sizeof text; };
  if (size < length || length > wire::kMessageSize) return false;
  if (const wire::PathText* text = closing_text(request); text && !ended(*text)) return false;
  switch (request.as<wire::Header>().type) {
    // The data follows the fixed part, so the size must match exactly: with a count of 100, it is
    // length + 100. Other requests may have bytes to spare, up to a whole message.
    case Type::write: return size == length + request.as<wire::Transfer>().count;
    case Type::rename:
      return ended(request.as<wire::RenameRequest>().from) &&
             ended(request.as<wire::RenameRequest>().to);
    default: return size <= wire::kMessageSize;
  }
}

}  // namespace

std::string printable(std::string_view text) {
  std::string line(text);
  std::ranges::replace_if(
      line, [](u8 byte) { return byte < ' ' || byte > '~'; }, '?');
  return line;
}

// data_ has room for the largest 16-bit count, 65535 bytes, so that read can take its span from it
// without growing it.
Conversation::Conversation(Resources& resources, std::string workstation, Log log)
    : resources_(resources),
      workstation_(std::move(workstation)),
      log_(std::move(log)),
      data_(std::numeric_limits<u16>::max()) {}

std::optional<Answer> Conversation::answer(machine::ConstBytes request) {
  const wire::Message message(request);
  if (!well_formed(message, request.size())) return std::nullopt;
  const machine::ConstBytes data = request.subspan(IfsRequestLength(message));
  // Wiped so that nothing of the last reply goes out in fields that this one leaves unset. The
  // whole message without data is the default answer; read adds data and report_found changes the
  // length.
  reply_ = {};
  answer_ = {.reply = std::span(reply_).first(wire::kMessageSize)};

  // The outcome goes in last, because handlers assign whole reply structures, or copy the request,
  // over the same first bytes.
  reply<wire::Outcome>() = {message.as<wire::Header>().type, serve(message, data)};
  return answer_;
}

Error Conversation::serve(const wire::Message& request, machine::ConstBytes data) {
  const auto& file = request.as<wire::FileRequest>();
  switch (request.as<wire::Header>().type) {
    case Type::attach: return attach(request.as<wire::DriveRequest>());
    case Type::detach: return detach(request.as<wire::DriveRequest>());
    case Type::disk_space: return disk_space(request.as<wire::SpaceRequest>());
    case Type::change_directory:
    case Type::make_directory:
    case Type::remove_directory: return on_directory(request.as<wire::DirectoryRequest>());
    case Type::open: return open(file);
    case Type::remove: return remove(file);
    case Type::rename: return rename(request.as<wire::RenameRequest>());
    case Type::attributes: return attributes(request.as<wire::AttributesRequest>());
    case Type::find_first: return find_first(request);
    case Type::find_next: return find_next(request);
    case Type::end_search: searches_.end(request.as<wire::Search>().handle); return Error::none;
    case Type::read: return read(request.as<wire::Transfer>());
    case Type::write: return write(request.as<wire::Transfer>(), data);
    case Type::seek: return seek(file);
    case Type::set_file_time: return set_file_time(request.as<wire::FileTimeRequest>());
    // What a write has reported is with the host already.
    case Type::commit: return files_.find(file.handle) ? Error::none : Error::invalid_handle;
    case Type::close: return files_.close(file.handle) ? Error::none : Error::invalid_handle;
  }
  // The type comes from the workstation and may hold a value outside the enumeration. Such a
  // request still gets an answer, with this error in it.
  return Error::invalid_function;
}

// The path is a view into the request, so a Place must not outlive it. Text without a drive gives
// a null folder, which callers answer with invalid_drive, just as for a letter that is not
// attached.
Conversation::Place Conversation::locate(const wire::PathText& text) const {
  const std::string_view path = text.view();
  if (path.size() < wire::kDrivePrefix || path[1] != ':') return {};
  return {upper(path[0]), attached(path[0]), path.substr(wire::kDrivePrefix)};
}

std::shared_ptr<folder::Folder> Conversation::attached(char drive) const {
  const auto found = drives_.find(upper(drive));
  return found == drives_.end() ? nullptr : found->second;
}

Error Conversation::attach(const wire::DriveRequest& request) {
  const char drive = upper(request.drive);
  const Error status = assign(drive, request.resource.view());
  const std::string what = printable(std::string(request.resource.view()) + " as " + drive + ':');
  const std::string refusal =
      " was refused " + what + " (error " + std::to_string(u16(status)) + ')';
  // An empty Log is allowed, and calling it would throw.
  if (log_) log_(workstation_ + (failed(status) ? refusal : " attached " + what));
  return status;
}

Error Conversation::assign(char drive, std::string_view resource) {
  if (machine::drive_of_letter(drive) >= machine::kMostDrives) return Error::invalid_drive;
  // A letter in use is refused rather than given a new folder, so the workstation has to detach it
  // first.
  if (attached(drive)) return Error::already_assigned;
  const auto folder = resources_.open(resource, workstation_);
  if (folder) drives_[drive] = *folder;
  return folder.error();
}

Error Conversation::detach(const wire::DriveRequest& request) {
  const char drive = upper(request.drive);
  // The files go first, while drives_ still holds the folder that they came from.
  files_.close_drive(drive);
  return drives_.erase(drive) != 0 ? Error::none : Error::invalid_drive;
}

Error Conversation::disk_space(const wire::SpaceRequest& request) {
  const std::shared_ptr<folder::Folder> folder = attached(request.drive);
  if (!folder) return Error::invalid_drive;
  // The folder counts in its own sectors and the reply in those of the wire, so the cluster
  // figures are right only while both sizes are equal.
  static_assert(folder::kSectorSize == wire::SpaceReply::kSectorSize);
  const auto [sectors, total, free] =
      in_clusters(folder->space(), std::numeric_limits<u32>::max(), wire::SpaceReply::kMostSectors);
  reply<wire::SpaceReply>() = {
      .sectors_per_cluster = sectors, .total_clusters = total, .free_clusters = free};
  return Error::none;
}

}  // namespace server
