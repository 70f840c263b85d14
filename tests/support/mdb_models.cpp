// The descriptions behind the bundled model programs.
#include "support/mdb_models.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <tuple>

#include "run/model_load.h"
#include "run/startup.h"
#include "store/real_tests.h"
#include "support/run_state.h"
#include "support/acd_writer.h"
#include "support/mdb_cold_models.h"
#include "support/mdb_forward_models.h"
#include "support/mdb_fluid_models.h"
#include "support/mdb_warm_models.h"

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

// The worked connection-list example: nodes 10, 20, 30 with GL1 (10, 20),
// GL2 (20, 30), GR1 (10, 30) and GF1 (30, 10), a real user constant and a
// real interpolation array.
MdbModel threenode() {
  MdbModel m;
  m.name = "THREENODE";
  m.main.name = "THREENODE";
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

// --- The bundled example: an avionics box on a spacecraft panel --------------
//
// An aluminium box of 300 x 200 x 150 mm (x, y, z), its six walls of 6 x 6
// nodes each, bolted by four feet to a mounting panel held at 20 C; its lid is
// a white-painted radiator that sees deep space (-269 C), its four side walls
// are wrapped in MLI. Inside, at half height, a printed circuit card with a
// thermal core (10 x 8 nodes) is clamped by wedge-locks into the left and right
// walls and radiates to the lid and the base. On the card sit six components,
// each a case node (with capacitance) and a junction node (without): the
// junctions carry the dissipations, which the model program's VARIABLES1 sets.
// The card nodes under the processor's copper heat spreader are tied to the
// one beneath its centre. Submodels: EXAMPLE (the housing), EXAMPLE:CARD and
// EXAMPLE:CARD:COMPONENTS.
namespace box {

constexpr int kCells = 6;                              // nodes along each edge of a wall
constexpr double kSize[3] = {0.30, 0.20, 0.15};         // m, along x, y, z
constexpr double kAluK = 150, kAluRhoCp = 2700 * 900;   // W/m K, J/m3 K
constexpr double kCardK = 60, kCardRhoCp = 2.0e6;       // in-plane, with its thermal core
constexpr double kCardThickness = 0.002;
constexpr int kCardX = 10, kCardY = 8;
constexpr double kCardY0 = 0.01, kCardWidth = 0.18;     // the card spans x 0 to 0.30, y 0.01 to 0.19
constexpr double kWedgeLock = 0.25;                     // W/K per card edge node
constexpr double kFoot = 0.8;                           // W/K per mounting foot
// Effective emissivities of the exchanges inside the box and below it.
constexpr double kCardToWall = 0.739;                   // two faces of 0.85
constexpr double kCaseToLid = 0.6;
constexpr double kBaseToPanel = 0.1;
constexpr std::int32_t kPanel = 900, kSpace = 999;

struct Wall {
  const char* name;
  int normal, side;          // the axis the wall faces along; 0 at the origin, 1 opposite
  int u, v;                  // the axes along its node rows and columns
  double thickness;
  double space_emissivity;   // effective emissivity towards space; 0: none
};

// Walls 1 to 6; node (iu, iv) of wall w is number 100 w + 10 iu + iv.
constexpr int kBase = 1, kLid = 2, kLeft = 5, kRight = 6;
constexpr Wall kWalls[6] = {{"BASE", 2, 0, 0, 1, 0.004, 0.0},  {"LID", 2, 1, 0, 1, 0.002, 0.80},
                            {"FRONT", 1, 0, 0, 2, 0.002, 0.02}, {"BACK", 1, 1, 0, 2, 0.002, 0.02},
                            {"LEFT", 0, 0, 1, 2, 0.002, 0.02},  {"RIGHT", 0, 1, 1, 2, 0.002, 0.02}};

struct Component {
  const char* name;
  int ix, iy;          // the card node beneath it
  double C;            // case capacitance, J/K
  double area;         // case top face, m2
  double junction_case, case_card;  // W/K
};

// Components 1 to 6: case node 10 p + 1, junction node 10 p + 2.
constexpr Component kComponents[6] = {{"CPU", 3, 4, 12, 0.035 * 0.035, 2.0, 3.0},
                                      {"FPGA", 7, 4, 10, 0.03 * 0.03, 1.5, 2.0},
                                      {"RAM_A", 5, 2, 3, 0.02 * 0.012, 0.25, 0.5},
                                      {"RAM_B", 5, 7, 3, 0.02 * 0.012, 0.25, 0.5},
                                      {"TRANSMITTER", 9, 2, 20, 0.04 * 0.03, 1.0, 1.5},
                                      {"DCDC", 9, 7, 25, 0.04 * 0.04, 0.7, 1.2}};

double cell(int axis) { return kSize[axis] / kCells; }
int cell_at(int axis, double x) { return std::clamp(static_cast<int>(x / cell(axis)) + 1, 1, kCells); }

// The node of wall w (1-based) at cell index ia along axis a and ib along the
// wall's other axis.
std::int32_t wall_node(int w, int a, int ia, int ib) {
  const Wall& wall = kWalls[w - 1];
  const int iu = wall.u == a ? ia : ib;
  const int iv = wall.u == a ? ib : ia;
  return 100 * w + 10 * iu + iv;
}

double card_dx() { return kSize[0] / kCardX; }
double card_dy() { return kCardWidth / kCardY; }
std::int32_t card_node(int ix, int iy) { return 100 * ix + iy; }
double card_x(int ix) { return (ix - 0.5) * card_dx(); }
double card_y(int iy) { return kCardY0 + (iy - 0.5) * card_dy(); }

std::string indexed(const char* name, int i, int j) {
  return std::string(name) + "_" + std::to_string(i) + "_" + std::to_string(j);
}

// Conductors as the data base holds them: the lower node first, sorted.
void add_sorted(std::vector<MdbConductor>& list, std::int32_t a, std::int32_t b, double value) {
  list.push_back({std::min(a, b), std::max(a, b), value});
}
void sort_pairs(std::vector<MdbConductor>& list) {
  std::sort(list.begin(), list.end(), [](const MdbConductor& x, const MdbConductor& y) {
    return std::tie(x.node1, x.node2) < std::tie(y.node1, y.node2);
  });
}

MdbSubmodel housing() {
  MdbSubmodel s;
  s.name = "EXAMPLE";
  for (int w = 1; w <= 6; ++w) {
    const Wall& wall = kWalls[w - 1];
    const double du = cell(wall.u), dv = cell(wall.v);
    for (int iu = 1; iu <= kCells; ++iu) {
      for (int iv = 1; iv <= kCells; ++iv) {
        MdbNode n{.number = 100 * w + 10 * iu + iv, .T = 20, .C = kAluRhoCp * wall.thickness * du * dv,
                  .label = indexed(wall.name, iu, iv)};
        double* xyz[3] = {&n.x, &n.y, &n.z};
        *xyz[wall.normal] = wall.side * kSize[wall.normal];
        *xyz[wall.u] = (iu - 0.5) * du;
        *xyz[wall.v] = (iv - 0.5) * dv;
        s.nodes.push_back(n);
        // Conduction within the wall, to the next node along u and along v.
        if (iu < kCells) add_sorted(s.gl, n.number, n.number + 10, kAluK * wall.thickness * dv / du);
        if (iv < kCells) add_sorted(s.gl, n.number, n.number + 1, kAluK * wall.thickness * du / dv);
        if (wall.space_emissivity > 0) add_sorted(s.gr, n.number, kSpace, wall.space_emissivity * du * dv);
      }
    }
  }
  // The twelve edges: the rows of two walls that meet, node by node, each
  // half cell conducting in series.
  for (int a = 1; a <= 6; ++a) {
    for (int b = a + 1; b <= 6; ++b) {
      const Wall& A = kWalls[a - 1];
      const Wall& B = kWalls[b - 1];
      if (A.normal == B.normal) continue;
      const int along = 3 - A.normal - B.normal;
      const int edge_a = B.side == 0 ? 1 : kCells;  // A's row next to B
      const int edge_b = A.side == 0 ? 1 : kCells;
      const double length = cell(along);
      const double resistance = 0.5 * cell(B.normal) / (kAluK * A.thickness * length) +
                                0.5 * cell(A.normal) / (kAluK * B.thickness * length);
      for (int k = 1; k <= kCells; ++k) {
        add_sorted(s.gl, wall_node(a, along, k, edge_a), wall_node(b, along, k, edge_b),
                   1.0 / resistance);
      }
    }
  }
  // The base: four feet bolted to the panel, and its face radiating to it.
  for (int iu : {1, kCells}) {
    for (int iv : {1, kCells}) add_sorted(s.gl, 100 * kBase + 10 * iu + iv, kPanel, kFoot);
  }
  for (int iu = 1; iu <= kCells; ++iu) {
    for (int iv = 1; iv <= kCells; ++iv) {
      add_sorted(s.gr, 100 * kBase + 10 * iu + iv, kPanel, kBaseToPanel * cell(0) * cell(1));
    }
  }
  s.nodes.push_back({.number = kPanel, .status = 'B', .T = 20, .label = "MOUNTING_PANEL"});
  s.nodes.push_back({.number = kSpace, .status = 'B', .T = -269, .label = "DEEP_SPACE"});
  sort_pairs(s.gl);
  sort_pairs(s.gr);
  // The card's links to the housing (the card is the next submodel, offset 1):
  // wedge-locks into the left and right walls at half height, and radiation
  // from its two faces to the lid and the base.
  const int half_height = cell_at(2, 0.5 * kSize[2]);
  for (int iy = 1; iy <= kCardY; ++iy) {
    const double edge = 1.0 / (1.0 / kWedgeLock + 0.5 * card_dx() / (kCardK * kCardThickness * card_dy()));
    const int iu = cell_at(1, card_y(iy));
    s.inter_gl.push_back({0, wall_node(kLeft, 1, iu, half_height), 1, card_node(1, iy), edge});
    s.inter_gl.push_back({0, wall_node(kRight, 1, iu, half_height), 1, card_node(kCardX, iy), edge});
  }
  for (int ix = 1; ix <= kCardX; ++ix) {
    for (int iy = 1; iy <= kCardY; ++iy) {
      const int iu = cell_at(0, card_x(ix)), iv = cell_at(1, card_y(iy));
      const double gr = kCardToWall * card_dx() * card_dy();
      s.inter_gr.push_back({0, wall_node(kLid, 0, iu, iv), 1, card_node(ix, iy), gr});
      s.inter_gr.push_back({0, wall_node(kBase, 0, iu, iv), 1, card_node(ix, iy), gr});
    }
  }
  // The operating schedule of the model program's VARIABLES1: the orbit
  // period, the transmitter's window in each orbit, the converter efficiency.
  // The data base lists them by name, DCDCEFF, PERIOD, TXEND, TXSTART: the
  // model program's real constants 1 to 4.
  s.real_constants = {{"PERIOD", 5400}, {"TXSTART", 1200}, {"TXEND", 1800}, {"DCDCEFF", 0.85}};
  usual_control_constants(s);
  s.control_constants["TIMEO"] = 0;
  s.control_constants["TIMEN"] = 0;
  s.control_constants["TIMEM"] = 0;
  return s;
}

MdbSubmodel card() {
  MdbSubmodel s;
  s.name = "CARD";
  const double dx = card_dx(), dy = card_dy();
  for (int ix = 1; ix <= kCardX; ++ix) {
    for (int iy = 1; iy <= kCardY; ++iy) {
      const std::int32_t n = card_node(ix, iy);
      s.nodes.push_back({.number = n, .T = 20, .C = kCardRhoCp * kCardThickness * dx * dy,
                         .label = indexed("PCB", ix, iy), .x = card_x(ix), .y = card_y(iy), .z = 0.5 * kSize[2]});
      if (ix < kCardX) add_sorted(s.gl, n, card_node(ix + 1, iy), kCardK * kCardThickness * dy / dx);
      if (iy < kCardY) add_sorted(s.gl, n, card_node(ix, iy + 1), kCardK * kCardThickness * dx / dy);
    }
  }
  sort_pairs(s.gl);
  return s;
}

MdbSubmodel components() {
  MdbSubmodel s;
  s.name = "COMPONENTS";
  for (int p = 1; p <= 6; ++p) {
    const Component& c = kComponents[p - 1];
    const std::int32_t case_node = 10 * p + 1, junction = 10 * p + 2;
    const double x = card_x(c.ix), y = card_y(c.iy), z = 0.5 * kSize[2] + 0.005;
    s.nodes.push_back({.number = case_node, .T = 20, .C = c.C, .label = std::string(c.name) + "_CASE",
                       .x = x, .y = y, .z = z});
    s.nodes.push_back(
        {.number = junction, .T = 20, .label = std::string(c.name) + "_JUNCTION", .x = x, .y = y, .z = z});
    s.gl.push_back({case_node, junction, c.junction_case});
    // To the card beneath (the parent, offset -1) and to the lid above (the
    // main model, offset -2).
    s.inter_gl.push_back({0, case_node, -1, card_node(c.ix, c.iy), c.case_card});
    s.inter_gr.push_back({0, case_node, -2, wall_node(kLid, 0, cell_at(0, x), cell_at(1, y)), kCaseToLid * c.area});
  }
  return s;
}

}  // namespace box

// The bundled example model of `./dev run` (see namespace box).
MdbModel example() {
  MdbModel m;
  m.name = "EXAMPLE";
  m.main = box::housing();
  MdbSubmodel card = box::card();
  card.children = {box::components()};
  m.main.children = {card};
  // The processor's heat spreader: the card nodes around the one beneath its
  // centre (card block 2) copy its temperature.
  const box::Component& cpu = box::kComponents[0];
  MdbTie spreader{{2, box::card_node(cpu.ix, cpu.iy)}, {}};
  for (int ix = cpu.ix - 1; ix <= cpu.ix + 1; ++ix) {
    for (int iy = cpu.iy - 1; iy <= cpu.iy + 1; ++iy) {
      if (ix != cpu.ix || iy != cpu.iy) spreader.tied.push_back({2, box::card_node(ix, iy)});
    }
  }
  m.ties = {spreader};
  m.dystor = 100000;
  return m;
}

// Node 2 tied to node 1 (C 1000 J/K, QI 10 W, GL 1 W/K to a boundary at 0,
// all from 0), so that T1 = T2 = 10 (1 - exp(-t / 1000)); node 2's own C and
// QI are not used. 1000 s, DTIMEI 10 s, outputs every 100 s, RELXCA 1e-6.
MdbModel tiedpair() {
  MdbModel m;
  m.name = "TIEDPAIR";
  m.main.name = "TIEDPAIR";
  m.main.nodes = {{.number = 1, .C = 1000, .QI = 10, .label = "MASS"},
                  {.number = 2, .C = 300, .QI = 3, .label = "COPY"},
                  {.number = 3, .status = 'B', .label = "SINK"}};
  m.main.gl = {{1, 3, 1.0}};
  m.ties = {MdbTie{{1, 1}, {{1, 2}}}};
  usual_control_constants(m.main);
  m.main.control_constants["TIMEO"] = 0;
  m.main.control_constants["TIMEND"] = 1000;
  m.main.control_constants["OUTINT"] = 100;
  m.main.control_constants["DTIMEI"] = 10;
  m.main.control_constants["NLOOP"] = 100;
  m.main.control_constants["RELXCA"] = 1.0e-6;
  return m;
}

// A thermostat measuring a tied node. Main nodes 10 (C 200 J/K) and 20 (C
// 100 J/K, the heater's node) joined by GL 2 W/K, node 10 by GL 1 W/K to the
// boundary 30, all from 0. Submodel SUB: node 5 tied to main 10 and node 7
// tied to SUB 5 (a chain; their own T 8 and 10 are not used), and node 8 (C
// 50 J/K, from 0) joined to SUB 7 by SUB's own GL 0.5 W/K, a conductor whose
// tied end the tie puts outside SUB. Inactive conductors, which carry no
// heat: SUB's own GL 0.4 W/K from SUB 5 to SUB 8, listed before GL(7,8)
// (the ties list both at main 10 with partner SUB 8), and two that join a
// tied node across the models: SUB's GL 0.7 W/K from main 20 to SUB 5 (the
// ties list it at main 10, as main's own GL(10,20)) and main's GL 0.3 W/K
// from SUB 5 to SUB 8. The integer constant POWER is 0. 3000 s,
// DTIMEI 10 s, outputs every 100 s, RELXCA 1e-8.
MdbModel tiedheat() {
  MdbModel m;
  m.name = "TIEDHEAT";
  m.main.name = "TIEDHEAT";
  m.main.nodes = {{.number = 10, .C = 200, .label = "PLATE"},
                  {.number = 20, .C = 100, .label = "HEATER"},
                  {.number = 30, .status = 'B', .label = "SINK"}};
  m.main.gl = {{10, 20, 2.0}, {10, 30, 1.0}};
  m.main.int_constants = {{"POWER", 0}};
  usual_control_constants(m.main);
  m.main.control_constants["TIMEO"] = 0;
  m.main.control_constants["TIMEND"] = 3000;
  m.main.control_constants["OUTINT"] = 100;
  m.main.control_constants["DTIMEI"] = 10;
  m.main.control_constants["NLOOP"] = 100;
  m.main.control_constants["RELXCA"] = 1.0e-8;
  MdbSubmodel sub;
  sub.name = "SUB";
  sub.nodes = {{.number = 5, .T = 8, .C = 30, .label = "STRAP"},
               {.number = 7, .T = 10, .C = 20, .label = "SENSOR"},
               {.number = 8, .C = 50, .label = "BRACKET"}};
  sub.gl = {{5, 8, 0.4, 'I'}, {7, 8, 0.5}};
  sub.inter_gl = {{.model1 = -1, .node1 = 20, .model2 = 0, .node2 = 5, .value = 0.7, .activity = 'I'}};
  m.main.inter_gl = {{.model1 = 1, .node1 = 5, .model2 = 1, .node2 = 8, .value = 0.3, .activity = 'I'}};
  m.main.children = {sub};
  m.ties = {MdbTie{{1, 10}, {{2, 5}}}, MdbTie{{2, 5}, {{2, 7}}}};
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

// One diffusion node radiating through GR 1 to a boundary at -273.15 with
// STEFAN x 400^4 W on it, and an inactive GL 10 to a boundary at 0: the node
// settles at 126.85 (400 K) with or without the GL once 1268.5 W more is on.
MdbModel radiator() {
  MdbModel m;
  m.name = "RADIATOR";
  m.main.name = "RADIATOR";
  m.main.nodes = {{.number = 1, .T = 20, .QI = 5.67e-8 * 400.0 * 400.0 * 400.0 * 400.0, .label = "PLATE"},
                  {.number = 2, .status = 'B', .T = -273.15, .label = "SPACE"},
                  {.number = 3, .status = 'B', .T = 0, .label = "MOUNT"}};
  m.main.gl = {{1, 3, 10.0, 'I'}};
  m.main.gr = {{1, 2, 1.0}};
  usual_control_constants(m.main);
  m.main.control_constants["NLOOP"] = 200;
  m.main.control_constants["RELXCA"] = 1.0e-10;
  m.main.control_constants["DAMPT"] = 1.0;
  m.main.control_constants["INBALA"] = 1.0e-6;
  m.main.control_constants["INBALR"] = 1.0e-9;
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

// A stiff pair: A (C 1, QI 100 W) joined by GL 1e6 to B (C 1), and B by GL 1
// to a boundary at 300 K, all from 300 K, TABS 0; steps of 0.1 s to 20 s
// with RELXCA 0.01 and NLOOP 1000, DTPMAX and DTROCA unset. The pair's slow
// time constant is 2 s and its steady state 400 K; node 4 (C 1, from 1000 K,
// GL 1e9 to the boundary) is joined to nothing else and is inactive until a
// run sets its GL's letter.
MdbModel stiffpair() {
  MdbModel m;
  m.name = "STIFPAIR";
  m.main.name = "STIFPAIR";
  m.main.nodes = {{.number = 1, .T = 300, .C = 1, .QI = 100, .label = "A"},
                  {.number = 2, .T = 300, .C = 1, .label = "B"},
                  {.number = 3, .status = 'B', .T = 300, .label = "SINK"},
                  {.number = 4, .T = 1000, .C = 1, .label = "HOT"}};
  m.main.gl = {{1, 2, 1.0e6}, {2, 3, 1.0}, {3, 4, 1.0e9, 'I'}};
  usual_control_constants(m.main);
  m.main.control_constants["TABS"] = 0;
  m.main.control_constants["TIMEO"] = 0;
  m.main.control_constants["TIMEND"] = 20;
  m.main.control_constants["OUTINT"] = 20;
  m.main.control_constants["DTIMEI"] = 0.1;
  m.main.control_constants["DTMAX"] = 0.1;
  m.main.control_constants["NLOOP"] = 1000;
  m.main.control_constants["RELXCA"] = 0.01;
  return m;
}

// One diffusion node of C 1 joined by GL 1 to a boundary node at 1, starting
// at 2 with TABS 0: T = 1 + exp(-t), with the constants of the Gear
// transients (variable steps from 1e-3, at most 0.25 s, to 5 s).
MdbModel gear() {
  MdbModel m;
  m.name = "GEAR";
  m.main.name = "GEAR";
  m.main.nodes = {{.number = 1, .T = 2, .C = 1, .label = "MASS"},
                  {.number = 2, .status = 'B', .T = 1, .label = "SINK"}};
  m.main.gl = {{1, 2, 1.0}};
  usual_control_constants(m.main);
  m.main.control_constants["TABS"] = 0;
  m.main.control_constants["TIMEO"] = 0;
  m.main.control_constants["TIMEND"] = 5;
  m.main.control_constants["OUTINT"] = 0.5;
  m.main.control_constants["DTIMEI"] = 1.0e-3;
  m.main.control_constants["DTMIN"] = 1.0e-9;
  m.main.control_constants["DTMAX"] = 0.25;
  m.main.control_constants["NLOOP"] = 10;
  m.main.control_constants["RELXCA"] = 1.0e-8;
  return m;
}

// Two nodes, each cooling through its GL to a boundary at 0 with a time
// constant of 100 s, under loads that VARIABLES1 interpolates over time:
// node 1 (C 1000, GL 10) from the pair table POWER1 of the data base, node 2
// (C 2000, GL 20) from the two-variable Table LOAD2 that the analysis-case
// file supplies (interp_acd), at 0.5 of its second variable. Steps of 1 s
// to 500 s, outputs every 50 s.
MdbModel interp() {
  MdbModel m;
  m.name = "INTERP";
  m.main.name = "INTERP";
  m.main.nodes = {{.number = 1, .C = 1000, .label = "PANEL"},
                  {.number = 2, .C = 2000, .label = "CARD"},
                  {.number = 3, .status = 'B', .label = "SINK"}};
  m.main.gl = {{1, 3, 10.0}, {2, 3, 20.0}};
  m.main.arrays = {MdbArray{.name = "POWER1", .dims = {2, 6},
                            .reals = {-100, 0, 0, 0, 100, 100, 200, 100, 300, 0, 1000, 0}},
                   MdbArray{.name = "LOAD2", .type = 4, .texts = {"TIME", "LEVEL"}}};
  usual_control_constants(m.main);
  m.main.control_constants["TIMEO"] = 0;
  m.main.control_constants["TIMEND"] = 500;
  m.main.control_constants["OUTINT"] = 50;
  m.main.control_constants["DTIMEI"] = 1;
  m.main.control_constants["DTPMAX"] = 1.0e10;
  m.main.control_constants["DTROCA"] = 1.0e10;
  m.main.control_constants["NLOOP"] = 100;
  m.main.control_constants["RELXCA"] = 1.0e-12;
  return m;
}

// The decay node heated by 1000 W from 0 (steady value 100), cycled over
// periods of 100 s with a fixed step of 10 s.
MdbModel cyclic() {
  MdbModel m = decay();
  m.name = "CYCLIC";
  m.main.name = "CYCLIC";
  m.main.nodes[0].T = 0;
  m.main.nodes[0].QI = 1000;
  m.main.control_constants["TIMEND"] = 100;
  m.main.control_constants["OUTINT"] = 50;
  return m;
}

// The decay model's node starting at 0: its load (QS, from the analysis-case
// file) ramps at 1 W/s, so T = (1/10)(t - 100 (1 - e^(-t/100))).
MdbModel acdramp() {
  MdbModel m = decay();
  m.name = "ACDRAMP";
  m.main.name = "ACDRAMP";
  m.main.nodes[0].T = 0;
  m.main.control_constants["TIMEND"] = 200;
  m.main.control_constants["OUTINT"] = 50;
  m.main.control_constants["DTIMEI"] = 1;
  return m;
}

// One diffusion node with QI 60 joined by GL 2.0 to a boundary node at 20,
// starting at 0, and a real user constant: the model of the parameter-case
// runs (steady state 20 + QI / 2).
MdbModel heatpipe() {
  MdbModel m;
  m.name = "HEATPIPE";
  m.main.name = "HEATPIPE";
  m.main.nodes = {{.number = 1, .T = 0, .C = 100, .QI = 60, .label = "PIPE"},
                  {.number = 2, .status = 'B', .T = 20, .label = "SINK"}};
  m.main.gl = {{1, 2, 2.0}};
  m.main.real_constants = {{"LENGTH_M", 1.5}};
  m.main.control_constants = chain().main.control_constants;  // the same steady-state settings
  return m;
}

// The heat-pipe model of the GFF files of parameter cases: node 1 "HOT
// PLATE" with C 1000, QI 55 and QS 5 joined by GL 2 to the boundary "SINK"
// at 20 (steady state 50), the user constants NI 7, UNDEF (a real held
// undefined) and CC 'AB CD', NLOOP 100 and TIMEN 0.
MdbModel hotplate() {
  MdbModel m;
  m.name = "HEATPIPE";
  m.main.name = "HEATPIPE";
  m.main.nodes = {{.number = 1, .T = 0, .C = 1000, .QI = 55, .QS = 5, .label = "HOT PLATE"},
                  {.number = 2, .status = 'B', .T = 20, .label = "SINK"}};
  m.main.gl = {{1, 2, 2.0}};
  m.main.int_constants = {{"NI", 7}};
  m.main.real_constants = {{"UNDEF", undefined_real()}};
  m.main.char_constants = {{"CC", "AB CD"}};
  m.main.control_constants = chain().main.control_constants;
  m.main.control_constants["NLOOP"] = 100;
  m.main.control_constants["TIMEN"] = 0;
  return m;
}

// Parallel GL conductors with another conductor of the same node listed
// between them, at two levels. Submodels: PARALLEL, PARALLEL:P,
// PARALLEL:P:HDEEP, PARALLEL:P:HDEEP:Q and PARALLEL:P:PX. The main model owns
// GL 1-P:1 (20), 1-P:2 (24) and 1-P:1 (25); P owns P:1-Q:1 (11), P:1-PX:1
// (18) and P:1-Q:1 (21). Node 1 (QI 10) and P:1 are diffusion nodes, the
// others boundaries at 0 (P:2 at 20); NLOOP 100, TIMEN 0.
MdbModel parallel() {
  MdbModel m;
  m.name = "PARALLEL";
  m.main.name = "PARALLEL";
  m.main.nodes = {{.number = 1, .T = 0, .C = 100, .QI = 10, .label = "PLATE"}};
  // Offsets from the main model: P +1.
  m.main.inter_gl = {{0, 1, 1, 1, 20.0}, {0, 1, 1, 2, 24.0}, {0, 1, 1, 1, 25.0}};
  m.main.control_constants = chain().main.control_constants;
  m.main.control_constants["NLOOP"] = 100;
  m.main.control_constants["TIMEN"] = 0;
  MdbSubmodel p, hdeep, q, px;
  p.name = "P";
  hdeep.name = "HDEEP";
  q.name = "Q";
  px.name = "PX";
  p.nodes = {{.number = 1, .T = 0, .C = 100, .label = "STRAP"},
             {.number = 2, .status = 'B', .T = 20, .label = "MOUNT"}};
  // Offsets from P: Q +2, PX +3.
  p.inter_gl = {{0, 1, 2, 1, 11.0}, {0, 1, 3, 1, 18.0}, {0, 1, 2, 1, 21.0}};
  hdeep.nodes = {{.number = 1, .status = 'B', .T = 0, .label = "SPARE"}};
  q.nodes = {{.number = 1, .status = 'B', .T = 0, .label = "SINK"}};
  px.nodes = {{.number = 1, .status = 'B', .T = 0, .label = "RADIATOR"}};
  hdeep.children = {q};
  p.children = {hdeep, px};
  m.main.children = {p};
  return m;
}

// The model of the parameter-case CSV columns that a case's selection moves:
// panels 1 and 3 (labels "panel 1", "panel 3"; C 10 and 30; node 1 with QI
// 10) and box 4 (C 40, QI 2) joined by GL 1, 3 and 0.5 to the boundary
// "sink" 2 at 20 (steady state 30, 20, 24); the character constant SEL holds
// the selection "#1,3"; TIMEN is left undefined. Named HEATPIPE, as the other
// models of parameter-case runs.
MdbModel panels() {
  MdbModel m;
  m.name = "HEATPIPE";
  m.main.name = "HEATPIPE";
  m.main.nodes = {{.number = 1, .C = 10, .QI = 10, .label = "panel 1"},
                  {.number = 2, .status = 'B', .T = 20, .label = "sink"},
                  {.number = 3, .C = 30, .label = "panel 3"},
                  {.number = 4, .C = 40, .QI = 2, .label = "box"}};
  m.main.gl = {{1, 2, 1.0}, {2, 3, 3.0}, {2, 4, 0.5}};
  m.main.char_constants = {{"SEL", "#1,3"}};
  m.main.control_constants = chain().main.control_constants;
  return m;
}

// Two diffusion nodes of C 1 and 2 joined by GL 1, node 1 by GL 1 to a
// boundary at 0, from (100, 0) with TABS 0, over 10 s with outputs every 1 s:
// the modal transient's closed form is exp(-C^-1 K t) (100, 0).
MdbModel modal() {
  MdbModel m;
  m.name = "MODAL";
  m.main.name = "MODAL";
  m.main.nodes = {{.number = 1, .T = 100, .C = 1, .label = "NEAR"},
                  {.number = 2, .T = 0, .C = 2, .label = "FAR"},
                  {.number = 3, .status = 'B', .T = 0, .label = "SINK"}};
  m.main.gl = {{1, 2, 1.0}, {1, 3, 1.0}};
  usual_control_constants(m.main);
  m.main.control_constants["TABS"] = 0;
  m.main.control_constants["TIMEO"] = 0;
  m.main.control_constants["TIMEND"] = 10;
  m.main.control_constants["OUTINT"] = 1;
  m.main.control_constants["DTIMEI"] = 1;
  m.main.control_constants["DTPMAX"] = 1.0e10;
  m.main.control_constants["NLOOP"] = 100;
  m.main.control_constants["RELXCA"] = 1.0e-6;
  return m;
}

// The control constants of a modal run from 0 to end in fixed steps, outputs
// every interval.
void fixed_step_modal_run(MdbSubmodel& s, double end, double interval, double step) {
  usual_control_constants(s);
  s.control_constants["TIMEO"] = 0;
  s.control_constants["TIMEND"] = end;
  s.control_constants["OUTINT"] = interval;
  s.control_constants["DTIMEI"] = step;
  s.control_constants["DTMIN"] = step;
  s.control_constants["DTMAX"] = step;
  s.control_constants["DTPMAX"] = 1.0e10;
  s.control_constants["NLOOP"] = 100;
  s.control_constants["RELXCA"] = 1.0e-6;
}

// Twenty diffusion nodes from 20 C, C from 10 to 1e4 J/K and loads of 0 to 1
// W scattered over them, in a chain of GL 0.1 to 30 W/K with cross links
// from every third node to the fifth after it, node 1 by GL 1 to a boundary
// at 0 C and node 20 by GL 2 to one at 50 C; conductor 20 ties nodes 14 and
// 17 (C 6,900 and 10,000 J/K) by GL 1e6, near enough a perfect tie. Over 2e5 s in fixed steps of
// 1000 s, outputs every 2e4 s; the model program stiffens the tie.
MdbModel modaltie() {
  MdbModel m;
  m.name = "MODALTIE";
  m.main.name = "MODALTIE";
  for (std::int32_t i = 1; i <= 20; ++i) {
    m.main.nodes.push_back({.number = i, .T = 20, .C = std::pow(10.0, 1.0 + 3.0 * ((7 * i) % 20) / 19.0),
                            .QI = 0.25 * (i % 5), .label = "NODE"});
  }
  m.main.nodes.push_back({.number = 21, .status = 'B', .T = 0, .label = "COLD"});
  m.main.nodes.push_back({.number = 22, .status = 'B', .T = 50, .label = "WARM"});
  // In the order of their first nodes, as the loader takes them: the tie is
  // conductor 20.
  for (std::int32_t i = 1; i <= 20; ++i) {
    if (i < 20) m.main.gl.push_back({i, i + 1, std::pow(10.0, -1.0 + 2.5 * ((3 * i) % 19) / 18.0)});
    if (i % 3 == 0 && i + 5 <= 20) m.main.gl.push_back({i, i + 5, 1.0});
    if (i == 1) m.main.gl.push_back({1, 21, 1.0});
    if (i == 14) m.main.gl.push_back({14, 17, 1.0e6});
    if (i == 20) m.main.gl.push_back({20, 22, 2.0});
  }
  m.dystor = 2000;  // SLMODE's 3N(N + 1) + 1 words for N = 22
  fixed_step_modal_run(m.main, 2.0e5, 2.0e4, 1000);
  return m;
}

// Thirty diffusion nodes from 20 C with C of 10 to 1e4 J/K and loads of 0 to
// 5 W, joined by GL 0.1 to 31.6 W/K (a spanning tree and 30 more links), all
// drawn from a fixed seed; node 5 by GL 1 to a boundary at 0 C, node 30 by GL
// 2 to one at 50 C. Conductor 1 ties nodes 1 and 2 by GL 1e6 W/K (the model
// program stiffens it); nodes 3 and 4 are joined by GL -3 W/K, which the rest
// of the network outweighs: stable, the smallest eigenvalue of C^-1/2 K
// C^-1/2 2.6e-5 /s. Over 16,384 s in fixed steps of 1024 s, outputs every
// 2048 s.
MdbModel modalneg() {
  std::mt19937 engine(14);
  const auto uniform = [&](double lo, double hi) {
    return lo + (hi - lo) * (static_cast<double>(engine() - engine.min()) / (engine.max() - engine.min()));
  };
  const auto decades = [&](double lo, double hi) { return std::pow(10.0, uniform(std::log10(lo), std::log10(hi))); };
  const auto below = [&](int n) { return static_cast<int>(uniform(0.0, n - 1e-9)); };
  constexpr int n = 30;
  MdbModel m;
  m.name = "MODALNEG";
  m.main.name = "MODALNEG";
  for (std::int32_t i = 1; i <= n; ++i) {
    const double C = decades(10.0, 1.0e4);
    m.main.nodes.push_back({.number = i, .T = 20, .C = C, .QI = uniform(0.0, 5.0), .label = "NODE"});
  }
  m.main.nodes.push_back({.number = n + 1, .status = 'B', .T = 0, .label = "COLD"});
  m.main.nodes.push_back({.number = n + 2, .status = 'B', .T = 50, .label = "WARM"});
  std::vector<MdbConductor> links = {{1, 2, 1.0e6}, {3, 4, -3.0}, {5, n + 1, 1.0}, {n, n + 2, 2.0}};
  const auto link = [&](int i, int k) {
    const int a = std::min(i, k), b = std::max(i, k);
    if (a != b && !(a == 1 && b == 2) && !(a == 3 && b == 4)) links.push_back({a, b, decades(0.1, 31.6)});
  };
  for (int i = 2; i <= n; ++i) link(i, 1 + below(i - 1));
  for (int e = 0; e < n; ++e) link(1 + below(n), 1 + below(n));
  // In the order of their first nodes, as the loader numbers them: the tie
  // is conductor 1.
  std::stable_sort(links.begin(), links.end(),
                   [](const MdbConductor& a, const MdbConductor& b) { return a.node1 < b.node1; });
  m.main.gl = links;
  m.dystor = 4000;  // SLMODE's 3N(N + 1) + 1 words for N = 32
  fixed_step_modal_run(m.main, 16384, 2048, 1024);
  return m;
}

// Four WATER fluid nodes at 101325 Pa in absolute units (TABS = PABS = 0),
// for the initial fluid state: liquid given by pressure and temperature at
// 293.15 K and 313.15 K, saturated liquid and vapour given by pressure and
// quality.
MdbModel finits() {
  MdbModel m;
  m.name = "FINITS";
  m.main.name = "FINITS";
  auto node = [](std::int32_t number, const char* state, double T, double VQ) {
    return MdbFluidNode{.number = number, .FD = 0.01, .FL = 1.0, .P = 101325.0, .T = T, .label = "PIPE",
                        .VQ = VQ, .state = state};
  };
  m.main.fluid_nodes = {node(1, "P&T", 293.15, 0.0), node(2, "P&T", 313.15, 0.0), node(3, "P&VQ", 300.0, 0.0),
                        node(4, "P&VQ", 300.0, 1.0)};
  usual_control_constants(m.main);
  m.main.control_constants["TABS"] = 0;
  m.main.control_constants["PABS"] = 0;
  return m;
}

// The control constants of the FGENFI model programs: absolute units, the
// iteration criteria and limits; each program sets its times in EXECUTION.
void fgenfi_control_constants(MdbSubmodel& s) {
  usual_control_constants(s);
  s.control_constants["TABS"] = 0;
  s.control_constants["PABS"] = 0;
  s.control_constants["TIMEO"] = 0;
  s.control_constants["NLOOP"] = 100;
  s.control_constants["RELXCA"] = 1.0e-9;
  s.control_constants["FRLXCA"] = 1.0e-9;
  s.control_constants["RELXMA"] = 1.0e-9;
  s.control_constants["MINDP"] = 1.0e-3;
  s.control_constants["MINFLO"] = 1.0e-7;
  s.control_constants["DAMPT"] = 1;
  s.control_constants["DTMIN"] = 0;
  s.control_constants["DTMAX"] = 1.0e38;
}

// An AIR node given by pressure and temperature; its flow area and volume
// follow from FD and FL in FINITS unless given.
MdbFluidNode air_node(std::int32_t number, char status, double P, double T, double FD, double FL) {
  return MdbFluidNode{.number = number, .status = status, .FD = FD, .FL = FL, .P = P, .T = T, .fluid = "AIR",
                      .regime = "VAP", .FLA = undefined_real(), .state = "P&T"};
}

// A pipe of four AIR nodes (D 4 mm, 0.25 m each, wall roughness 1e-6)
// between two R nodes at 1e5 + 200 Pa and 1e5 Pa, 300 K; five momentum
// links of GP 1e12; a wall node 100 at 350 K with GL 0.01 to every pipe node.
MdbModel fgpipe() {
  MdbModel m;
  m.name = "FGPIPE";
  m.main.name = "FGPIPE";
  m.main.nodes = {{.number = 100, .status = 'B', .T = 350, .label = "WALL"}};
  for (std::int32_t k = 1; k <= 6; ++k) {
    const bool end = k == 1 || k == 6;
    MdbFluidNode n = air_node(k, end ? 'R' : 'F', k == 1 ? 1.0e5 + 200.0 : 1.0e5, 300.0, 0.004, 0.25);
    n.FF = end ? 0.0 : 1.0e-6;
    m.main.fluid_nodes.push_back(n);
  }
  for (std::int32_t k = 1; k <= 5; ++k) m.main.links.push_back({.node1 = k, .node2 = k + 1, .fitting_loss = 1.0e12});
  for (std::int32_t k = 2; k <= 5; ++k) m.main.gl.push_back({100, k, 0.01});
  fgenfi_control_constants(m.main);
  return m;
}

// A rigid tank: one AIR node of 1e-3 m3 at 1e5 Pa and 300 K heated by FQ 1 W,
// and a wall node 100 at 300 K whose GL 0.01 starts inactive.
MdbModel fgtank() {
  MdbModel m;
  m.name = "FGTANK";
  m.main.name = "FGTANK";
  m.main.nodes = {{.number = 100, .status = 'B', .T = 300, .label = "WALL"}};
  MdbFluidNode tank = air_node(1, 'F', 1.0e5, 300.0, 0.1, 0.1);
  tank.FLA = 0.01;
  tank.FQ = 1.0;
  m.main.fluid_nodes = {tank};
  m.main.gl = {{100, 1, 0.01, 'I'}};
  fgenfi_control_constants(m.main);
  return m;
}

// A node of C 1000 at 400 K cooling through GL 10 into an AIR node of
// status R at 300 K, and a lone AIR node whose flow area follows its volume.
MdbModel fgdnode() {
  MdbModel m;
  m.name = "FGDNODE";
  m.main.name = "FGDNODE";
  m.main.nodes = {{.number = 1, .T = 400, .C = 1000, .label = "MASS"}};
  m.main.fluid_nodes = {air_node(2, 'R', 1.0e5, 300.0, 0.01, 1.0), air_node(3, 'F', 1.0e5, 300.0, 0.01, 1.0)};
  m.main.gl = {{1, 2, 10.0}};
  fgenfi_control_constants(m.main);
  return m;
}

// The same node cooling into a boundary node at 300 K: no fluid nodes.
MdbModel fgbnode() {
  MdbModel m;
  m.name = "FGBNODE";
  m.main.name = "FGBNODE";
  m.main.nodes = {{.number = 1, .T = 400, .C = 1000, .label = "MASS"},
                  {.number = 2, .status = 'B', .T = 300, .label = "SINK"}};
  m.main.gl = {{1, 2, 10.0}};
  fgenfi_control_constants(m.main);
  m.main.control_constants["NLOOPT"] = 0;  // NLOOP then
  return m;
}

// A static AIR column: an R node at z 0 and 1e5 Pa under an F node at z 10 m,
// both 1 m long, joined by a momentum link; and two H nodes joined by two
// links, inactive at first, whose flows of 0.01 kg/s circulate.
MdbModel fgcolumn() {
  MdbModel m;
  m.name = "FGCOLUMN";
  m.main.name = "FGCOLUMN";
  MdbFluidNode bottom = air_node(1, 'R', 1.0e5, 300.0, 0.1, 1.0);
  MdbFluidNode top = air_node(2, 'F', 1.0e5, 300.0, 0.1, 1.0);
  top.z = 10.0;
  top.FF = 1.0e-6;
  MdbFluidNode a = air_node(3, 'H', 1.0e5, 300.0, 0.01, 1.0), b = air_node(4, 'H', 1.0e5, 300.0, 0.01, 1.0);
  a.CMP = b.CMP = 1.0e-5;
  m.main.fluid_nodes = {bottom, top, a, b};
  m.main.links = {{.node1 = 1, .node2 = 2, .fitting_loss = 1.0e12},
                  {.node1 = 3, .node2 = 4, .flow = 0.01, .fitting_loss = 1.0e12, .status = 'I'},
                  {.node1 = 4, .node2 = 3, .flow = 0.01, .fitting_loss = 1.0e12, .status = 'I'}};
  fgenfi_control_constants(m.main);
  return m;
}

// A heated AIR pipe beside a static AIR column, GRAVZ 9.81, z up. The pipe:
// F nodes 1, 2 and 3 (FD 0.02 m, FL 0.1 m, FF 1e-6 m), node 1 fed 5e-4 kg/s at 300 K,
// node 2 heated by FQ 5 W, node 3 joined by GL 0.5 W/K to the B node 100 at
// 400 K, the R outlet 4 at 1e5 Pa; links of GP 1e12 starting at the feed.
// The column: the R node 10 at z 8 m and 1e5 Pa over the F nodes 11, 12 and
// 13 of FL 2, 4 and 2 m (FD 0.1 m) at z 6, 3 and 0 m, from 300, 400 and
// 350 K, links of GP 1e12 without flow. FRLXCA 1e-12, steps of 0.25 s to
// 10 s.
MdbModel fgheatcol() {
  MdbModel m;
  m.name = "FGHEATCOL";
  m.main.name = "FGHEATCOL";
  m.main.nodes = {{.number = 100, .status = 'B', .T = 400, .label = "WALL"}};
  for (std::int32_t k = 1; k <= 4; ++k) {
    MdbFluidNode n = air_node(k, k == 4 ? 'R' : 'F', 1.0e5, 300.0, 0.02, 0.1);
    if (k < 4) n.FF = 1.0e-6;
    if (k == 1) {
      n.FM = 5.0e-4;
      n.FR = 300.0;
    }
    if (k == 2) n.FQ = 5.0;
    m.main.fluid_nodes.push_back(n);
  }
  const double z[] = {8.0, 6.0, 3.0, 0.0}, FL[] = {0.1, 2.0, 4.0, 2.0}, T[] = {300.0, 300.0, 400.0, 350.0};
  for (std::int32_t k = 0; k < 4; ++k) {
    MdbFluidNode n = air_node(10 + k, k == 0 ? 'R' : 'F', 1.0e5 + 11.0 * (8.0 - z[k]), T[k], 0.1, FL[k]);
    n.z = z[k];
    m.main.fluid_nodes.push_back(n);
  }
  for (std::int32_t k = 1; k <= 3; ++k) m.main.links.push_back({.node1 = k, .node2 = k + 1, .flow = 5.0e-4, .fitting_loss = 1.0e12});
  for (std::int32_t k = 10; k <= 12; ++k) m.main.links.push_back({.node1 = k, .node2 = k + 1, .fitting_loss = 1.0e12});
  m.main.gl = {{100, 3, 0.5}};
  fgenfi_control_constants(m.main);
  m.main.control_constants["GRAVZ"] = 9.81;
  m.main.control_constants["TIMEND"] = 10;
  m.main.control_constants["OUTINT"] = 10;
  m.main.control_constants["DTIMEI"] = 0.25;
  m.main.control_constants["FRLXCA"] = 1.0e-12;
  return m;
}

// A 1e-3 m3 AIR tank (node 3: FLA 0.01 m2, FL 0.1 m) at 1e5 Pa and 300 K
// filled from the R node 1 at 1.2e5 Pa and 300 K, either straight through
// link 1 (GP 1) or through the narrow pipe node 2 (FD 2 mm, FL 1 m, FF 1e-7)
// by links 2 and 3 (GP 1e8), which start inactive; all flows 0.
MdbModel fgfill() {
  MdbModel m;
  m.name = "FGFILL";
  m.main.name = "FGFILL";
  MdbFluidNode tank = air_node(3, 'F', 1.0e5, 300.0, 0.1, 0.1);
  tank.FLA = 0.01;
  MdbFluidNode pipe = air_node(2, 'F', 1.0e5, 300.0, 0.002, 1.0);
  pipe.FF = 1.0e-7;
  m.main.fluid_nodes = {air_node(1, 'R', 1.2e5, 300.0, 0.1, 0.1), pipe, tank};
  m.main.links = {{.node1 = 1, .node2 = 3, .fitting_loss = 1.0},
                  {.node1 = 1, .node2 = 2, .fitting_loss = 1.0e8, .status = 'I'},
                  {.node1 = 2, .node2 = 3, .fitting_loss = 1.0e8, .status = 'I'}};
  fgenfi_control_constants(m.main);
  m.main.control_constants["TIMEND"] = 1;
  m.main.control_constants["OUTINT"] = 1;
  m.main.control_constants["DTIMEI"] = 0.01;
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

// Two nodes at 100 and 200 K and a shield at 0 K without heat loads, TABS 0,
// around a boundary at 300 K: the pair joined to each other and to the
// boundary by GL 1 (and by GR 1, inactive), the shield by GR 1 alone. Tight
// energy balances, INBALA = INBALR = 1e-3; the Gear transients' times.
MdbModel noload() {
  MdbModel m;
  m.name = "NOLOAD";
  m.main.name = "NOLOAD";
  m.main.nodes = {{.number = 1, .T = 100, .label = "PANEL"},
                  {.number = 2, .T = 200, .label = "CARD"},
                  {.number = 3, .status = 'B', .T = 300, .label = "SHROUD"},
                  {.number = 4, .T = 0, .label = "SHIELD"}};
  m.main.gl = {{1, 2, 1.0}, {1, 3, 1.0}, {2, 3, 1.0}};
  m.main.gr = {{1, 2, 1.0, 'I'}, {1, 3, 1.0, 'I'}, {2, 3, 1.0, 'I'}, {3, 4, 1.0}};
  usual_control_constants(m.main);
  m.main.control_constants["TABS"] = 0;
  m.main.control_constants["NLOOP"] = 100;
  m.main.control_constants["RELXCA"] = 1.0e-6;
  m.main.control_constants["INBALA"] = 1.0e-3;
  m.main.control_constants["INBALR"] = 1.0e-3;
  m.main.control_constants["TIMEO"] = 0;
  m.main.control_constants["TIMEND"] = 1;
  m.main.control_constants["OUTINT"] = 1;
  m.main.control_constants["DTIMEI"] = 1.0e-3;
  m.main.control_constants["DTMIN"] = 1.0e-9;
  m.main.control_constants["DTMAX"] = 0.25;
  return m;
}

// One node of C 1 joined by GL 1 to a boundary at 0 K, TABS 0, and a node
// without capacitance at 0 K that only an inactive GR 1 (pivot) or an
// active one (pivot_cold) joins to that boundary: in neither has the
// node any conductance.
MdbModel pivot(char activity) {
  MdbModel m;
  m.name = "PIVOT";
  m.main.name = "PIVOT";
  m.main.nodes = {{.number = 1, .T = 2, .C = 1, .label = "MASS"},
                  {.number = 2, .status = 'B', .T = 0, .label = "SINK"},
                  {.number = 3, .T = 0, .label = "PROBE"}};
  m.main.gl = {{1, 2, 1.0}};
  m.main.gr = {{2, 3, 1.0, activity}};
  usual_control_constants(m.main);
  m.main.control_constants["TABS"] = 0;
  m.main.control_constants["TIMEO"] = 0;
  m.main.control_constants["TIMEND"] = 1;
  m.main.control_constants["OUTINT"] = 1;
  m.main.control_constants["DTIMEI"] = 1.0e-3;
  m.main.control_constants["DTMIN"] = 1.0e-9;
  m.main.control_constants["DTMAX"] = 0.25;
  m.main.control_constants["NLOOP"] = 10;
  m.main.control_constants["RELXCA"] = 1.0e-8;
  return m;
}

// Four separate networks for the steady-state iteration, TABS 0, each
// solved on its own with the nodes of the others held as boundaries:
// a loaded node (0.1 W) joined by GL 1e-3 to a boundary at 300 K, an
// unloaded node joined by GL 1e9 to a second boundary at 300 K, and a GL
// 1e12 (inactive) between the two boundaries; a node of 100 W joined by GL 1
// to a boundary at 300 K; a pair joined by GR 100, the first with 1 W, the
// second by GL 0.01 to a boundary at 300 K, and a GL 1000 (inactive)
// between boundaries at 300 and 400 K; a node at 0 K joined by GR 1 to a
// boundary at 300 K, by GL 1 to a node without capacitance and by GL 0.5 to
// a third node, the node without capacitance by GR 0.3 to a sink at 0 K.
MdbModel solvconv() {
  MdbModel m;
  m.name = "SOLVCONV";
  m.main.name = "SOLVCONV";
  m.main.nodes = {{.number = 1, .T = 300, .C = 1, .QI = 0.1, .label = "LOADED"},
                  {.number = 2, .status = 'B', .T = 300, .label = "MOUNT"},
                  {.number = 3, .T = 300, .C = 1, .label = "IDLE"},
                  {.number = 4, .status = 'B', .T = 300, .label = "MOUNT2"},
                  {.number = 5, .T = 300, .C = 1, .QI = 100, .label = "HEATED"},
                  {.number = 6, .status = 'B', .T = 300, .label = "BASE"},
                  {.number = 7, .T = 300, .C = 1, .QI = 1, .label = "EMITTER"},
                  {.number = 8, .T = 300, .C = 1, .label = "RECEIVER"},
                  {.number = 9, .status = 'B', .T = 300, .label = "SINK300"},
                  {.number = 10, .status = 'B', .T = 300, .label = "COLD"},
                  {.number = 11, .status = 'B', .T = 400, .label = "HOT"},
                  {.number = 12, .T = 0, .C = 1, .label = "D1"},
                  {.number = 13, .status = 'B', .T = 300, .label = "SUN"},
                  {.number = 14, .T = 0, .label = "A2"},
                  {.number = 15, .T = 0, .C = 1, .label = "D3"},
                  {.number = 16, .status = 'B', .T = 0, .label = "SPACE"}};
  m.main.gl = {{1, 2, 1.0e-3}, {2, 4, 1.0e12, 'I'}, {3, 4, 1.0e9},   {5, 6, 1.0},
               {8, 9, 0.01},   {10, 11, 1000.0, 'I'}, {12, 14, 1.0}, {12, 15, 0.5}};
  m.main.gr = {{7, 8, 100.0}, {12, 13, 1.0}, {14, 16, 0.3}};
  usual_control_constants(m.main);
  m.main.control_constants["TABS"] = 0;
  m.main.control_constants["STEFAN"] = 5.670374419e-8;
  m.main.control_constants["NLOOP"] = 1000;
  m.main.control_constants["RELXCA"] = 0.01;
  return m;
}

}  // namespace

std::optional<MdbModel> bundled_model(std::string_view name) {
  if (auto fluid = fluid_transient_model(name)) return fluid;
  if (auto cold = cold_start_model(name)) return cold;
  if (auto forward = forward_radiation_model(name)) return forward;
  if (auto warm = warm_start_model(name)) return warm;
  if (name == "minimal") return minimal();
  if (name == "example") return example();
  if (name == "threenode") return threenode();
  if (name == "frame") return frame();
  if (name == "twonode") return twonode();
  if (name == "chain") return chain();
  if (name == "decay") return decay();
  if (name == "stiffpair") return stiffpair();
  if (name == "radiator") return radiator();
  if (name == "cyclic") return cyclic();
  if (name == "acdramp") return acdramp();
  if (name == "heatpipe") return heatpipe();
  if (name == "hotplate") return hotplate();
  if (name == "parallel") return parallel();
  if (name == "panels") return panels();
  if (name == "gear") return gear();
  if (name == "interp") return interp();
  if (name == "finits") return finits();
  if (name == "modal") return modal();
  if (name == "modaltie") return modaltie();
  if (name == "tiedpair") return tiedpair();
  if (name == "tiedheat") return tiedheat();
  if (name == "modalneg") return modalneg();
  if (name == "fgpipe") return fgpipe();
  if (name == "fgtank") return fgtank();
  if (name == "fgdnode") return fgdnode();
  if (name == "fgbnode") return fgbnode();
  if (name == "fgcolumn") return fgcolumn();
  if (name == "fgheatcol") return fgheatcol();
  if (name == "fgfill") return fgfill();
  if (name == "noload") return noload();
  if (name == "pivot") return pivot('I');
  if (name == "pivot_cold") return pivot('A');
  if (name == "solvconv") return solvconv();
  return std::nullopt;
}

std::vector<std::string_view> bundled_model_names() { 
  std::vector<std::string_view> names = {"minimal", "example", "threenode", "frame", "twonode", "chain", "decay", "stiffpair", "radiator", "cyclic", "acdramp",
          "heatpipe", "hotplate", "parallel", "panels", "gear", "interp", "modal", "modaltie", "tiedpair", "tiedheat", "modalneg", "finits", "fgpipe", "fgtank", "fgdnode", "fgbnode", "fgcolumn", "fgheatcol", "fgfill", "noload", "pivot", "pivot_cold", "solvconv"};
  for (std::string_view name : fluid_transient_model_names()) names.push_back(name);
  for (std::string_view name : cold_start_model_names()) names.push_back(name);
  for (std::string_view name : forward_radiation_model_names()) names.push_back(name);
  for (std::string_view name : warm_start_model_names()) names.push_back(name);
  return names;
}

bool prepare_bundled_run(std::string_view name) {
  const auto model = bundled_model(name);
  if (!model) return false;
  apply_model_sizes(*model);
  return write_mdb(model->name.substr(0, 8) + ".MDB", *model) && write_acd(model->name + ".acd");
}

bool load_model(const MdbModel& model) {
  if (!write_mdb(model.name.substr(0, 8) + ".MDB", model) || !write_acd(model.name + ".acd")) return false;
  std::int32_t status = -1;
  return exit_code_of([&] { status = load_written_model(model); }) == -1 && status == 0;
}

std::int32_t load_written_model(const MdbModel& model) {
  apply_model_sizes(model);
  allocate_global_arrays(model.name);
  JOBINF.JobName = model.name;
  std::int32_t status = -1;
  SCOMLD(10, status);
  return status;
}

}  // namespace tna::testing
