// Shared main of the benchmarks: runs them all, then prints each declared ratio of two benchmarks' times.
#pragma once

#include <string>

namespace quillet::bench {

// Declares that the report ends with "<name>: <numerator time> / <baseline time> = x.xx (goal <= <goal>)". A
// benchmark run with repetitions is named by its aggregate, as "<name>/repeats:N_median".
void report_ratio(std::string name, std::string numerator, std::string baseline, double goal);

}  // namespace quillet::bench
