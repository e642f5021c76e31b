#include "table.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>

namespace bench {
namespace {

std::vector<Row>& table() {
  static std::vector<Row> rows;
  return rows;
}

class TablePrinter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      if (run.real_accumulated_time <= 0) {
        std::fprintf(stderr, "%s failed\n", run.benchmark_name().c_str());
        failed_ = true;
        continue;
      }
      const double seconds = run.real_accumulated_time / double(run.iterations);
      double& best = best_.try_emplace(run.run_name.function_name, seconds).first->second;
      best = std::min(best, seconds);
    }
  }

  void Finalize() override {
    std::printf("%-54s %21s %7s   %s\n", "", "milliseconds", "ratio", "target");
    for (const Row& row : table()) {
      if (best_.contains(row.numerator) && best_.contains(row.denominator)) print(row);
    }
  }

  bool failed() const { return failed_; }

 private:
  void print(const Row& row) const {
    const double above = best_.at(row.numerator);
    const double below = best_.at(row.denominator);
    const double ratio = above / below;
    const auto [is_minimum, target] = row.target;
    const bool met = is_minimum ? ratio >= target : ratio <= target;
    std::printf("%-54s %9.1f / %9.1f %7.2f   %-8s %4g%s\n", row.what.c_str(), 1000 * above,
                1000 * below, ratio, is_minimum ? "at least" : "at most", target,
                met ? "" : "   MISSED");
  }

  std::map<std::string, double> best_;  // seconds
  bool failed_ = false;
};

double processor_time_of_children() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](timeval time) {
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

Rows::Rows(std::initializer_list<Row> rows) { table().insert(table().end(), rows); }

double processor_time_of(const std::string& command) {
  const double before = processor_time_of_children();
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
  return processor_time_of_children() - before;
}

}  // namespace bench

int main(int argc, char** argv) {
  std::string defaults[] = {"--benchmark_repetitions=7",
                            "--benchmark_enable_random_interleaving=true"};
  std::vector<char*> arguments(argv, argv + argc);
  for (std::string& option : defaults) arguments.insert(arguments.begin() + 1, option.data());
  int count = int(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return EXIT_FAILURE;

  bench::TablePrinter printer;
  benchmark::RunSpecifiedBenchmarks(&printer);
  return printer.failed() ? EXIT_FAILURE : EXIT_SUCCESS;
}
