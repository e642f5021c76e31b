/*
 * Registers measures and rows, runs them with Google Benchmark and prints the comparison. The
 * constructors of Measures and Rows run while the static objects of the other files are set up, so
 * both lists are full before main starts. During the run the printer keeps the least figure under
 * each benchmark's name; at the end it joins those figures to the rows, and a missed target
 * becomes the exit status.
 */
#include "table.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace bench {
namespace {

// The counter through which a Measure hands its own figure to the printer; without it the printer
// takes the real time.
constexpr const char* kFigure = "figure";

// A local static exists from its first use. A global vector might not be constructed yet when
// another file's Rows adds to it.
std::vector<Row>& table() {
  static std::vector<Row> rows;
  return rows;
}

// The target in words, and whether it is met.
std::pair<std::string, bool> judge(const Row& row, double above, double below) {
  const auto [kind, value] = row.target;
  std::ostringstream number;
  number << value;
  if (kind == Target::least_ratio) return {"at least " + number.str(), above / below >= value};
  if (kind == Target::greatest_ratio) return {"at most " + number.str(), above / below <= value};
  return {"within " + number.str() + ' ' + row.unit.name, above - below <= value};
}

class TablePrinter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  // Some row has missed its target.
  bool missed() const { return missed_; }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Repetitions also yield aggregates such as the standard deviation, which would pass for a
      // very small least figure.
      if (run.run_type != Run::RT_Iteration) continue;
      const auto counter = run.counters.find(kFigure);
      const double figure = counter != run.counters.end()
                                ? counter->second.value
                                : run.real_accumulated_time / double(run.iterations);
      // The first figure makes the entry and later ones can only lower it: 0.9, 0.7 and 0.8 leave
      // 0.7. The function name lacks suffixes such as the iteration count, so it matches the names
      // in the rows.
      double& least = least_.try_emplace(run.run_name.function_name, figure).first->second;
      least = std::min(least, figure);
    }
  }

  void Finalize() override {
    std::printf("%-54s %-20s %6s   %s\n", "", "       measured", "ratio", "target");
    for (const Row& row : table()) {
      if (least_.contains(row.numerator) && least_.contains(row.denominator)) print(row);
    }
  }

 private:
  void print(const Row& row) {
    const double above = least_.at(row.numerator) * row.unit.scale;
    const double below = least_.at(row.denominator) * row.unit.scale;
    const auto [words, is_met] = judge(row, above, below);
    std::printf("%-54s %7.*f / %7.*f %-2s %6.2f   %s%s\n", row.what.c_str(), row.unit.decimals,
                above, row.unit.decimals, below, row.unit.name, above / below, words.c_str(),
                is_met ? "" : "   MISSED");
    missed_ = missed_ || !is_met;
  }

  bool missed_ = false;

  std::map<std::string, double> least_;
};

}  // namespace

double processor_time_of_children() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](timeval time) {
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The user and system time are the 14th and 15th fields, after a name in parentheses that may hold
// blanks.
double processor_time_of(int process) {
  std::ifstream file("/proc/" + std::to_string(process) + "/stat");
  std::string line;
  if (!std::getline(file, line))
    throw std::runtime_error("process " + std::to_string(process) + " has gone");
  // Starts at the third field: the last parenthesis ends the name, whatever the name holds, and a
  // blank follows it.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  // Eleven reads pass over fields 3 to 13, so the next two are 14 and 15. These are in clock
  // ticks: at 100 a second, 250 ticks are 2.5 s.
  for (int i = 3; i < 14; ++i) fields >> field;
  double user = 0;
  double system = 0;
  fields >> user >> system;
  return (user + system) / double(sysconf(_SC_CLK_TCK));
}

Measures::Measures(std::initializer_list<Measure> measures) {
  for (const Measure& measure : measures) {
    // The function pointer is copied, because the initializer list is gone by the time the
    // benchmark runs.
    const auto take = [figure = measure.figure](benchmark::State& state) {
      for ([[maybe_unused]] auto iteration : state) state.counters[kFigure] = figure();
    };
    auto* registered = benchmark::RegisterBenchmark(measure.name, take)->Iterations(1);
    if (measure.repetitions > 0) registered->Repetitions(measure.repetitions);
  }
}

Rows::Rows(std::initializer_list<Row> rows) { table().insert(table().end(), rows); }

double processor_time_of(const std::string& command) {
  // The difference is the command's own time only while no other child is waited for in between.
  const double before = processor_time_of_children();
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
  return processor_time_of_children() - before;
}

}  // namespace bench

int main(int argc, char** argv) {
  std::string defaults[] = {"--benchmark_repetitions=7",
                            "--benchmark_enable_random_interleaving=true"};
  std::vector<char*> arguments(argv, argv + argc);
  // Defaults go in right after the program's name, so an option given by the user comes later and
  // overrides them. The arguments point into these strings, which must outlive them.
  for (std::string& option : defaults) arguments.insert(arguments.begin() + 1, option.data());
  int count = int(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return EXIT_FAILURE;

  bench::TablePrinter printer;
  std::fprintf(stderr,
               "Taking every figure several times, in random order, which takes some minutes; "
               "the table follows.\n");
  try {
    benchmark::RunSpecifiedBenchmarks(&printer);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return EXIT_FAILURE;
  }
  return printer.missed() ? EXIT_FAILURE : EXIT_SUCCESS;
}
