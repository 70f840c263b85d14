// The descriptions of the radiating networks that start warm.
#include "support/mdb_warm_models.h"

namespace tna::testing {
namespace {

// Builds by hand one thermal model made of two separate networks and hands it out by name, with
// each node that is not a boundary starting far hotter than the space it radiates to. The networks
// share no conductor and have a boundary node each, so neither can influence the other through the
// conductors. Nodes go in first, then conductors, then control constants; the lookup below returns
// the finished description by value.
MdbModel warmpanel() {
  MdbModel m;
  m.name = "WARMPANEL";
  m.main.name = "WARMPANEL";
  auto& n = m.main.nodes;
  n = {{.number = 1, .T = 400, .C = 3000, .QI = 150, .label = "BOX"},
       {.number = 2, .T = 400, .C = 500, .QI = 50, .label = "CARD"},
       {.number = 3, .T = 400, .C = 1500, .QI = 10, .label = "BATTERY"},
       {.number = 4, .T = 400, .label = "BOX BLANKET"},
       {.number = 5, .T = 400, .label = "BATTERY BLANKET"},
       {.number = 6, .T = 400, .C = 200, .label = "BRACKET"}};
  for (std::int32_t r = 1; r <= 4; ++r) {
    for (std::int32_t c = 1; c <= 4; ++c) n.push_back({.number = 10 * r + c, .T = 400, .C = 500, .label = "RADIATOR"});
  }
  n.push_back({.number = 51, .T = 400, .C = 1500, .QI = 10, .label = "LONE BATTERY"});
  n.push_back({.number = 52, .T = 400, .label = "LONE BLANKET"});
  n.push_back({.number = 59, .status = 'B', .T = 4, .label = "SPACE"});
  n.push_back({.number = 99, .status = 'B', .T = 4, .label = "SPACE"});
  // In the order of their first nodes, as the loader takes them.
  auto& gl = m.main.gl;
  gl = {{1, 2, 1.0}, {1, 4, 0.02}, {1, 6, 3.0}, {3, 5, 0.01}, {3, 44, 1.5}, {6, 22, 3.0}, {6, 23, 3.0}};
  for (std::int32_t r = 1; r <= 4; ++r) {
    for (std::int32_t c = 1; c <= 4; ++c) {
      const std::int32_t k = 10 * r + c;
      // Each radiator node adds links to its right and lower neighbours only, so no pair is
      // entered twice: node 22 gives 22-23 and 22-32, node 44 none. That makes 24 links.
      if (c < 4) gl.push_back({k, k + 1, 2.0});
      if (r < 4) gl.push_back({k, k + 10, 2.0});
    }
  }
  gl.push_back({51, 52, 0.01});
  auto& gr = m.main.gr;
  gr = {{3, 99, 0.05}, {4, 99, 0.3}, {5, 99, 0.1}};
  for (std::int32_t r = 1; r <= 4; ++r) {
    for (std::int32_t c = 1; c <= 4; ++c) gr.push_back({10 * r + c, 99, 0.05});
  }
  gr.push_back({51, 59, 0.05});
  gr.push_back({52, 59, 0.1});
  auto& k = m.main.control_constants;
  k["LENGTH"] = 60;
  k["WIDTH"] = 132;
  k["MLEVEL"] = 0;
  k["TABS"] = 0;
  k["STEFAN"] = 5.670374419e-8;
  k["STEPCT"] = 0;
  k["LOOPCT"] = 0;
  k["TIMEO"] = 0;
  k["TIMEND"] = 20000;
  k["OUTINT"] = 2000;
  k["DTIMEI"] = 10;
  k["RELXCA"] = 1.0e-4;
  k["NLOOP"] = 100;
  // A positive value here replaces the size mdb_flags would work out itself.
  m.dystor = 4000;
  return m;
}

}  // namespace

// A name added here belongs in the list below too.
std::optional<MdbModel> warm_start_model(std::string_view name) {
  if (name == "warmpanel") return warmpanel();
  return std::nullopt;
}

std::vector<std::string_view> warm_start_model_names() { return {"warmpanel"}; }

}  // namespace tna::testing
