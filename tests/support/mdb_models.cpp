// The descriptions behind the bundled model programs.
#include "support/mdb_models.h"

namespace tna::testing {
namespace {

// Control constants a model usually sets in its data base.
void usual_control_constants(MdbSubmodel& s) {
  s.control_constants["LENGTH"] = 60;
  s.control_constants["WIDTH"] = 132;
  s.control_constants["MLEVEL"] = 0;
  s.control_constants["TABS"] = 273.15;
  s.control_constants["STEFAN"] = 5.67e-8;
  s.control_constants["STEPCT"] = 0;
  s.control_constants["LOOPCT"] = 0;
}

// Three nodes without conductors.
MdbModel minimal() {
  MdbModel m;
  m.name = "MINIMAL";
  m.main.name = "MINIMAL";
  m.main.nodes = {{.number = 1, .T = 20, .C = 100, .label = "PANEL"},
                  {.number = 2, .T = 20, .C = 0, .label = "FACE"},
                  {.number = 3, .status = 'B', .T = -270, .label = "SPACE"}};
  usual_control_constants(m.main);
  return m;
}

// Nodes 10, 20, 30 with GL1 (10, 20), GL2 (20, 30), GR1 (10, 30) and
// GF1 (30, 10), a real user constant and a real interpolation array.
MdbModel example() {
  MdbModel m;
  m.name = "EXAMPLE";
  m.main.name = "EXAMPLE";
  m.main.nodes = {{.number = 10, .T = 20, .C = 500, .QI = 5, .label = "PLATE"},
                  {.number = 20, .T = 20, .C = 0, .label = "BRACKET"},
                  {.number = 30, .status = 'B', .T = -270, .label = "SPACE"}};
  m.main.gl = {{10, 20, 0.5}, {20, 30, 0.25}};
  m.main.gr = {{10, 30, 0.8}};
  m.main.gf = {{30, 10, 0.1}};
  m.main.real_constants = {{"PERIOD", 5736.6298828125}};
  MdbArray heater;  // a (2, 3) pair table of time and power
  heater.name = "HEATER";
  heater.dims = {2, 3};
  heater.reals = {0, 0, 3000, 10, 5736.63, 0};
  m.main.arrays = {heater};
  usual_control_constants(m.main);
  return m;
}

// One diffusion node joined by GL 2.0 to a boundary node at 20.
MdbModel twonode() {
  MdbModel m;
  m.name = "TWONODE";
  m.main.name = "TWONODE";
  m.main.nodes = {{.number = 1, .T = 50, .C = 400, .QI = 10, .label = "BLOCK"},
                  {.number = 2, .status = 'B', .T = 20, .label = "SINK"}};
  m.main.gl = {{1, 2, 2.0}};
  usual_control_constants(m.main);
  m.main.control_constants["TIMEND"] = 100;
  m.main.control_constants["DTIMEI"] = 1;
  m.main.control_constants["NLOOP"] = 100;
  m.main.control_constants["RELXCA"] = 1.0e-6;
  return m;
}

// Five diffusion nodes in series, GL 2.0 on every link, between boundary
// nodes 6 at 0 and 7 at 100, with 1 W on each (one per kind of heat load).
// Node pairs as the data base holds them: sorted by their first node, the
// first node of each pair before the second.
MdbModel chain() {
  MdbModel m;
  m.name = "CHAIN";
  m.main.name = "CHAIN";
  m.main.nodes = {{.number = 1, .T = 20, .QS = 1},
                  {.number = 2, .T = 20, .QA = 1},
                  {.number = 3, .T = 20, .QE = 1},
                  {.number = 4, .T = 20, .QI = 1},
                  {.number = 5, .T = 20, .QR = 1},
                  {.number = 6, .status = 'B', .T = 0},
                  {.number = 7, .status = 'B', .T = 100}};
  m.main.gl = {{1, 2, 2.0}, {1, 6, 2.0}, {2, 3, 2.0}, {3, 4, 2.0}, {4, 5, 2.0}, {5, 7, 2.0}};
  usual_control_constants(m.main);
  m.main.control_constants["NLOOP"] = 200;
  m.main.control_constants["RELXCA"] = 1.0e-10;
  m.main.control_constants["DAMPT"] = 1.0;
  m.main.control_constants["INBALA"] = 1.0e-6;
  m.main.control_constants["INBALR"] = 1.0e-6;
  return m;
}

// One diffusion node of C 1000 joined by GL 10 to a boundary node at 0,
// starting at 100, with a fixed step of 10 s over 500 s.
MdbModel decay() {
  MdbModel m;
  m.name = "DECAY";
  m.main.name = "DECAY";
  m.main.nodes = {{.number = 1, .T = 100, .C = 1000, .label = "MASS"},
                  {.number = 2, .status = 'B', .T = 0, .label = "SINK"}};
  m.main.gl = {{1, 2, 10.0}};
  usual_control_constants(m.main);
  m.main.control_constants["TIMEO"] = 0;
  m.main.control_constants["TIMEND"] = 500;
  m.main.control_constants["OUTINT"] = 100;
  m.main.control_constants["DTIMEI"] = 10;
  m.main.control_constants["DTPMAX"] = 1.0e10;
  m.main.control_constants["DTROCA"] = 1.0e10;
  m.main.control_constants["NLOOP"] = 100;
  m.main.control_constants["RELXCA"] = 1.0e-12;
  return m;
}

// No thermal nodes at all: the operation blocks still run.
MdbModel frame() {
  MdbModel m;
  m.name = "FRAME";
  m.main.name = "FRAME";
  usual_control_constants(m.main);
  return m;
}

}  // namespace

std::optional<MdbModel> bundled_model(std::string_view name) {
  if (name == "minimal") return minimal();
  if (name == "example") return example();
  if (name == "frame") return frame();
  if (name == "twonode") return twonode();
  if (name == "chain") return chain();
  if (name == "decay") return decay();
  return std::nullopt;
}

std::vector<std::string_view> bundled_model_names() { return {"minimal", "example", "frame", "twonode", "chain", "decay"}; }

}  // namespace tna::testing
