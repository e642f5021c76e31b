// One workstation's requests, as they lie in its REQREPLY folder.
//
// Failures are thrown as std::runtime_error, in words that say what to do.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "control/request_file.h"

namespace server {

struct Request {
  control::RequestHeader header{};
  std::optional<control::ProgramRecord> program;  // of an execute request
  std::vector<control::Entry> entries;

  // The file, with the count and the place of the entries filled in.
  std::string bytes() const;
  // Nothing for a file that is cut short or holds too many entries.
  static std::optional<Request> parse(std::string_view bytes);
};

// A request's name as the agent writes it in its logs: the parts of the field, joined by dots.
std::string joined_name(const control::NameParts& parts);

// A folder that `serve` has made, which holds FILESERV and REQREPLY. Throws std::runtime_error for
// any other, and makes nothing.
std::filesystem::path server_folder(const std::string& given);
// Whether server_folder() would take the folder.
bool is_server_folder(const std::filesystem::path& folder);

// By the extension of the request's file: CLI, END or ERR.
enum class Stage { waiting, ended, refused };

struct QueuedRequest {
  std::string id;  // such as CMF00001
  Stage stage;
  std::optional<Request> request;
  // When the file that gives the stage was last written or renamed: for a request that has ended,
  // when the agent ended it, even where it renamed the file and wrote nothing into it.
  std::chrono::system_clock::time_point changed{};
  // What of that file was not read, and why, such as "CMF00003.CLI is no regular file, so it was
  // not read"; empty when all of it was.
  std::string unread;
  // Of a request that waits: the agent has taken it up and not ended it yet, as its checkpoint
  // says.
  bool in_hand = false;
};

class Queue {
 public:
  Queue(const std::filesystem::path& server, const std::string& workstation);

  // In the order of their numbers.
  std::vector<QueuedRequest> list() const;
  // `id` may be the bare number.
  QueuedRequest find(const std::string& id) const;

  // Adds the request that `compose` makes for the next id, and answers that id. The agent sees the
  // whole file or none, and takes it after every request that waits. Nothing is made when `compose`
  // throws. The next id is the one after the highest that a file of the folder bears, or the
  // request that the agent has in hand: an id comes back only when it was the highest, and every
  // file of it is gone.
  std::string add(const std::function<Request(const std::string& id)>& compose) const;

  // Whether the workstation has ever called: its agent makes its checkpoint then.
  bool has_been_reached() const;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace server
