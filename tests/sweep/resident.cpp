/*
 * Stands between the system's programs and DOS and NETBIOS, and makes one chosen call go wrong.
 * The launcher calls what become() gives it, which hooks both vectors and then runs the program's
 * main. The handlers put a call that matters into words, hand it to strikes(), and either bring
 * the fault about or pass the call to the earlier handler. The countdown, the victim and the
 * full-disk flag lie in shared memory, so they outlast a program's process.
 */
#include "sweep/resident.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

#include "redirector/wire.h"

// Each is that program's own program_main, compiled under another name.
int insagent_main();
int exeagent_main();
int remagent_main();
int extrun_main();

namespace sweep {
namespace {

namespace fs = std::filesystem;
namespace vectors = machine::vectors;
using machine::Function;
using machine::OpenFile;
using machine::Registers;
using machine::netbios::Command;
using machine::netbios::Ncb;

const std::map<std::string, int (*)()> kPrograms{{"INSAGENT", insagent_main},
                                                 {"EXEAGENT", exeagent_main},
                                                 {"REMAGENT", remagent_main},
                                                 {"EXTRUN", extrun_main}};

// What DOS tells of a handle.
struct Opened {
  explicit Opened(u16 handle) {
    constexpr u8 kWholeDeviceInfo = 0x0A;
    Registers r{.ax = machine::function(Function::ioctl, kWholeDeviceInfo), .bx = handle};
    // A handle that DOS refuses counts as a device, so a write to it is no disk change and no
    // point.
    info = failed(machine::call_dos(r)) ? OpenFile::kDevice : r.dx;
  }
  bool is_file() const { return !(info & OpenFile::kDevice); }
  bool is_remote() const { return info & OpenFile::kRemote; }
  // The handle's drive bits count from 0, but free_space wants 1 for A:, so a file on C: gives 2 +
  // 1 = 3.
  u16 drive() const { return (info & OpenFile::kDriveMask) + 1; }

  u16 info;
};

// The call in words. Empty for one that changes no disk.
std::string disk_change(const Registers& r) {
  const auto path = [](machine::FarPtr name) { return std::string(machine::text_at(name, 128)); };
  switch (Function{r.ah()}) {
    case Function::make_directory: return "making " + path(r.ds_dx());
    case Function::remove_directory:
    case Function::remove: return "removing " + path(r.ds_dx());
    case Function::create:
    case Function::create_new:
    case Function::create_temporary: return "creating " + path(r.ds_dx());
    case Function::extended_open: return "opening " + path(r.ds_si());
    case Function::rename: return "renaming " + path(r.ds_dx());
    case Function::attributes: return r.al() == 0 ? "" : "marking " + path(r.ds_dx());
    case Function::file_time: return r.al() == 0 ? "" : "dating a file";
    case Function::write:
      return Opened(r.bx).is_file() ? "writing " + std::to_string(r.cx) + " bytes" : "";
    default: return "";
  }
}

std::string message_in(const Ncb& send) {
  const auto type = machine::at<redirector::wire::Header>(send.buffer).type;
  return "sending a message of type " + std::to_string(u16(redirector::wire::Type{type})) +
         " with " + std::to_string(send.second.length) + " bytes";
}

// Ends the TCP connection under the session. The server has carried out what it was sent, and has
// seen the end, when this returns; its answer is thrown away.
void cut_the_cable() {
  constexpr int kDescriptors = 256;
  for (int socket = STDERR_FILENO + 1; socket < kDescriptors; ++socket) {
    sockaddr peer{};
    socklen_t size = sizeof peer;
    if (getpeername(socket, &peer, &size) != 0 || peer.sa_family != AF_INET) continue;
    // Closing only the sending half lets the server read all that was sent before it meets the
    // end.
    shutdown(socket, SHUT_WR);
    pollfd readable{socket, POLLIN};
    char answer[4096];
    while (poll(&readable, 1, -1) > 0 && read(socket, answer, sizeof answer) > 0) {
    }
  }
}

// Fills the disk on which `ballast` lies, but for `room` bytes.
void fill_disk(const fs::path& ballast, u16 drive, u64 room) {
  // An older ballast is emptied first, so that its size does not enter the sum. With 1,500,000
  // bytes of files and 500 of room, the ballast becomes 4,000,000 - 1,500,500 = 2,499,500 bytes
  // long.
  test::write_file(ballast, "");
  u64 used = room;
  for (const auto& entry : fs::recursive_directory_iterator(ballast.parent_path())) {
    if (entry.is_regular_file()) used += entry.file_size();
  }
  fs::resize_file(ballast, kDiskSize - used);
  // A disk notices what others have put on it when it is asked for its free space.
  Registers r{.ax = machine::function(Function::free_space), .dx = drive};
  machine::interrupt(vectors::kDos, r);
}

}  // namespace

// The mapping has to exist before a program's process is started, since that process gets it by
// inheritance.
Resident::Resident(const test::Site& site, Fault fault, int point)
    : fault_(fault),
      ballast_((fault == Fault::full_server ? site.requests() : site.host_path(R"(C:\)")) /
               ".ballast"),
      shared_(new (mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                        -1, 0)) Shared{point}) {}

Resident::~Resident() { munmap(shared_, sizeof(Shared)); }

void Resident::make_room() {
  // If the flag stayed, the next write would fill the disk again. A ballast that was never made is
  // no error to remove().
  shared_->keeps_disk_full = false;
  fs::remove(ballast_);
}

launcher::Become Resident::become() {
  return [this](const std::string& dos_path) {
    const int nowhere = open("/dev/null", O_RDWR);
    dup2(nowhere, STDIN_FILENO);
    dup2(nowhere, STDOUT_FILENO);
    program_ = fs::path(dos_path.substr(dos_path.rfind('\\') + 1)).stem();
    pc::be_program([this](pc::Pc& pc) {
      // The slots have to be read before install() replaces them; afterwards dos_ and netbios_
      // would lead back into these handlers without end.
      dos_ = machine::vector_slot(vectors::kDos);
      netbios_ = machine::vector_slot(vectors::kNetbios);
      pc.board().install(vectors::kDos, [this](Registers& r) { on_dos(r); });
      pc.board().install(vectors::kNetbios, [this](Registers& r) { on_netbios(r); });
      return kPrograms.at(program_)();
    });
  };
}

bool Resident::strikes(Fault fault, const std::string& call) {
  // Only the chosen fault's calls move the count. From 3 it goes 2, 1, 0, and the third call
  // strikes; below 0 it does not strike again, and a start at 0 goes straight to -1.
  if (fault != fault_ || --shared_->points_to_go != 0) return false;
  shared_->victim.fill(program_ + ' ' + call);
  return true;
}

void Resident::on_dos(Registers& registers) {
  const std::string change = disk_change(registers);
  // The kill comes before the call is passed on, so the change is missing from the disk. The
  // victim is already noted in shared memory by then.
  if (!change.empty() && strikes(Fault::power_cut, change)) std::raise(SIGKILL);
  if (!change.empty() && Function{registers.ah()} == Function::write) return on_write(registers);
  machine::call(dos_, registers);
}

void Resident::on_write(Registers& registers) {
  const Opened file(registers.bx);
  const Fault full = file.is_remote() ? Fault::full_server : Fault::full_workstation;
  const std::string call = disk_change(registers);
  const u16 count = registers.cx;
  if (full != fault_ || count == 0) return machine::call(dos_, registers);

  // Takes back whatever the programs have freed since the last write, also when a later program of
  // the run is writing.
  if (shared_->keeps_disk_full) fill_disk(ballast_, file.drive(), 0);
  // A write that gets here uses up three points, so point 5 is the second way for the second
  // write. In this first way DOS is merely asked for half: of 1001 bytes it writes 500.
  if (strikes(full, call + ", once")) registers.cx = count / 2;
  if (strikes(full, call + ", on a disk filled up")) fill_disk(ballast_, file.drive(), count / 2);
  if (strikes(full, call + ", on a disk kept full")) {
    fill_disk(ballast_, file.drive(), count / 2);
    shared_->keeps_disk_full = true;
  }

  // Half of a single byte is 0, which is answered here as a call that succeeded and wrote nothing.
  if (registers.cx == 0) {
    // To DOS, a write of nothing would mean to cut the file off here.
    registers.ax = 0;
    registers.set_carry(false);
  } else {
    machine::call(dos_, registers);
  }
  // The caller finds its own count in CX again, as DOS would have left it.
  registers.cx = count;
}

void Resident::on_netbios(Registers& registers) {
  Ncb& ncb = machine::at<Ncb>(registers.es_bx());
  const auto lost = [&](const std::string& call) { return strikes(Fault::lost_connection, call); };

  if (ncb.command == Command::send || ncb.command == Command::chain_send) {
    const std::string call = message_in(ncb);
    if (strikes(Fault::power_cut, call)) std::raise(SIGKILL);
    if (lost(call)) cut_the_cable();
    machine::call(netbios_, registers);
    if (lost(call + ", which arrives")) cut_the_cable();
  } else if (ncb.command == Command::receive && lost("receiving a greeting or data")) {
    // The adapter may hold the message already, so it has to be kept from delivering it.
    cut_the_cable();
    // NETBIOS tells the result both in the block and in AL, so both have to show the lost session.
    ncb.return_code = ncb.completion_code = machine::netbios::Code::session_lost;
    registers.set_al(u8(ncb.return_code));
  } else {
    if (ncb.command == Command::call && lost("calling")) ncb.remote_name.fill("NOBODY");
    machine::call(netbios_, registers);
  }
}

}  // namespace sweep
