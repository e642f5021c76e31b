#include "install/hand_off/handing_agent.h"
#include "requests/steps.h"

namespace {

using namespace test;

class Executing : public HandingAgent {
 public:
  Executing() { program.program.fill(R"(Y:\TOOLS\DEFRAG.EXE)"); }

  std::string execute() {
    return run_step(control::Kind::execute, [&] {
      anchor().kind().parameters.fill(parameters, ' ');
      return requests::QXLACPZI(program, anchor());
    });
  }

  control::ProgramRecord program{};
  std::string parameters;
};

TEST(ExecuteStep, HandsOverTheBatchFileWithAsManyParametersAsFit) {
  Executing agent;
  agent.program.run_batch_file = true;
  agent.parameters = " /a " + std::string(200, 'x');
  ASSERT_EQ(agent.execute(), "exit 1");

  const install::ExtRecord record = agent.record();
  EXPECT_EQ(record.mode, install::ExtMode::execute);
  EXPECT_EQ(record.program.view(), R"(Y:\TOOLS\DEFRAG.BAT)");
  EXPECT_EQ(record.parameters.view(), agent.parameters.substr(0, 108 - 19));
  EXPECT_EQ(agent.read(agent.kRecordFile).substr(388, 8), "Z:Y:" + std::string(4, '\0'));
}

TEST(ExecuteStep, ANameThatDoesNotFitIsNotCutShort) {
  Executing agent;
  agent.program.program.fill(R"(Y:\)" + std::string(121, 'X') + ".COM");
  EXPECT_EQ(agent.execute(), "(8,0)");
  EXPECT_EQ(agent.reported(), "1329, alert 2076/0");
}

TEST(ExecuteStep, WithoutTheVariableNothingIsHandedOver) {
  Executing agent;
  agent.set_variable("EXTERNAL_INSTALL_STATE", {});
  agent.set_variable("NO_EXTERNAL_INSTALL_STATE", "0");
  EXPECT_EQ(agent.execute(), "(20,0)");
  EXPECT_EQ(agent.reported(), "211");
}

TEST(ExecuteStep, EachOutcomeIsAnsweredAndReported) {
  const struct {
    install::ExtOutcome outcome;
    std::string step, reported;
    u16 result;
  } cases[] = {
      {exits(0), "(0,0)", "", 0},
      {exits(53), "(8,0)", "253, alert 2076/0", 53},
      {runner_fails(8, 10, 249), "(8,0)", "1329, alert 2076/0", 0},
      {runner_fails(8, 28, 249), "(8,0)", "1329, alert 2076/0", 0},
      {runner_fails(8, 8, 0), "(8,0)", "287, alert 2123/0", 0},
      {runner_fails(8, 8, 249, 53), "(4,4)", "210, alert 2127/0", 0},
      {runner_fails(8, 24, 260), "(20,0)", "269, alert 2123/0", 0},
      {runner_fails(8, 0, 264), "(8,0)", "264 253, alert 2076/0", 0},
      {runner_fails(20, 0, 263), "(20,0)",
       "263 211, record QXLCCCSP QXLCMEXE QXLCMCSR, record QXLACPZI QXLCCCSP EXECUTE A PROC", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    Executing agent;
    ASSERT_EQ(agent.execute(), "exit 1");
    EXPECT_EQ(agent.record().parameters.view(), "");
    agent.runner_leaves(c.outcome);
    EXPECT_EQ(agent.execute(), c.step);
    EXPECT_EQ(agent.reported(), c.reported);
    EXPECT_EQ(agent.program.result, c.result);
  }
}

}  // namespace
