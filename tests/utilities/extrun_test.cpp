// The runner with a real server. Mostly a hook on function 4Bh plays the program that it starts.
#include "utilities/extrun/extrun.h"

#include "install/hand_off/environment.h"
#include "install/hand_off/record.h"
#include "platform/runtime/directory.h"
#include "redirector/state.h"
#include "support/dos_programs.h"
#include "support/program_test.h"
#include "support/served.h"

namespace {

using install::ExtMode;
using machine::Error;
using machine::Function;
using machine::Registers;

const std::string kRecordPath = R"(C:\SKVR\BIN\QXLEXTP)";

class Runner : public test::ProgramTest {
 protected:
  Runner() {
    ws.environment[1] = R"(PATH=C:\NONE;;D:\)" + test::kHyou + R"(;D:\INST\)";
    start();
    ws.write(R"(D:\INST\SETUP.BAT)", "");
    record.program.fill(R"(D:\TOOLS\RUN.Exe)");
    record.request_drive.fill("Z:");
    record.file_server_drive.fill("Y:");
    record.image_a_drive.fill("X:");
    record.image_b_drive.fill("W:");
    record.server.fill("SERVER1");
    record.requester.fill("WS01");
  }

  // Runs the runner on `record`, and reads that back.
  int run() {
    ws.write(kRecordPath, machine::as_text(machine::bytes_of(record)));
    const test::Hook exec(ws, machine::vectors::kDos,
                          [&](Registers& r) { return program && play(r); });
    const int code = ws.run(utilities::extrun).exit_code;
    ws.read(kRecordPath).copy(reinterpret_cast<char*>(&record), sizeof record);
    return code;
  }

  bool play(Registers& r) {
    if (r.ah() == u8(Function::exit_code)) return r.ax = 3, true;
    if (r.ax != function(Function::execute)) return false;
    const auto& block = machine::at<machine::ExecBlock>(r.es_bx());
    EXPECT_EQ(block.environment, install::FindMasterEnv().segment);
    const std::size_t length = machine::at<u8>(block.tail);
    started = std::string(machine::text_at(r.ds_dx(), 128)) + '|';
    started += machine::text_at(block.tail + 1, length + 1);
    program();
    return !failed(start_error) || refuse(r, start_error);
  }

  static void report(u16 value) {
    Registers r{.ax = 0xCFFF, .bx = value};
    machine::interrupt(machine::vectors::kMultiplex, r);
  }
  static bool announced() {
    return install::GetVarEnv(install::FindMasterEnv(), install::kExternalState) == "5";
  }
  // Class, reason and message.
  std::tuple<int, int, int> failure() const {
    const install::ExtOutcome& outcome = record.outcome;
    return {outcome.failure_class, outcome.failure_reason, int(platform::Message{outcome.message})};
  }

  test::Served served{ws};
  install::ExtRecord record{};
  std::function<void()> program = [] {};
  Error start_error = Error::none;
  std::string started;
};

TEST_F(Runner, RunsTheProgramOfAnExecuteRequest) {
  record.mode = ExtMode::execute;
  record.parameters.fill("/Q NEXT.BAT");
  program = [] {
    EXPECT_EQ(platform::current_directory('Y').error(), Error::none);
    EXPECT_EQ(platform::current_directory('X').error(), Error::invalid_drive);
    report(7);
  };
  EXPECT_EQ(run(), 212);
  EXPECT_EQ(started, "D:\\TOOLS\\RUN.Exe| /Q NEXT.BAT\r");
  EXPECT_EQ(std::tie(record.outcome.reported, record.outcome.code), std::tuple('N', 3));
  EXPECT_EQ(failure(), std::tuple(0, 0, 0));
  EXPECT_TRUE(announced());
}

TEST_F(Runner, RunsABatchFileFromThePathInAnImageDirectoryAndHearsItsReport) {
  test::write_file(served.path("IMAGEB") / "APP" / "DISK.ID", "one");
  record.program.fill("setup.Bat");
  record.parameters.fill("A.BAT B");
  record.work_dir.fill(R"(w:\app\)");
  program = [] {
    EXPECT_TRUE(platform::exists("DISK.ID"));
    for (const u16 value : {1, 7, 0xFD02}) report(value);
  };
  const machine::FarPtr multiplex = machine::vector_slot(machine::vectors::kMultiplex);

  EXPECT_EQ(run(), 0);
  EXPECT_EQ(started, "C:\\COMMAND.COM| /C D:\\INST\\setup.Bat  A.BAT B\r");
  EXPECT_EQ(record.program.view(), R"(D:\INST\setup.Bat)");
  EXPECT_EQ(record.outcome.reported, 'Y');
  EXPECT_EQ(record.outcome.reported_value, 7);
  EXPECT_EQ(platform::current_directory().value_or(""), R"(C:\)");
  EXPECT_EQ(machine::vector_slot(machine::vectors::kMultiplex), multiplex);
  EXPECT_EQ(ws.pc().console().written(), "\r\n ");
}

TEST_F(Runner, RunsRealProgramsFromTheServer) {
  program = nullptr;
  served.write("IMAGEA/REPORT.COM", test::dos_program("REPORT.COM"));
  served.write("IMAGEA/EXITWITH.COM", test::dos_program("EXITWITH.COM"));
  served.write("IMAGEA/SETUP.BAT", "REPORT %1\r\nEXITWITH 9\r\n");
  record.program.fill(R"(X:\SETUP.BAT)");
  record.parameters.fill("300");
  record.work_dir.fill(R"(X:\)");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(record.outcome.reported_value, 300);
  EXPECT_EQ(record.outcome.code, 9);
}

TEST_F(Runner, AProgramThatDoesNotStartLeavesTheDosError) {
  start_error = Error::bad_format;
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(record.outcome.code, 11);

  started = "";
  record.program.fill(R"(D:\GONE.BAT)");
  record.work_dir.fill(R"(D:\INST)");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(std::tie(started, record.outcome.code), std::tuple("", 2));
  EXPECT_EQ(platform::current_directory().value_or(""), R"(C:\)");
}

TEST_F(Runner, AbortsBeforeTheProgramAndSaysWhy) {
  using Record = install::ExtRecord;
  struct Case {
    void (*spoil)(Record&);
    std::tuple<int, int, int> failure;
  };
  // clang-format off
  const Case cases[] = {
      {[](Record& r) { r.program.fill("A.B"); },                      {8, 10, 249}},
      {[](Record& r) { r.program.fill(R"(D:\RUN.PIF)"); },            {8, 28, 249}},
      {[](Record& r) { r.program.fill("NOWHERE.COM"); },              {8, 24, 260}},
      {[](Record& r) { r.parameters.fill(std::string(126, 'p')); },   {8, 0, 249}},
      {[](Record& r) { r.work_dir.fill(R"(C:\)", 'W'); },             {8, 0, 249}},
      {[](Record& r) { r.requester.fill("NO GOOD"); },                {20, 0, 241}},
      {[](Record& r) { r.server.fill("OTHER"); },                     {8, 0, 209}},
      {[](Record& r) { r.image_b_drive.fill("Z:"); },                 {8, 0, 264}},
      {[](Record& r) { r.work_dir.fill("INST"); },                    {8, 0, 257}},
      {[](Record& r) { r.work_dir.fill(R"(D:\NONE)"); },              {8, 0, 257}},
      {[](Record& r) { r.work_dir.fill(R"(A:\DIR)"); },               {20, 0, 241}},
  };
  // clang-format on
  const Record sound = record;
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    redirector::state = {};
    start();
    c.spoil(record = sound);
    EXPECT_EQ(run(), 10);
    EXPECT_EQ(failure(), c.failure);
    EXPECT_EQ(started, "");
    EXPECT_TRUE(announced());
  }
}

TEST_F(Runner, FailsWhenItCannotGoBackToItsDirectory) {
  ws.write(R"(C:\HERE\F)", "");
  platform::change_directory("HERE");
  record.work_dir.fill(R"(D:\INST)");
  program = [&] { test::fs::remove_all(ws.host_path(R"(C:\HERE)")); };
  EXPECT_EQ(run(), 10);
  EXPECT_EQ(failure(), std::tuple(20, 0, 241));
}

TEST_F(Runner, AnnouncesNothingWithoutAWholeRecord) {
  EXPECT_EQ(ws.run(utilities::extrun).exit_code, 0);
  EXPECT_FALSE(ws.exists(kRecordPath));
  ws.write(kRecordPath, std::string(425, '\0'));
  EXPECT_EQ(ws.run(utilities::extrun).exit_code, 0);
  EXPECT_EQ(ws.read(kRecordPath), std::string(425, '\0') + char(13));
  EXPECT_FALSE(announced());

  ws.environment = {};
  start();
  EXPECT_EQ(ws.run(utilities::extrun).exit_code, 10);
}

}  // namespace
