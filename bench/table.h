// The table that `make bench` prints. Each row compares two figures of the same run, so that it
// means the same on any machine. A file registers its benchmarks, and then its rows:
//
//   const bench::Rows rows{{"decode text, speed over unzip", "unzip/text", "decode/text",
//                           bench::at_least(2)}};
//
// Every benchmark is repeated, in random order, and its least figure counts. That is the real time
// of an ordinary one, and whatever a Measure answers. A benchmark whose work went wrong throws,
// which ends the run; a row that misses its target fails it at the end. --benchmark_filter leaves
// out the rows that it takes a side from.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace bench {

// A benchmark that takes its own figure.
struct Measure {
  const char* name;
  double (*figure)();
  int repetitions = 0;  // fewer than the run's, for one that is long or that a repetition would
                        // not make more exact
};
constexpr int kOnce = 1;

struct Measures {
  Measures(std::initializer_list<Measure> measures);
};

// How figures are shown. They are taken in seconds and bytes.
struct Unit {
  const char* name;
  double scale;
  int decimals;
};
constexpr Unit kMilliseconds{"ms", 1000, 1};
constexpr Unit kKilobytes{"KB", 1.0 / 1024, 0};

struct Target {
  enum Kind { least_ratio, greatest_ratio, greatest_excess } kind;
  double value;
};
constexpr Target at_least(double ratio) { return {Target::least_ratio, ratio}; }
constexpr Target at_most(double ratio) { return {Target::greatest_ratio, ratio}; }
// In the row's unit.
constexpr Target within(double excess) { return {Target::greatest_excess, excess}; }

struct Row {
  std::string what;
  std::string numerator;  // the names of two benchmarks
  std::string denominator;
  Target target;
  Unit unit = kMilliseconds;
};

struct Rows {
  Rows(std::initializer_list<Row> rows);
};

// Runs a shell command, and answers the processor time that it took in seconds. Throws when it
// fails.
double processor_time_of(const std::string& command);
// In seconds, of all the children that have been waited for so far, and of a running process.
double processor_time_of_children();
double processor_time_of(int process);

}  // namespace bench
