// A server and the workstation WS01, made of the built programs and talking over loopback TCP.
//
//   test::Site site;
//   site.pack("APP.PKG", {{"BIN/APP.EXE", "new"}});
//   const std::string id = site.queue("install", {"APP.PKG", R"(C:\APP)"});
//   EXPECT_EQ(site.run(), 0);
//   EXPECT_EQ(site.read(R"(C:\APP\BIN\APP.EXE)"), "new");
//   EXPECT_FALSE(site.ended(id).header.state.failed);
#pragma once

#include <functional>
#include <map>
#include <optional>

#include "pc/config.h"
#include "server/requests/queue.h"
#include "support/command.h"
#include "support/files.h"

namespace test {

// Relative host paths, and what is known of each.
using Tree = std::map<std::string, std::string>;

// Every file under a folder with its DOS time, attributes and content, and every directory.
Tree snapshot(const fs::path& folder);

class Site {
 public:
  // The server is running, and the workstation's clock does not wait.
  Site();
  // A further workstation of the other's server, which stays the other's to stop and start.
  Site(const Site& other, std::string name);
  // Holds every message that the workstation logged to its text.
  ~Site();

  // Becomes machine.ini at every start of the workstation. Folders are made for its drives.
  pc::Config hardware;

  // --- The server ---
  void start_server(const Words& options = {});
  void stop_server() { server_.reset(); }
  // A server that serves hundreds of runs would otherwise come to wait for a reader.
  void skip_server_output() { server_->skip_output(); }
  pid_t server_process() const { return server_->process(); }
  fs::path server_folder() const { return server_folder_; }
  // The workstation's own part of REQREPLY.
  fs::path requests() const { return server_folder() / "REQREPLY" / name_; }

  // Packs files (path and content) into FILESERV; `settings` are SECTION.KEY=VALUE.
  void pack(const std::string& name, const Tree& files, const Words& settings = {});
  void pack_folder(const std::string& name, const fs::path& source, const Words& settings) const;
  // skvr-server VERB DIR WS01 ARGUMENTS
  Finished ask(const std::string& verb, const Words& arguments = {}) const;
  // The same for a verb that writes a request; answers its id.
  std::string queue(const std::string& verb, const Words& arguments = {}) const;
  // Changes a waiting request, which keeps its place in the queue.
  void edit(const std::string& id, const std::function<void(server::Request&)>& change) const;
  server::Stage stage(const std::string& id) const;
  // The END copy. Throws unless the request has ended.
  server::Request ended(const std::string& id) const;

  // --- The workstation ---
  Finished run();
  Finished exec(const std::string& dos_path, const Words& arguments = {});
  // Its folder, with machine.ini brought up to date.
  fs::path workstation();

  // DOS paths are spelt as on the host: in upper case.
  fs::path host_path(std::string_view dos_path) const;
  void write(std::string_view dos_path, std::string_view content) const;
  std::string read(std::string_view dos_path) const { return read_file(host_path(dos_path)); }
  // The numbers in the local message log.
  std::vector<int> messages() const;
  std::string error_log() const { return read(R"(C:\SKVR\ERROR.DAT)"); }

 private:
  TempFolder folder_;
  std::string name_ = "WS01";
  fs::path server_folder_ = folder_ / "server";
  std::optional<Command> server_;
};

}  // namespace test
