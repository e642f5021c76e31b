#include "pc/dos/kernel.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "pc/dos/device_stream.h"
#include "pc/dos/functions.h"
#include "pc/dos/local_drive.h"
#include "pc/dos/network_drive.h"

namespace pc::dos {
namespace {

using machine::far_ptr;
using machine::Function;
namespace vectors = machine::vectors;

// Room in the master environment for what programs add to it.
constexpr std::size_t kSpareEnvironment = 256;
constexpr std::string_view kInterpreterName = ":\\COMMAND.COM";
constexpr u8 kInterruptReturn = 0xCF;

void fail(Registers& r, u16 code) {
  r.ax = code;
  r.set_carry(true);
}

// The functions of file control blocks answer in AL alone, with FFh for a failure. Error 1 there
// would read as a success, such as a name parsed that holds wildcards.
bool answers_in_al(Function function) {
  constexpr std::pair<Function, Function> kControlBlockFunctions[] = {
      {Function::open_control_block, Function::rename_control_block},
      {Function::random_read, Function::set_random_record},
      {Function::block_read, Function::parse_file_name},
  };
  return std::ranges::any_of(kControlBlockFunctions, [function](const auto& range) {
    return function >= range.first && function <= range.second;
  });
}

// A folder has no sectors, so a medium is one that cannot be read. AH is the controller's status,
// AL the critical error.
void absolute_read(const Kernel& kernel, Registers& r) {
  constexpr u16 kUnknownUnit = 0x0101;
  constexpr u16 kNotReady = 0x8002;
  constexpr u16 kNoAddressMark = 0x0207;
  const auto drive = kernel.config.drives.find(machine::letter_of_drive(r.al()));
  if (drive == kernel.config.drives.end()) return fail(r, kUnknownUnit);
  fail(r, drive->second.kind == DriveConfig::Kind::empty_diskette ? kNotReady : kNoAddressMark);
}

// The end of the chain. That AL stays as it is tells whoever asks that nothing is installed.
void multiplex(Registers& r) {
  if (r.ah() == machine::kRedirectorFunction && r.al() != 0) fail(r, u16(Error::invalid_function));
}

void install_handlers(Kernel& kernel) {
  Board& board = kernel.board;
  board.install(vectors::kEndProgram, [&kernel](Registers&) { end_program(kernel, {}); });
  board.install(vectors::kTerminateAddress, [](Registers&) {});
  // Nobody is there to be asked.
  board.install(vectors::kCriticalError, [](Registers& r) { r.set_al(u8(Verdict::fail)); });
  board.install(vectors::kAbsoluteRead, [&kernel](Registers& r) { absolute_read(kernel, r); });
  board.install(vectors::kDosIdle, [](Registers&) {});
  board.install(vectors::kMultiplex, multiplex);
}

// What stays of the command interpreter: a PSP that holds the master environment and the standard
// handles, and the entry of interrupt 2Eh behind it, by which programs find that PSP.
void start_interpreter(Kernel& kernel, const std::vector<std::string>& environment) {
  const std::string path = kernel.config.boot_drive + std::string(kInterpreterName);
  const Result<u16> strings = make_environment(environment, path, kSpareEnvironment);
  if (!strings) throw std::length_error("the master environment is too large");
  const u16 block = *arena::allocate(machine::paragraphs(sizeof(machine::Psp) + 1), *strings);
  machine::Psp& psp = make_psp(block, *strings, block);
  std::fill(std::begin(psp.handles), std::end(psp.handles), OpenFiles::kUnused);
  kernel.data.current_psp() = kernel.interpreter_psp = block;

  const FarPtr entry = far_ptr(block, sizeof(machine::Psp));
  machine::at<u8>(entry) = kInterruptReturn;
  machine::vector_slot(vectors::kCommandInterpreter) = entry;

  for (const char* name : {"CON", "CON", kErrorConsole, "AUX", "PRN"}) {
    static_cast<void>(open_device(kernel, name, machine::open_mode::kReadWrite));
  }
}

void add_table(Kernel& kernel, FunctionTable table) {
  for (const FunctionRow& row : table) {
    if (row.fallible != nullptr) {
      kernel.add_function(row.number, std::bind_front(row.fallible, std::ref(kernel)));
    } else {
      kernel.add_plain_function(row.number, std::bind_front(row.plain, std::ref(kernel)));
    }
  }
}

}  // namespace

Kernel::Kernel(Board& the_board, const Config& the_config,
               const std::vector<std::string>& master_environment)
    : board(the_board),
      config(the_config),
      charset(folder::Charset::of_country(config.country)),
      data(config),
      files(data) {
  for (const char* name : {"CON", kErrorConsole, "AUX", "PRN", "NUL"}) devices[name] = &nowhere_;
  for (const auto& [letter, drive] : config.drives) {
    const u8 index = machine::drive_of_letter(letter);
    local_drives[index] = std::make_unique<LocalDrive>(*this, index, drive);
  }
  for (u8 index = 0; index < data.drive_count(); ++index) {
    network_drives.push_back(std::make_unique<NetworkDrive>(data, index));
  }
  for (const FunctionTable table : {handle_functions(), name_functions(), ioctl_functions(),
                                    program_functions(), clock_functions(), country_functions()}) {
    add_table(*this, table);
  }
  board.install(vectors::kDos, [this](Registers& registers) { dispatch(registers); });
  install_handlers(*this);
  lay_out_country_tables(*this);
  arena::reset();
  start_interpreter(*this, master_environment);
}

void Kernel::add_function(Function number, std::function<Error(Registers&)> function) {
  add_plain_function(number, [this, function = std::move(function)](Registers& registers) {
    const Error error = function(registers);
    registers.set_carry(false);
    if (failed(error)) fail(registers, u16(last_error = error));
  });
}

void Kernel::add_plain_function(Function number, Board::Routine function) {
  functions_[u8(number)] = std::move(function);
}

void Kernel::dispatch(Registers& registers) {
  const Function number{registers.ah()};
  if (number != Function::time && number != Function::date) clock_readings = 0;
  const Board::Routine& function = functions_[u8(number)];
  if (halted && number == Function::current_psp) registers.bx = ended_psp;
  if (halted || !function) {
    fail(registers, u16(last_error = Error::invalid_function));
    if (answers_in_al(number)) registers.set_al(0xFF);
    return;
  }
  function(registers);
}

}  // namespace pc::dos
