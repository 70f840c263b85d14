// The descriptions of radiating nodes run under the explicit transient.
#include "support/mdb_forward_models.h"

#include <string>

namespace tna::testing {
namespace {

// The group picks which nodes of the one shared network are solved; the other fields set their
// start temperature and the run's control constants.
struct Case {
  std::string_view name;
  int group;  // 1 radiator, 2 heated, 3 sink, 4 arith
  double start;
  double timend, outint, relxca;
};

// fwdrad_arith and fwdrad_arith_dense differ only in OUTINT: over 20 s, steps of 2 give 10 output
// intervals and steps of 0.05 give 400.
constexpr Case kCases[] = {{"fwdrad_radiator", 1, 293.0, 20000.0, 500.0, 0.01},
                           {"fwdrad_heated", 2, 300.0, 50.0, 50.0, 0.01},
                           {"fwdrad_heated_cold", 2, 0.0, 50.0, 50.0, 0.01},
                           {"fwdrad_sink", 3, 300.0, 20000.0, 500.0, 0.01},
                           {"fwdrad_arith", 4, 0.0, 20.0, 2.0, 1.0e-10},
                           {"fwdrad_arith_dense", 4, 0.0, 20.0, 0.05, 1.0e-10}};

MdbModel fwdrad(const Case& c) {
  // All ten nodes are present in each case, but only the chosen group is 'D'; the rest become
  // boundaries. For fwdrad_heated_cold, node 11 is 'D' at 0 while nodes 1, 21, 31 and 32 are 'B'
  // at 293, 300, 0 and 0.
  const auto live = [&](int group) { return c.group == group ? 'D' : 'B'; };
  const auto start = [&](int group, double otherwise) { return c.group == group ? c.start : otherwise; };
  MdbModel m;
  m.name = "FWDRAD";
  m.main.name = "FWDRAD";
  m.main.nodes = {{.number = 1, .status = live(1), .T = start(1, 293), .C = 100, .QI = 50, .label = "RADIATOR"},
                  {.number = 2, .status = 'B', .T = 293, .label = "RADIATOR MOUNT"},
                  {.number = 3, .status = 'B', .T = 3, .label = "RADIATOR SPACE"},
                  {.number = 11, .status = live(2), .T = start(2, 300), .C = 1, .QI = 10, .label = "HEATED"},
                  {.number = 12, .status = 'B', .T = 0, .label = "HEATED SINK"},
                  {.number = 21, .status = live(3), .T = start(3, 300), .C = 100, .label = "COOLED"},
                  {.number = 22, .status = 'B', .T = 3, .label = "COOLED SINK"},
                  {.number = 31, .status = live(4), .T = start(4, 0), .QI = -1, .label = "ARITHMETIC"},
                  {.number = 32, .status = live(4), .T = start(4, 0), .C = 1, .label = "BETWEEN"},
                  {.number = 33, .status = 'B', .T = 300, .label = "WARM END"}};
  m.main.gl = {{1, 2, 0.1}};
  // No link joins two groups, so the groups held as boundaries cannot affect the one being solved.
  m.main.gr = {{1, 3, 1.0}, {11, 12, 1.0}, {21, 22, 1.0}, {31, 32, 1.0}, {32, 33, 1.0}};
  auto& k = m.main.control_constants;
  k["LENGTH"] = 60;
  k["WIDTH"] = 132;
  k["MLEVEL"] = 0;
  // Zero offset means the node temperatures are already absolute, so a start of 0 is absolute
  // zero.
  k["TABS"] = 0;
  k["STEFAN"] = 5.670374419e-8;
  k["STEPCT"] = 0;
  k["LOOPCT"] = 0;
  k["TIMEO"] = 0;
  k["TIMEND"] = c.timend;
  k["OUTINT"] = c.outint;
  k["RELXCA"] = c.relxca;
  k["NLOOP"] = 100;
  return m;
}

}  // namespace

// The name must match exactly; an unknown one gives nullopt, and each hit builds a fresh model.
std::optional<MdbModel> forward_radiation_model(std::string_view name) {
  for (const Case& c : kCases)
    if (name == c.name) return fwdrad(c);
  return std::nullopt;
}

// Names come in table order and view string literals, so they outlive the returned vector.
std::vector<std::string_view> forward_radiation_model_names() {
  std::vector<std::string_view> names;
  for (const Case& c : kCases) names.push_back(c.name);
  return names;
}

}  // namespace tna::testing
