#include "launcher/run.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <iomanip>

#include "control/exit_code.h"
#include "install/hand_off/environment.h"
#include "launcher/environment.h"
#include "launcher/init.h"
#include "launcher/message_log.h"
#include "pc/machine_ini.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;
using control::ExitCode;
using pc::Farewell;
using platform::Message;

constexpr std::string_view kRunner = "EXTRUN";
constexpr std::string_view kFirstAgent = "INSAGENT";

// What an agent's exit code means, and the program that it asks for.
struct Meaning {
  ExitCode code;
  std::string_view text;
  std::string_view next;  // none: the run is over
};

// clang-format off
constexpr Meaning kMeanings[] = {
    {ExitCode::done,           "nothing is left to do",                   {}},
    {ExitCode::handed_off,     "a program is handed over to the runner",  kRunner},
    {ExitCode::needs_insagent, "an install request is next",              "INSAGENT"},
    {ExitCode::needs_remagent, "a remove request is next",                "REMAGENT"},
    {ExitCode::needs_exeagent, "an execute or restart request is next",   "EXEAGENT"},
    {ExitCode::restart,        "the workstation restarts",                kFirstAgent},
    {ExitCode::incomplete,     "a request has to wait; run again later",  {}},
};
// clang-format on

// Seven entries whose programs each ask for a restart or two stay below this.
constexpr int kMaxStartsForOneRequest = 64;
// A program that restarts the machine itself leaves no outcome, so it is handed over again.
constexpr int kMaxRestartsByAProgram = 3;

bool ends_a_request(Message message) {
  return platform::role_of(message) == platform::Role::ends_request;
}

bool keeps_us_out(Message message) {
  return message == Message::server_not_answering || message == Message::attach_refused ||
         message == Message::netbios_table_full;
}

// The agent stops before it looks for a request: its loader's line, its own path, the break keys
// or the network keep it from working.
constexpr Message kStartFailures[] = {
    Message::no_loader_line,
    Message::bad_loader_line,
    Message::loader_option_missing,
    Message::bad_adapter,
    Message::wrong_program_directory,
    Message::break_keys_failed,
    Message::requester_name_in_use,
    Message::adapter_busy,
    Message::no_netbios,
};

// A request that ends so does not wait: running again takes up the requests behind it.
constexpr Message kRequestFailures[] = {
    Message::install_failed,
    Message::remove_failed,
    Message::execute_failed,
    Message::restart_failed,
};

// The agent posts these as it postpones a request, and as it fails to attach again after that.
constexpr Message kPostponements[] = {
    Message::server_lost,    Message::server_not_answering, Message::server_denied_access,
    Message::attach_refused, Message::netbios_table_full,
};

bool is_one_of(Message message, std::span<const Message> list) {
  return std::ranges::find(list, message) != list.end();
}

pc::Config read_hardware(const fs::path& workstation) {
  pc::Config config = pc::read_machine_ini(workstation);
  check_hardware(config, workstation);
  return config;
}

// Two launchers on one workstation would be two computers on one disk.
class InUse {
 public:
  explicit InUse(const fs::path& workstation)
      : lock_(open(pc::machine_ini(workstation).c_str(), O_RDONLY | O_CLOEXEC)) {
    if (flock(lock_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      close(lock_);
      throw std::runtime_error(workstation.string() + " is running already: wait until it is done");
    }
  }
  InUse(const InUse&) = delete;
  ~InUse() { close(lock_); }

 private:
  int lock_;
};

class Launcher {
 public:
  Launcher(const fs::path& workstation, std::ostream& out, const Become& become)
      : workstation_(workstation),
        config_(read_hardware(workstation)),
        in_use_(workstation),
        out_(out),
        become_(become) {}

  int run() {
    power_on();
    while (!status_) {
      if (++starts_ > kMaxStartsForOneRequest) {
        return give_up(
            "the request makes no progress. It stays at work, as `skvr-server status` shows: mend "
            "what the messages above say, or withdraw it");
      }
      const std::string_view program = next_;
      MessageLog log(config_, base_);
      const Outcome outcome = start(workstation_, program_path(program), become_);
      tell(program, log.news());
      signs_.refused_call = outcome.refused_call;
      const std::string meaning = judge(program, outcome);
      line(program) << "exit " << outcome.exit_code << ": " << meaning << std::endl;
    }
    return *status_;
  }

 private:
  void power_on() {
    const pc::Environment environment = boot_environment(config_);
    pc::save_environment(workstation_, environment);
    base_ = upper(variable(environment, install::kBaseVariable));
    // As a loader would, which runs the agent's batch file or nothing.
    check_agent_is_there(config_, base_);
    next_ = kFirstAgent;
  }

  std::string program_path(std::string_view program) const {
    return base_ + '\\' + std::string(install::kProgramDirectory) + '\\' + std::string(program) +
           ".EXE";
  }

  std::ostream& line(std::string_view program) {
    return out_ << std::left << std::setw(10) << program;
  }

  void tell(std::string_view program, const std::vector<LoggedMessage>& news) {
    signs_ = {};
    for (const LoggedMessage& message : news) {
      line(program) << message.text << '\n';
      if (ends_a_request(message.number)) starts_ = restarts_by_a_program_ = 0;
      signs_.could_not_start |= is_one_of(message.number, kStartFailures);
      signs_.request_failed |= is_one_of(message.number, kRequestFailures);
      signs_.kept_out |= keeps_us_out(message.number);
      signs_.refused |= message.number == Message::attach_refused;
      signs_.logged = true;
      // It follows the failure that stopped the agent: once the line to the server is cut, every
      // later use of the network fails too.
      signs_.network_failed = message.number == Message::requester_failed;
      if (!signs_.network_failed) signs_.last = message.number;
    }
  }

  int give_up(std::string_view why) {
    out_ << "Stopping: " << why << '.' << std::endl;
    return int(ExitCode::incomplete);
  }

  std::string end(int status, std::string why) {
    status_ = status;
    return why;
  }

  // Chooses what comes next, and answers what the program's end means.
  std::string judge(std::string_view program, Outcome outcome) {
    if (outcome.crashed()) return end(kCrashed, "the program crashed");
    if (outcome.farewell == Farewell::break_key) {
      return end(int(ExitCode::handed_off), "a break key was pressed; run again to go on");
    }
    if (outcome.farewell == Farewell::restart) {
      power_on();
      if (++restarts_by_a_program_ < kMaxRestartsByAProgram) return "the workstation was restarted";
      return end(int(ExitCode::incomplete),
                 "the program restarts the workstation every time: its request stays at work, as "
                 "`skvr-server status` shows; mend the program, or withdraw the request");
    }
    return program == kRunner ? judge_runner() : judge_agent(program, ExitCode(outcome.exit_code));
  }

  // The runner's exit code says less than the variable by which it answers the agent.
  std::string judge_runner() {
    next_ = handing_over_;
    const auto environment = pc::saved_environment(workstation_).value_or(pc::Environment{});
    if (variable(environment, install::kExternalState) != install::kNothingRun) {
      return "the outcome is recorded";
    }
    return end(int(ExitCode::incomplete),
               "the runner found no hand-off under " + base_ +
                   ": the request stays at work, as `skvr-server status` shows, and the next run "
                   "hands its program over again");
  }

  std::string judge_agent(std::string_view agent, ExitCode code) {
    for (const Meaning& meaning : kMeanings) {
      if (meaning.code != code) continue;
      if (code == ExitCode::restart) power_on();
      if (code == ExitCode::handed_off) handing_over_ = agent;
      next_ = meaning.next;
      if (next_.empty()) status_ = int(code);
      return next_.empty() ? last_word(code, meaning.text) : std::string(meaning.text);
    }
    return end(kCrashed, "no agent should end like that");
  }

  // The run is over. What to do about work that is left depends on what the agent logged: the
  // launcher sees nothing of the server, so the words must hold whatever lies there.
  std::string last_word(ExitCode code, std::string_view meaning) const {
    if (code != ExitCode::incomplete) {
      return signs_.kept_out ? signs_.refused ? refused(false) : unreachable(false)
                             : std::string(meaning);
    }
    if (signs_.could_not_start) {
      return "the agent could not start: mend what the messages above say, and run again";
    }
    if (signs_.last && is_one_of(*signs_.last, kPostponements)) {
      if (*signs_.last == Message::attach_refused) return refused(true);
      if (keeps_us_out(*signs_.last) || signs_.network_failed) return unreachable(true);
      return std::string(meaning);
    }
    // A request that ends so has its verdict in its END file. The incomplete run is that of an
    // install that failed, or of a request that waited for the server a while.
    if (signs_.last && ends_a_request(*signs_.last)) {
      return signs_.request_failed
                 ? "a request failed: `skvr-server status` says why, and the requests behind it "
                   "that wait are taken up by the next run"
                 : "the requests that it took up have ended, as `skvr-server status` shows, and "
                   "the next run takes up those that wait";
    }
    // Termination gives the request in hand its ERR name, if there is one; a failure before the
    // agent takes one up, or that keeps the request's name, leaves them all waiting.
    return std::string(
               "the agent stopped at a failure: a request that it gave up, if any, is ERR in "
               "`skvr-server status`, and the others wait for the next run") +
           (signs_.logged ? "; see the messages above" : "");
  }

  // The server answered, but would not attach a directory for this workstation.
  static std::string refused(bool a_request_waits) {
    return std::string("a server directory could not be attached") +
           (a_request_waits ? ", so a request waits" : "") + "; see the messages above";
  }

  std::string unreachable(bool a_request_waits) const {
    if (signs_.refused_call) return refused_name(*signs_.refused_call, a_request_waits);
    std::string text = std::string("the server could not be reached") +
                       (a_request_waits ? ", so a request waits" : "") +
                       "; is it running? machine.ini has";
    for (const auto& [name, address] : config_.servers)
      text.append(" ").append(name).append(" at ").append(address);
    return config_.servers.empty() ? text + " no address for it" : text;
  }

  // The server answered the call, and would not take it under the names that it was given.
  std::string refused_name(const pc::RefusedCall& call, bool a_request_waits) const {
    const std::string called = network::plain_name(call.called);
    const std::string calling = network::plain_name(call.calling);
    std::string text = "the server";
    for (const auto& [name, address] : config_.servers) {
      if (upper(name) == called) text += " at " + address;
    }
    text += " refused ";
    switch (call.why) {
      case network::Refusal::called_name_not_present:
        text += "the name " + called;
        text += ": it serves under another, which machine.ini and /S= in AUTOEXEC.BAT must give";
        break;
      case network::Refusal::not_listening_for_caller:
        text += "the call of " + calling;
        text +=
            ": a workstation of that name is in session with it. No two workstations may "
            "share a name: give this one its own, or run it once the other is done";
        break;
      default: text += "the call of " + calling + " for " + called + ": its log says why";
    }
    return text + (a_request_waits ? "; a request waits" : "");
  }

  const fs::path workstation_;
  const pc::Config config_;
  const InUse in_use_;
  std::ostream& out_;
  const Become& become_;

  std::string base_;
  std::string_view next_;
  std::string_view handing_over_;  // the agent that waits for the runner
  // What the messages of the last program's start showed.
  struct {
    bool could_not_start = false;
    bool request_failed = false;
    bool kept_out = false;
    bool refused = false;  // kept out by a server that answered
    bool logged = false;
    // The last message is not the failure that stopped the agent, but one that came of it.
    bool network_failed = false;
    std::optional<Message> last;  // other than that
    std::optional<pc::RefusedCall> refused_call;
  } signs_;
  int starts_ = 0;
  int restarts_by_a_program_ = 0;
  std::optional<int> status_;
};

// DOS loads whatever file it is given, and would run a text as code.
void check_is_a_program(const std::string& dos_path) {
  constexpr std::string_view kExtensions[] = {".COM", ".EXE", ".BAT"};
  const std::string name = upper(dos_path.substr(dos_path.find_last_of("\\:") + 1));
  const std::size_t length = kExtensions[0].size();
  const std::string extension = name.size() > length ? name.substr(name.size() - length) : "";
  if (std::ranges::count(kExtensions, extension) == 0) {
    throw std::runtime_error("'" + dos_path + "' is no program: name a .COM, .EXE or .BAT");
  }
}

}  // namespace

int run(const fs::path& workstation, std::ostream& out, const Become& become) {
  return Launcher(workstation, out, become).run();
}

int exec(const fs::path& workstation, const std::string& dos_path,
         const std::vector<std::string>& arguments, std::ostream& out) {
  check_is_a_program(dos_path);
  const bool is_the_agents = is_system_program(dos_path);
  const pc::Config config =
      is_the_agents ? read_hardware(workstation) : pc::read_machine_ini(workstation);
  const InUse in_use(workstation);
  if (!pc::saved_environment(workstation))
    pc::save_environment(workstation, boot_environment(config));

  Become become = become_system_program;
  if (!is_the_agents) {
    std::string tail;
    for (const std::string& argument : arguments) tail += ' ' + argument;
    become = [tail](const std::string& path) { become_dos_program(path, tail); };
  } else if (dos_path.find(":\\") != 1) {
    throw std::runtime_error(dos_path +
                             " finds its files from its own path: give it in full, "
                             "in quotes, such as 'C:\\SKVR\\BIN\\INSAGENT.EXE'");
  }

  const Outcome outcome = start(workstation, dos_path, become);
  if (outcome.farewell == Farewell::restart) out << "The workstation was restarted.\n";
  if (outcome.crashed()) out << dos_path << " crashed (status " << outcome.exit_code << ").\n";
  return outcome.crashed() ? kCrashed : outcome.exit_code;
}

}  // namespace launcher
