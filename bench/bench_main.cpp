#include "bench_main.h"

#include <malloc.h>

#include <cstdio>
#include <map>
#include <vector>

#include <benchmark/benchmark.h>

namespace quillet::bench {
namespace {

struct Ratio {
  std::string name;
  std::string numerator;
  std::string baseline;
  double goal;
};

std::vector<Ratio>& ratios() {
  static std::vector<Ratio> all;
  return all;
}

// Console output as usual, plus the time per iteration of every run by benchmark name; with repetitions, each
// aggregate under its own name ("<name>/repeats:N_median").
class Reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool timed = (run.run_type == Run::RT_Iteration && run.iterations > 0) ||
                         (run.run_type == Run::RT_Aggregate && run.aggregate_unit == benchmark::kTime);
      if (timed) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  const std::map<std::string, double>& times() const { return times_; }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

void report_ratio(std::string name, std::string numerator, std::string baseline, double goal) {
  ratios().push_back(Ratio{std::move(name), std::move(numerator), std::move(baseline), goal});
}

}  // namespace quillet::bench

int main(int argc, char** argv) {
  using namespace quillet::bench;
  // glibc moves its thresholds for mapping and trimming memory as large blocks come and go, so that a run
  // allocating large blocks would be slower or faster depending on which benchmarks ran before it. Fixed
  // thresholds keep freed memory in the heap for the whole run, the same for every benchmark.
  mallopt(M_MMAP_THRESHOLD, 512 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  int status = 0;
  std::printf("\n");
  for (const auto& r : ratios()) {
    auto num = reporter.times().find(r.numerator);
    auto base = reporter.times().find(r.baseline);
    if (num == reporter.times().end() || base == reporter.times().end() || base->second <= 0) continue;
    double ratio = num->second / base->second;
    bool met = ratio <= r.goal;
    std::printf("%-44s %8.2f  (goal <= %.2f) %s\n", r.name.c_str(), ratio, r.goal, met ? "met" : "NOT MET");
    if (!met) status = 2;
  }
  return status;
}
