/*
 * Runs the built server and workstation programs as processes and looks at the files that they
 * leave on the host. The constructor starts the server, learns its address from its first line of
 * output and sets up the workstation with it. Requests are made through the server program's
 * verbs, then read or changed straight in its folder. run() and exec() go through workstation(),
 * which writes `hardware` out first. pack() and queue() throw when the program fails, while ask(),
 * run() and exec() leave the status to the test.
 */
#include "support/site.h"

#include <sys/xattr.h>

#include <algorithm>
#include <sstream>

#include "launcher/init.h"
#include "pc/machine_ini.h"
#include "support/agent_workstation.h"

namespace test {
namespace {

Finished finish(Words words, const Words& more) {
  words.insert(words.end(), more.begin(), more.end());
  return Command(words).wait();
}

std::string succeeded(const Finished& finished) {
  // The program's own output becomes the exception's text, so that the test's failure shows it.
  if (finished.status != 0) throw std::runtime_error(finished.output);
  return finished.output;
}

std::string describe(const fs::path& file) {
  using namespace std::chrono;
  // This default stands when the file has no such attribute, as the failed call leaves the buffer
  // alone.
  char attributes[8] = "0x20";
  getxattr(file.c_str(), "user.DOSATTRIB", attributes, sizeof attributes - 1);
  const auto written = floor<seconds>(file_clock::to_sys(fs::last_write_time(file)));
  // DOS keeps times in steps of two seconds, so an odd second is rounded down: 1001 becomes 1000.
  return std::to_string(written.time_since_epoch().count() / 2 * 2) + ' ' + attributes + ' ' +
         read_file(file);
}

}  // namespace

Tree snapshot(const fs::path& folder) {
  Tree tree;
  std::error_code missing;
  // A folder that does not exist gives an empty tree instead of an exception.
  for (const auto& entry : fs::recursive_directory_iterator(folder, missing)) {
    tree[entry.path().lexically_relative(folder)] =
        entry.is_directory() ? "directory" : describe(entry.path());
  }
  return tree;
}

// The server first, so that the workstation is set up with the address that it listens on.
Site::Site() : hardware(launcher::standard_hardware("SERVER1", "")) {
  hardware.instant_clock = true;
  start_server();
  launcher::init(folder_ / "workstation", hardware, name_, "SERVER1");
}

// Shares the server's folder but has a workstation folder of its own. The address is copied with
// `hardware`, so if the other site starts its server again, this one does not learn the new port.
Site::Site(const Site& other, std::string name)
    : hardware(other.hardware), name_(std::move(name)), server_folder_(other.server_folder_) {
  launcher::init(folder_ / "workstation", hardware, name_, "SERVER1");
}

Site::~Site() {
  // Runs before the members are destroyed, while the log is still on disk. Without a log there is
  // nothing to check.
  expect_every_mark_filled(read(R"(C:\SKVR\QXL.MSG)"), read(R"(C:\SKVR\MESSAGE.DAT)"));
}

void Site::start_server(const Words& options) {
  Words words{built("skvr-server"), "serve",      server_folder(), "--name", "SERVER1",
              "--listen",           "127.0.0.1:0"};
  words.insert(words.end(), options.begin(), options.end());
  const std::string line = server_.emplace(words).read_line();
  const std::size_t address = line.find("127.0.0.1:");
  if (address == std::string::npos) throw std::runtime_error("the server said: " + line);
  hardware.servers["SERVER1"] =
      line.substr(address, line.find_first_not_of("0123456789.:", address) - address);
}

void Site::pack(const std::string& name, const Tree& files, const Words& settings) {
  // The folder can go when this returns, because pack_folder() waits for the program to finish.
  const TempFolder source;
  for (const auto& [path, content] : files) write_file(source / path, content);
  pack_folder(name, source.path(), settings);
}

void Site::pack_folder(const std::string& name, const fs::path& source,
                       const Words& settings) const {
  Words options;
  // Every setting needs its own switch: two settings become four words.
  for (const std::string& setting : settings) options.insert(options.end(), {"--set", setting});
  succeeded(
      finish({built("skvr-server"), "pack", source, server_folder() / "FILESERV" / name}, options));
}

Finished Site::ask(const std::string& verb, const Words& arguments) const {
  return finish({built("skvr-server"), verb, server_folder(), name_}, arguments);
}

std::string Site::queue(const std::string& verb, const Words& arguments) const {
  const std::string output = succeeded(ask(verb, arguments));
  // The id is the first word of the output, up to the space.
  return output.substr(0, output.find(' '));
}

void Site::edit(const std::string& id, const std::function<void(server::Request&)>& change) const {
  const fs::path file = requests() / (id + ".CLI");
  // Writing the file gives it a new time, so the old one is noted here and put back at the end.
  const auto written = fs::last_write_time(file);
  server::Request request = server::Request::parse(read_file(file)).value();
  change(request);
  write_file(file, request.bytes());
  fs::last_write_time(file, written);
}

server::Stage Site::stage(const std::string& id) const {
  // The programs change the folder between calls, so the queue is looked up afresh each time.
  return server::Queue(server_folder(), name_).find(id).stage;
}

server::Request Site::ended(const std::string& id) const {
  if (stage(id) != server::Stage::ended) throw std::runtime_error(id + " has not ended");
  return server::Request::parse(read_file(requests() / (id + ".END"))).value();
}

fs::path Site::workstation() {
  fs::path folder = folder_ / "workstation";
  // Drive C gets the folder workstation/C, which is where host_path() looks. A folder that exists
  // already is left as it is.
  for (const auto& drive : hardware.drives)
    fs::create_directory(folder / std::string(1, drive.first));
  write_file(pc::machine_ini(folder), pc::machine_ini_text(hardware));
  return folder;
}

Finished Site::run() { return finish({built("skvr-workstation"), "run", workstation()}, {}); }

Finished Site::exec(const std::string& dos_path, const Words& arguments) {
  return finish({built("skvr-workstation"), "exec", workstation(), dos_path}, arguments);
}

fs::path Site::host_path(std::string_view dos_path) const {
  std::string path(dos_path);
  // Dropping the colon turns the drive into a folder: C:\APP\X.EXE becomes C/APP/X.EXE.
  std::ranges::replace(path.erase(1, 1), '\\', '/');
  return folder_ / "workstation" / path;
}

void Site::write(std::string_view dos_path, std::string_view content) const {
  write_file(host_path(dos_path), content);
}

std::vector<int> Site::messages() const {
  std::vector<int> numbers;
  std::istringstream log(read(R"(C:\SKVR\MESSAGE.DAT)"));
  for (std::string line; std::getline(log, line);) {
    // The number follows the three letters and ends at the first character that is no digit, so
    // "QXL2104 text" gives 2104. Lines that begin otherwise are passed over.
    if (line.starts_with("QXL")) numbers.push_back(std::atoi(&line[3]));
  }
  return numbers;
}

}  // namespace test
