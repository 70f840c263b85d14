// The benchmark program: Google Benchmark's console report, then a summary of
// every case by plate size with its ratio to Eigen's LDL^T on the same plate
// and the growth of its cost with the node count, and the peak memory of the
// cases that measure it. The exit code is 1 when a case stopped with an
// error (a solution that printed a message or ended the run).
//
// --smallest (the tests' run): every case once, at its smallest size, one
// iteration, nothing timed or judged; a case that errs fails the run. A
// case's number is its size (nodes), and the smallest of a family is run;
// 0 and 1 are no sizes but switches (SLFRWD/insulated-panel/1 and /0), and
// each of those runs.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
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
      if (run.run_type == Run::RT_Iteration) {
        ran_.insert(run.benchmark_name());
        if (run.error_occurred) {
          ++errors_;
          erred_ += "\n  " + run.benchmark_name() + ": " + run.error_message;
        }
      }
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

  int runs() const { return static_cast<int>(ran_.size()); }
  int errors() const { return errors_; }
  const std::string& erred() const { return erred_; }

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
  std::set<std::string> ran_;
  int errors_ = 0;
  std::string erred_;
};

// The names of the cases Google Benchmark would run under the flags given.
std::vector<std::string> listed_cases(char* program, const std::vector<char*>& flags) {
  std::vector<char*> args{program};
  args.insert(args.end(), flags.begin(), flags.end());
  char list[] = "--benchmark_list_tests=true";
  args.push_back(list);
  args.push_back(nullptr);
  int count = static_cast<int>(args.size()) - 1;
  benchmark::Initialize(&count, args.data());
  std::stringstream names;
  benchmark::ConsoleReporter lister;
  lister.SetOutputStream(&names);
  lister.SetErrorStream(&names);
  benchmark::RunSpecifiedBenchmarks(&lister);
  std::vector<std::string> cases;
  for (std::string line; std::getline(names, line);) {
    if (!line.empty()) cases.push_back(line);
  }
  return cases;
}

// From names such as "SLGEAR/radiative/250/real_time": for each case (the
// name without its number), the name with the smallest number; a name
// without a number, with more than one, or whose number is a switch (0 or
// 1) is a case of its own.
std::vector<std::string> smallest_of_each(const std::vector<std::string>& names) {
  std::map<std::string, std::pair<long long, std::string>> smallest;
  std::vector<std::string> chosen;
  for (const std::string& name : names) {
    std::vector<std::string> parts;
    std::stringstream in(name);
    for (std::string part; std::getline(in, part, '/');) parts.push_back(part);
    std::size_t sized = parts.size();
    for (std::size_t k = 1; k < parts.size(); ++k) {
      if (!parts[k].empty() && parts[k].find_first_not_of("0123456789") == std::string::npos) {
        if (sized != parts.size()) {
          sized = parts.size();  // two numbers: not a size alone
          break;
        }
        sized = k;
      }
    }
    const long long size = sized == parts.size() ? 0 : std::atoll(parts[sized].c_str());
    if (size <= 1) {
      chosen.push_back(name);
      continue;
    }
    std::string key;
    for (std::size_t k = 0; k < parts.size(); ++k) key += (k == sized ? std::string("#") : parts[k]) + "/";
    const auto found = smallest.find(key);
    if (found == smallest.end() || size < found->second.first) smallest[key] = {size, name};
  }
  for (const auto& [key, entry] : smallest) chosen.push_back(entry.second);
  return chosen;
}

// A filter that matches exactly the names given.
std::string exactly(const std::vector<std::string>& names) {
  std::string filter = "^(";
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k > 0) filter += "|";
    for (const char c : names[k]) {
      if (std::strchr("\\^$.|?*+()[]{}", c) != nullptr) filter += '\\';
      filter += c;
    }
  }
  return filter + ")$";
}

}  // namespace

int main(int argc, char** argv) {
  bool smallest = false;
  std::vector<char*> flags;
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "--smallest") == 0) {
      smallest = true;
    } else {
      flags.push_back(argv[k]);
    }
  }
  if (!smallest) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_summary();
    benchmark::Shutdown();
    return reporter.errors() > 0 ? 1 : 0;
  }

  const std::vector<std::string> cases = smallest_of_each(listed_cases(argv[0], flags));
  if (cases.empty()) {
    std::fprintf(stderr, "no benchmark case to run\n");
    return 1;
  }
  // One iteration of each: no time is too short to report.
  std::vector<char*> args{argv[0]};
  args.insert(args.end(), flags.begin(), flags.end());
  char once[] = "--benchmark_min_time=0", repeat[] = "--benchmark_repetitions=1",
       listing[] = "--benchmark_list_tests=false";
  for (char* flag : {once, repeat, listing}) args.push_back(flag);
  args.push_back(nullptr);
  int count = static_cast<int>(args.size()) - 1;
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter, exactly(cases));
  benchmark::Shutdown();
  std::printf("\n%d of %zu cases run once at their smallest size, %d stopped with an error:%s\n", reporter.runs(),
              cases.size(), reporter.errors(), reporter.erred().c_str());
  return reporter.errors() > 0 || reporter.runs() != static_cast<int>(cases.size()) ? 1 : 0;
}
