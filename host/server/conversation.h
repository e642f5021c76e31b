// The server's side of one workstation's session: it answers requests, and knows of no socket.
//
// Nothing in a request is trusted. Whatever the workstation has attached, opened or begun to
// search is released with the object. One thread at a time may use it.
#pragma once

#include <functional>
#include <optional>

#include "folder/searches.h"
#include "redirector/wire.h"
#include "server/open_files.h"
#include "server/resources.h"

namespace server {

namespace wire = redirector::wire;

// Takes one line of what the server has to tell, without a line end.
using Log = std::function<void(const std::string&)>;

// Good until the next request.
struct Answer {
  machine::ConstBytes reply;
  machine::ConstBytes data;  // of a read; unless empty, it follows as a message of its own
};

class Conversation {
 public:
  // The resources must outlive it.
  Conversation(Resources& resources, std::string workstation, Log log = {});
  Conversation(const Conversation&) = delete;
  Conversation& operator=(const Conversation&) = delete;

  // None for a malformed request, after which the session should end.
  std::optional<Answer> answer(machine::ConstBytes request);

 private:
  // What a path text names.
  struct Place {
    char drive;
    std::shared_ptr<folder::Folder> folder;  // null when the drive is not attached
    std::string_view path;
  };

  Error serve(const wire::Message& request, machine::ConstBytes data);
  Place locate(const wire::PathText& text) const;
  std::shared_ptr<folder::Folder> attached(char drive) const;
  template <class T>
  T& reply(std::size_t offset = 0) {
    static_assert(sizeof(T) <= wire::kMessageSize);
    return *reinterpret_cast<T*>(&reply_[offset]);
  }

  Error attach(const wire::DriveRequest& request);
  Error assign(char drive, std::string_view resource);
  Error detach(const wire::DriveRequest& request);
  Error disk_space(const wire::SpaceRequest& request);

  Error on_directory(const wire::DirectoryRequest& request);
  Error open(const wire::FileRequest& request);
  void note_twins(const Place& place, std::string_view asked) const;
  Error remove(const wire::FileRequest& request);
  Error rename(const wire::RenameRequest& request);
  Error attributes(const wire::AttributesRequest& request);
  Error find_first(const wire::Message& request);
  Error find_next(const wire::Message& request);
  void report_found(const wire::Message& request, u16 handle, const folder::Entry& entry);

  Error read(const wire::Transfer& request);
  Error write(const wire::Transfer& request, machine::ConstBytes data);
  Error seek(const wire::FileRequest& request);
  Error set_file_time(const wire::FileTimeRequest& request);

  Resources& resources_;
  const std::string workstation_;
  const Log log_;

  std::map<char, std::shared_ptr<folder::Folder>> drives_;
  OpenFiles files_;
  folder::Searches searches_;

  std::array<std::byte, wire::kMessageSize + sizeof(wire::FoundFile)> reply_{};
  std::vector<std::byte> data_;
  Answer answer_;
};

// For the log: whatever is not plain ASCII becomes a question mark.
std::string printable(std::string_view text);

}  // namespace server
