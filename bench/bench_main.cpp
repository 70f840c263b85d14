// The benchmark program: Google Benchmark's console report, then a summary of
// every case by plate size with its ratio to Eigen's LDL^T on the same plate
// and the growth of its cost with the node count, and the peak memory of the
// cases that measure it.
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
      const auto peak = run.counters.find("peak_MB");
      if (peak != run.counters.end()) peak_mb_[name][nodes] = peak->second.value;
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
    print_table(seconds_, sizes, 1e3, " %12.3f");
    std::printf("growth k: the cost grows as N^k from one plate size to the next\n");
    if (peak_mb_.empty()) return;
    std::printf("\nPeak resident memory added by the case, MB, and the ratio to %s\n", kReference);
    print_table(peak_mb_, sizes, 1.0, " %12.1f");
  }

 private:
  using BySize = std::map<long long, double>;
  static double lookup(const std::map<std::string, BySize>& table, const std::string& name, long long nodes) {
    const auto f = table.find(name);
    if (f == table.end()) return 0.0;
    const auto s = f->second.find(nodes);
    return s == f->second.end() ? 0.0 : s->second;
  }
  // One row a case: its figure (times scale) and ratio to the reference at
  // each size, then its growth exponents.
  static void print_table(const std::map<std::string, BySize>& table, const std::set<long long>& sizes, double scale,
                          const char* format) {
    std::printf("%-28s", "nodes");
    for (const long long nodes : sizes) std::printf(" %12lld %7s", nodes, "ratio");
    std::printf("   growth k\n");
    for (const auto& [name, by_size] : table) {
      std::printf("%-28s", name.c_str());
      for (const long long nodes : sizes) {
        const double value = lookup(table, name, nodes);
        const double reference = lookup(table, kReference, nodes);
        print_or_dash(value > 0.0, format, scale * value, 12);
        print_or_dash(value > 0.0 && reference > 0.0, " %7.2f", value / (reference > 0.0 ? reference : 1.0), 7);
      }
      std::printf("  ");
      print_growth(by_size);
      std::printf("\n");
    }
  }
  // k of cost ~ N^k between successive sizes.
  static void print_growth(const BySize& by_size) {
    const std::pair<const long long, double>* previous = nullptr;
    for (const auto& entry : by_size) {
      if (previous != nullptr && previous->second > 0.0 && entry.second > 0.0) {
        std::printf(" %.2f", std::log(entry.second / previous->second) /
                                 std::log(static_cast<double>(entry.first) / static_cast<double>(previous->first)));
      }
      previous = &entry;
    }
  }
  static void print_or_dash(bool known, const char* format, double value, int width) {
    if (known) {
      std::printf(format, value);
    } else {
      std::printf(" %*s", width, "-");
    }
  }
  std::map<std::string, BySize> seconds_, peak_mb_;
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
