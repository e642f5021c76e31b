// The requests of a conversation that are about files and directories.
#include "server/conversation.h"

namespace server {

using machine::low;
using wire::Type;

Error Conversation::on_directory(const wire::DirectoryRequest& request) {
  const Place place = locate(request.path);
  if (!place.folder) return Error::invalid_drive;
  if (request.header.type == Type::make_directory) return place.folder->make_directory(place.path);
  if (request.header.type == Type::remove_directory) {
    return place.folder->remove_directory(place.path);
  }
  // DOS may leave a backslash at the end of a directory that it wants to change to.
  const Error error = place.folder->check_directory(place.path);
  if (!failed(error) || !place.path.ends_with('\\')) return error;
  return place.folder->check_directory(place.path.substr(0, place.path.size() - 1));
}

Error Conversation::open(const wire::FileRequest& request) {
  const Place place = locate(request.path);
  if (!place.folder) return Error::invalid_drive;
  // Checked before the folder opens anything, because the action may create a file, and that must
  // not happen for a request that is then refused.
  if (files_.full()) return Error::too_many_open_files;
  auto file = place.folder->open(place.path, u8(request.mode), low(request.action),
                                 request.attributes & machine::attribute::kAnyFile);
  // open_failed stands in for file_not_found alone; other errors, such as a missing path, keep
  // their own code.
  if (!file) return file.error() == Error::file_not_found ? Error::open_failed : file.error();
  if (file->outcome() != folder::File::Outcome::created) note_twins(place, request.path.view());
  // Read before the file is moved into files_, after which *file must not be relied on.
  const folder::Status status = file->opened();
  reply<wire::OpenReply>() = {.handle = files_.add(place.drive, place.folder, std::move(*file)),
                              .date = status.time.date,
                              .time = status.time.time,
                              .size = status.size,
                              .attributes = status.attributes};
  return Error::none;
}

// Host files that DOS takes for one name are an operator's mistake, and the workstation cannot
// tell which one it got.
void Conversation::note_twins(const Place& place, std::string_view asked) const {
  if (!log_) return;
  const folder::Result<std::vector<std::string>> twins = place.folder->twins(place.path);
  // The open has succeeded already, so a failed lookup only costs the log line.
  if (!twins || twins->empty()) return;
  const std::string root = place.folder->root().string() + '/';
  std::string others;
  // The first name is the one reported as served, so the others start at 1. With README.txt and
  // readme.txt, the loop adds only readme.txt, and a third name would follow after " and ".
  for (std::size_t i = 1; i < twins->size(); ++i) {
    others.append(i == 1 ? "" : " and ").append(root + (*twins)[i]);
  }
  log_(printable(workstation_ + " was served " + root + twins->front() + " for " +
                 std::string(asked) + ", a name that also stands for " + others));
}

Error Conversation::remove(const wire::FileRequest& request) {
  const Place place = locate(request.path);
  return place.folder ? place.folder->remove(place.path) : Error::invalid_drive;
}

Error Conversation::rename(const wire::RenameRequest& request) {
  const Place from = locate(request.from);
  const Place to = locate(request.to);
  if (!from.folder || !to.folder) return Error::invalid_drive;
  // Folder objects are compared, not drive letters. Between two of them the rename is refused,
  // even if both lie on one host disk.
  return from.folder == to.folder ? from.folder->rename(from.path, to.path)
                                  : Error::not_same_device;
}

Error Conversation::attributes(const wire::AttributesRequest& request) {
  const Place place = locate(request.path);
  if (!place.folder) return Error::invalid_drive;
  // Any value but 0 in set asks for a change, and the reply then carries nothing but the outcome.
  if (request.set != 0) return place.folder->set_attributes(place.path, low(request.attributes));
  const auto status = place.folder->status(place.path);
  if (status) reply<wire::AttributesReply>().attributes = status->attributes;
  return status.error();
}

Error Conversation::find_first(const wire::Message& request) {
  const auto& wanted = request.as<wire::Search>();
  const Place place = locate(wanted.path);
  if (!place.folder) return Error::invalid_drive;
  auto search = place.folder->search(place.path, low(wanted.attributes));
  if (!search) return search.error();
  const auto entry = search->next();
  // The search is kept only once it has found something. Without a first entry no handle is given
  // out, so the workstation has nothing to end.
  if (entry) report_found(request, searches_.add(std::move(*search), place.folder), *entry);
  return entry.error();
}

Error Conversation::find_next(const wire::Message& request) {
  const u16 handle = request.as<wire::Search>().handle;
  const auto entry = searches_.next(handle);
  if (entry) report_found(request, handle, *entry);
  return entry.error();
}

void Conversation::report_found(const wire::Message& request, u16 handle,
                                const folder::Entry& entry) {
  const std::size_t echoed = IfsRequestLength(request);
  // The reply is the request sent back, with the handle and count changed and the entry behind it.
  // It fits, as well_formed limits the length to kMessageSize and reply_ has room for a FoundFile
  // after that.
  std::copy_n(request.bytes.begin(), echoed, reply_.begin());
  reply<wire::Search>().handle = handle;
  reply<wire::Search>().count = 1;
  wire::FoundFile& found = reply<wire::FoundFile>(echoed) = {.date = entry.time.date,
                                                             .time = entry.time.time,
                                                             .size = entry.size,
                                                             .attributes = entry.attributes};
  // This has to follow the assignment above, which would clear the name.
  found.name.fill(entry.name);
  answer_.reply = std::span(reply_).first(echoed + sizeof found);
}

Error Conversation::read(const wire::Transfer& request) {
  folder::File* file = files_.find(request.handle);
  if (!file) return Error::invalid_handle;
  const auto count = file->read(request.position, std::span(data_).first(request.count));
  if (!count) return count.error();
  // The position is where the read ended: 200 bytes read from position 1000 give 1200, even if 512
  // were asked for.
  reply<wire::ReadReply>() = {
      .data_length = u16(*count), .count = u16(*count), .position = u32(request.position + *count)};
  // data_ may still hold bytes of earlier reads, so only the part filled now is handed out.
  answer_.data = std::span(data_).first(*count);
  return Error::none;
}

Error Conversation::write(const wire::Transfer& request, machine::ConstBytes data) {
  folder::File* file = files_.find(request.handle);
  if (!file) return Error::invalid_handle;
  // well_formed has matched the data to the request's count, so the length of the span says how
  // much to write.
  const auto count = file->write(request.position, data);
  if (!count) return count.error();
  reply<wire::Transfer>() = {
      .count = u16(*count), .position = u32(request.position + *count), .size = file->size()};
  return Error::none;
}

Error Conversation::seek(const wire::FileRequest& request) {
  const folder::File* file = files_.find(request.handle);
  if (!file) return Error::invalid_handle;
  // No position is kept here, as each read and write brings its own, so only a seek from the end
  // is served. With 100 bytes and an offset of -10, u32 gives 4294967286, and the sum wraps to 90.
  if (request.origin != wire::FileRequest::kFromEnd) return Error::invalid_function;
  // As under DOS, a position before the start wraps round.
  reply<wire::SeekReply>().position = file->size() + u32(i32{request.offset});
  return Error::none;
}

// The size and attributes in the request are only the workstation's memory of our own answers.
Error Conversation::set_file_time(const wire::FileTimeRequest& request) {
  folder::File* file = files_.find(request.handle);
  return file ? file->set_time({request.date, request.time}) : Error::invalid_handle;
}

}  // namespace server
