// The table that `make bench` prints. Each row compares two benchmarks of the same run, so that it
// means the same on any machine. A file registers its benchmarks as usual, and then its rows:
//
//   const bench::Rows rows{{"decode text, speed over unzip", "unzip/text", "decode/text",
//                           bench::at_least(2)}};
//
// Every benchmark is repeated, in random order, and its best real time counts; use manual time for
// anything else. --benchmark_filter leaves out the rows that it takes a side from.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace bench {

struct Target {
  bool is_minimum;
  double value;
};
constexpr Target at_least(double value) { return {true, value}; }
constexpr Target at_most(double value) { return {false, value}; }

struct Row {
  std::string what;
  std::string numerator;  // the names of two benchmarks
  std::string denominator;
  Target target;
};

struct Rows {
  Rows(std::initializer_list<Row> rows);
};

// Runs a shell command, and answers the processor time that it took in seconds. Throws when it
// fails.
double processor_time_of(const std::string& command);

}  // namespace bench
