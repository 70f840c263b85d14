// The benchmark program: Google Benchmark's console report, then a summary of
// every case by plate size with its ratio to Eigen's LDL^T on the same plate
// and the growth of its cost with the node count.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr const char* kReference = "EigenLDLT/linear";

// Seconds per run of each case by node count (the fastest where runs were
// repeated), and per loop or step where the case counts its loops or steps.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  SummaryReporter() : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
      if (run.error_occurred || (run.run_type != Run::RT_Iteration && !fastest)) continue;
      const long long nodes = std::atoll(run.run_name.args.c_str());
      const std::string& name = run.run_name.function_name;
      seconds_[name][nodes] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      for (const char* unit : {"loops", "steps"}) {
        const auto count = run.counters.find(unit);
        if (count == run.counters.end() || !(count->second.value > 0)) continue;
        seconds_[name + " per " + std::string(unit, std::string(unit).size() - 1)][nodes] =
            seconds_[name][nodes] / count->second.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void print_summary() const {
    std::set<long long> sizes;
    for (const auto& [name, by_size] : seconds_) {
      for (const auto& [nodes, s] : by_size) sizes.insert(nodes);
    }
    if (sizes.empty()) return;
    std::printf("\nSummary: milliseconds per run, and the ratio to %s on the same plate\n", kReference);
    std::printf("%-28s", "nodes");
    for (const long long nodes : sizes) std::printf(" %12lld %7s", nodes, "ratio");
    std::printf("   growth k\n");
    for (const auto& [name, by_size] : seconds_) {
      std::printf("%-28s", name.c_str());
      for (const long long nodes : sizes) {
        const double s = lookup(name, nodes);
        const double reference = lookup(kReference, nodes);
        print_or_dash(s > 0.0, " %12.3f", 1e3 * s, 12);
        print_or_dash(s > 0.0 && reference > 0.0, " %7.2f", s / (reference > 0.0 ? reference : 1.0), 7);
      }
      std::printf("  ");
      const std::pair<const long long, double>* previous = nullptr;
      for (const auto& entry : by_size) {
        if (previous != nullptr && previous->second > 0.0 && entry.second > 0.0) {
          std::printf(" %.2f", std::log(entry.second / previous->second) /
                                   std::log(static_cast<double>(entry.first) / static_cast<double>(previous->first)));
        }
        previous = &entry;
      }
      std::printf("\n");
    }
    std::printf("growth k: the cost grows as N^k from one plate size to the next\n");
  }

 private:
  double lookup(const std::string& name, long long nodes) const {
    const auto f = seconds_.find(name);
    if (f == seconds_.end()) return 0.0;
    const auto s = f->second.find(nodes);
    return s == f->second.end() ? 0.0 : s->second;
  }
  static void print_or_dash(bool known, const char* format, double value, int width) {
    if (known) {
      std::printf(format, value);
    } else {
      std::printf(" %*s", width, "-");
    }
  }
  std::map<std::string, std::map<long long, double>> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_summary();
  benchmark::Shutdown();
  return 0;
}
