// The fluid-loop transient model descriptions: fluid nodes, links and the
// control constants of FLTMTS.
#include "support/mdb_fluid_models.h"

#include <bit>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "store/real_tests.h"

namespace tna::testing {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kGravity = 9.80665;

MdbFluidNode air_node(std::int32_t number, char status, double P, double FD, double FLA, double FL, double FF) {
  MdbFluidNode n;
  n.number = number;
  n.status = status;
  n.P = P;
  n.T = 300.0;
  n.FD = FD;
  n.FLA = FLA;
  n.FL = FL;
  n.VOL = FLA * FL;
  n.FF = FF;
  n.fluid = "AIR";
  n.VQ = 1.0;
  n.regime = "VAP";
  n.state = "P&T";
  return n;
}

MdbMassFlowLink link(std::int32_t from, std::int32_t to, double flow, double GP) {
  MdbMassFlowLink l;
  l.node1 = from;
  l.node2 = to;
  l.flow = flow;
  l.fitting_loss = GP;
  return l;
}

// The undefined marker in both words of a real, as a data base may carry it:
// as a double a NaN, read as undefined by its first word alone.
double undefined_in_both_words() { return std::bit_cast<double>(0x7fffffff7fffffffull); }

// The control constants every FLTMTS model here shares: TABS = PABS = 0, no
// gravity, NLOOP 200, DAMPM 0.5, MINFLO 1e-9 kg/s, MINDP 1e-3 Pa.
void fltmts_constants(std::map<std::string, double>& c) {
  c["LENGTH"] = 60;
  c["WIDTH"] = 132;
  c["MLEVEL"] = 0;
  c["STEFAN"] = 5.67e-8;
  c["STEPCT"] = 0;
  c["LOOPCT"] = 0;
  c["TABS"] = 0;
  c["PABS"] = 0;
  c["GRAVX"] = 0;
  c["GRAVY"] = 0;
  c["GRAVZ"] = 0;
  c["TIMEO"] = 0;
  c["NLOOP"] = 200;
  c["DAMPM"] = 0.5;
  c["MINFLO"] = 1.0e-9;
  c["MINDP"] = 1.0e-3;
}

MdbNode thermal_node(std::int32_t number, char status, double T, double C, double QI = 0.0) {
  MdbNode n;
  n.number = number;
  n.status = status;
  n.T = T;
  n.C = C;
  n.QI = QI;
  return n;
}

MdbModel fltstart(double gravz) {
  MdbModel m;
  m.name = "FLTSTART";
  m.main.name = "FLTSTART";
  std::vector<MdbFluidNode>& f = m.main.fluid_nodes;
  std::vector<MdbMassFlowLink>& l = m.main.links;
  // Pipe, nodes 1 to 6: D 4 mm, 0.25 m per node, rough (FF 1e-6) inside only,
  // 200 Pa; flows start at half the Hagen-Poiseuille flow.
  const double D = 0.004, A = kPi * D * D / 4.0;
  for (std::int32_t k = 1; k <= 6; ++k) {
    const bool end = k == 1 || k == 6;
    f.push_back(air_node(k, end ? 'R' : 'F', k == 1 ? 100200.0 : k == 6 ? 1.0e5 : 100100.0, D, A, 0.25,
                         end ? 0.0 : 1.0e-6));
  }
  for (std::int32_t k = 1; k <= 5; ++k) l.push_back(link(k, k + 1, 3.95e-5, 1.0e12));
  // Channel, nodes 11 to 15: R 100400 Pa to J 1e5 Pa through four smooth
  // links of GP 1; flows start at half the answer.
  const double D2 = std::sqrt(4.0e-4 / kPi);
  for (std::int32_t k = 11; k <= 15; ++k) {
    f.push_back(air_node(k, k == 11 ? 'R' : k == 15 ? 'J' : 'F', k == 11 ? 100400.0 : k == 15 ? 1.0e5 : 100200.0, D2,
                         1.0e-4, 0.1, 0.0));
  }
  for (std::int32_t k = 11; k <= 14; ++k) l.push_back(link(k, k + 1, 7.6e-4, 1.0));
  // Column, nodes 21 (z 0, R at 1e5 Pa) and 22 (z 10 m, starting at 99880 Pa).
  f.push_back(air_node(21, 'R', 1.0e5, D2, 1.0e-4, 1.0, 0.0));
  f.push_back(air_node(22, 'F', 99880.0, D2, 1.0e-4, 1.0, 0.0));
  f.back().z = 10.0;
  l.push_back(link(21, 22, 0.0, 1.0));

  std::map<std::string, double>& c = m.main.control_constants;
  fltmts_constants(c);
  c["GRAVZ"] = gravz;
  c["TIMEND"] = 10;
  c["OUTINT"] = 10;
  c["DTIMEI"] = 1;
  c["FSTEPS"] = 1;
  c["RELXCA"] = 0.01;
  c["FRLXCA"] = 0.01;
  c["RELXMA"] = 1.0e-10;
  return m;
}

// The heated channel: R 11 (100400 Pa) - F 12 - F 13 - F 14 - J 15 (1e5 Pa),
// smooth links of GP 1, FLA 1e-4 m^2 and FL 0.1 m; each F node joined by GL
// 1 W/K to a wall (D 1 to 3, C 0.1 J/K, QI 1 W). 5 s in thermal steps of
// 1/16 s cut into 4 sub-steps.
MdbModel fltmts_channel() {
  MdbModel m;
  m.name = "FLTMTSCHANNEL";
  m.main.name = "FLTMTSCHANNEL";
  const double D = std::sqrt(4.0e-4 / kPi);
  for (std::int32_t k = 11; k <= 15; ++k) {
    m.main.fluid_nodes.push_back(air_node(k, k == 11 ? 'R' : k == 15 ? 'J' : 'F',
                                          k == 11 ? 100400.0 : k == 15 ? 1.0e5 : 100200.0, D, 1.0e-4, 0.1, 0.0));
  }
  for (std::int32_t k = 11; k <= 14; ++k) m.main.links.push_back(link(k, k + 1, 7.6e-4, 1.0));
  for (std::int32_t k = 1; k <= 3; ++k) {
    m.main.nodes.push_back(thermal_node(k, 'D', 300.0, 0.1, 1.0));
    m.main.gl.push_back({k, 11 + k, 1.0});
  }
  std::map<std::string, double>& c = m.main.control_constants;
  fltmts_constants(c);
  c["TIMEND"] = 5;
  c["OUTINT"] = 5;
  c["DTIMEI"] = 0.0625;
  c["FSTEPS"] = 4;
  c["RELXCA"] = 1.0e-10;
  c["FRLXCA"] = 1.0e-10;
  c["RELXMA"] = 1.0e-10;
  return m;
}

// Two networks without links: D 1 (C 1000 J/K, 400 K) joined by GL 10 W/K to
// the R fluid node 11 at 300 K; the F node 12 (AIR at 1e5 Pa and 300 K, FLA
// 1 m^2, FL 0.855 m: rho cp VOL about 1000 J/K) joined by GL 10 W/K to the B
// wall 2 at 299 K, which also faces the arithmetic node 3 (QI `qi`) through
// GR 1e-4 m^2. 500 s in thermal steps of 10 s cut into 2 sub-steps.
MdbModel fltmts(double qi) {
  MdbModel m;
  m.name = "FLTMTS";
  m.main.name = "FLTMTS";
  m.main.nodes = {thermal_node(1, 'D', 400.0, 1000.0), thermal_node(2, 'B', 299.0, 0.0),
                  thermal_node(3, 'D', 299.0, 0.0, qi)};
  m.main.fluid_nodes = {air_node(11, 'R', 1.0e5, 1.0, 1.0, 1.0, 0.0), air_node(12, 'F', 1.0e5, 1.0, 1.0, 0.855, 0.0)};
  m.main.gl = {{1, 11, 10.0}, {12, 2, 10.0}};
  m.main.gr = {{3, 2, 1.0e-4}};
  std::map<std::string, double>& c = m.main.control_constants;
  fltmts_constants(c);
  c["TIMEND"] = 500;
  c["OUTINT"] = 100;
  c["DTIMEI"] = 10;
  c["FSTEPS"] = 2;
  c["RELXCA"] = 1.0e-11;
  c["FRLXCA"] = 1.0e-11;
  c["RELXMA"] = 1.0e-10;
  return m;
}

// The control constants every whole run of the fluid-loop transients here
// shares: AIR at TABS = PABS = 0, the hydraulic settings of fltstart.
std::map<std::string, double> run_constants(double timend, double outint) {
  return {{"LENGTH", 60},   {"WIDTH", 132},      {"MLEVEL", 0},      {"STEFAN", 5.67e-8}, {"STEPCT", 0},
          {"LOOPCT", 0},    {"TABS", 0},         {"PABS", 0},        {"GRAVX", 0},        {"GRAVY", 0},
          {"GRAVZ", 0},     {"TIMEO", 0},        {"TIMEND", timend}, {"OUTINT", outint},  {"NLOOP", 100},
          {"RELXCA", 1e-9}, {"FRLXCA", 1.0e-9},  {"RELXMA", 1.0e-10}, {"DAMPM", 0.5},     {"MINFLO", 1.0e-9},
          {"MINDP", 1.0e-3}};
}

// D node 1 (C 1000 J/K, 400 K) with GL 10 W/K to the R node 2 at 300 K, no
// links; DTMAX 10 and DTIMEI 10, RLCOUR and DTCOUR undefined.
MdbModel fltlumped() {
  MdbModel m;
  m.name = "FLTLUMPED";
  m.main.name = "FLTLUMPED";
  m.main.nodes = {{.number = 1, .T = 400, .C = 1000}};
  m.main.fluid_nodes = {air_node(2, 'R', 1.0e5, 0.01, 1.0e-4, 1.0, 0.0)};
  m.main.gl = {{.node1 = 1, .node2 = 2, .value = 10}};
  m.main.control_constants = run_constants(500, 100);
  m.main.control_constants["DTMAX"] = 10;
  m.main.control_constants["DTIMEI"] = 10;
  return m;
}

// The heated channel R 11 (100400 Pa) -> F 12 -> F 13 -> F 14 -> J 15 (1e5
// Pa), FLA 1e-4 m2, FL 0.1 m, smooth, GP 1 per link, each F node joined by
// GL 1 W/K to its D wall 22, 23, 24 (C 0.1 J/K, QI 1 W); all at 300 K with
// the flows near their answer. RLCOUR 1, DTIMEI 0.05, 5 s.
MdbModel fltchannel() {
  MdbModel m;
  m.name = "FLTCHANNEL";
  m.main.name = "FLTCHANNEL";
  const double D = std::sqrt(4.0e-4 / kPi);
  for (std::int32_t k = 11; k <= 15; ++k) {
    m.main.fluid_nodes.push_back(air_node(k, k == 11 ? 'R' : k == 15 ? 'J' : 'F',
                                          k == 11 ? 100400.0 : k == 15 ? 1.0e5 : 100200.0, D, 1.0e-4, 0.1, 0.0));
    if (k < 15) m.main.links.push_back(link(k, k + 1, 1.5e-3, 1.0));
  }
  for (std::int32_t k = 12; k <= 14; ++k) {
    m.main.nodes.push_back({.number = k + 10, .T = 300, .C = 0.1, .QI = 1});
    m.main.gl.push_back({.node1 = k, .node2 = k + 10, .value = 1});
  }
  m.main.control_constants = run_constants(5, 5);
  m.main.control_constants["RLCOUR"] = 1;
  m.main.control_constants["DTIMEI"] = 0.05;
  return m;
}

// One F node 1 of AIR (FL 1 m, FLA 0.855 m2: rho cp VOL about 1000 J/K) at
// 300 K without links, GL 10 W/K to the B wall 2 at 299 K; DTIMEI 10 over
// 100 s.
MdbModel fltwall() {
  MdbModel m;
  m.name = "FLTWALL";
  m.main.name = "FLTWALL";
  m.main.nodes = {{.number = 2, .status = 'B', .T = 299}};
  m.main.fluid_nodes = {air_node(1, 'F', 1.0e5, 1.0, 0.855, 1.0, 0.0)};
  m.main.gl = {{.node1 = 1, .node2 = 2, .value = 10}};
  m.main.control_constants = run_constants(100, 100);
  m.main.control_constants["DTIMEI"] = 10;
  return m;
}

// AIR F nodes 1 to 3 (FD 0.05 m, FL 1 m, 1e5 Pa, 300 K, node 3 at 304.97 K)
// and the R outlet 4, without links; node 3 joined by GL 0.5 W/K to the D
// wall 101 (C 50 J/K, QI 10 W, 300 K): node 3's storage ratio is about
// 4.56 s, the wall's 100 s. 60 s, outputs every 30 s; DTIMEI 1 and FSTEPS 1
// for FLTNTS and FLTMTS.
MdbModel fltnolinks() {
  MdbModel m;
  m.name = "FLTNOLINKS";
  m.main.name = "FLTNOLINKS";
  m.main.nodes = {thermal_node(101, 'D', 300.0, 50.0, 10.0)};
  const double FD = 0.05, FLA = kPi * FD * FD / 4.0;
  for (std::int32_t k = 1; k <= 4; ++k) {
    m.main.fluid_nodes.push_back(air_node(k, k == 4 ? 'R' : 'F', 1.0e5, FD, FLA, 1.0, 0.0));
  }
  m.main.fluid_nodes[2].T = 304.97;
  m.main.gl = {{3, 101, 0.5}};
  m.main.control_constants = run_constants(60, 30);
  m.main.control_constants["DTIMEI"] = 1;
  m.main.control_constants["FSTEPS"] = 1;
  return m;
}

// The control constants of the channels below: those of every whole run,
// steps of at most 1 s.
std::map<std::string, double> channel_constants(double timend, double outint) {
  std::map<std::string, double> c = run_constants(timend, outint);
  c["RLCOUR"] = 1.0;
  c["DTMIN"] = 1.0e-3;
  c["DTIMEI"] = 1;
  c["DTMAX"] = 1;
  return c;
}

// An AIR channel R 1 -> F 2 -> J 3 (0.02 m2, 1 m) without walls: 20 Pa over
// two links of GP 2.5e-5 drive about 4.8e-4 kg/s, so F's residence time
// is about 48 s.
MdbModel lagchan() {
  MdbModel m;
  m.name = "LAGCHAN";
  m.main.name = "LAGCHAN";
  const double FD = 0.16, FLA = 0.02;
  m.main.fluid_nodes = {air_node(1, 'R', 100020.0, FD, FLA, 1.0, 0.0), air_node(2, 'F', 100010.0, FD, FLA, 1.0, 0.0),
                        air_node(3, 'J', 1.0e5, FD, FLA, 1.0, 0.0)};
  m.main.links = {link(1, 2, 4.8e-4, 2.5e-5), link(2, 3, 4.8e-4, 2.5e-5)};
  m.main.control_constants = channel_constants(200, 1);
  return m;
}

// Saturated AIRW at 20 C (PHI 1) through R 11 -> F 12 -> J 13 (0.02 m2, 0.1 m)
// at about 5e-3 kg/s, F joined by GL 1 W/K to boundary wall 1 at 10 C, below
// the dew point. The real user constant SOLN names the solution: 2 FLTNTS,
// 3 FLTNTF.
MdbModel humidchan(double solution) {
  MdbModel m;
  m.name = "HUMIDCHAN";
  m.main.name = "HUMIDCHAN";
  m.main.nodes = {thermal_node(1, 'B', 283.15, 0.0)};
  const double FD = 0.16, FLA = 0.02;
  m.main.fluid_nodes = {air_node(11, 'R', 100020.0, FD, FLA, 0.1, 0.0), air_node(12, 'F', 100010.0, FD, FLA, 0.1, 0.0),
                        air_node(13, 'J', 1.0e5, FD, FLA, 0.1, 0.0)};
  for (MdbFluidNode& n : m.main.fluid_nodes) {
    n.fluid = "AIRW";
    n.T = 293.15;
    n.PHI = 1.0;
  }
  m.main.links = {link(11, 12, 5.0e-3, 2.9e-3), link(12, 13, 5.0e-3, 2.9e-3)};
  m.main.gl = {MdbConductor{12, 1, 1.0}};
  m.main.real_constants = {{"SOLN", solution}};
  m.main.control_constants = channel_constants(60, 10);
  m.main.control_constants["DTPMAX"] = 10;
  return m;
}

// One AIRW F node 11 (1e-3 m3, 101325 Pa) saturated at 20 C without links,
// GL 1 W/K to boundary wall 1 at 10 C; FLTNTF in steps of at most 0.2 s
// over 30 s.
MdbModel humidwall() {
  MdbModel m;
  m.name = "HUMIDWALL";
  m.main.name = "HUMIDWALL";
  m.main.nodes = {thermal_node(1, 'B', 283.15, 0.0)};
  m.main.fluid_nodes = {air_node(11, 'F', 101325.0, 0.1, 0.01, 0.1, 0.0)};
  m.main.fluid_nodes[0].fluid = "AIRW";
  m.main.fluid_nodes[0].T = 293.15;
  m.main.fluid_nodes[0].PHI = 1.0;
  m.main.gl = {MdbConductor{11, 1, 1.0}};
  m.main.control_constants = channel_constants(30, 30);
  m.main.control_constants["DTMAX"] = 0.2;
  return m;
}

// A condensing AIRW channel (TABS = PABS = 0): F nodes 1 to 5 (FD 0.05 m,
// FL 1 m, 1e5 Pa, 300 K, PHI 0.7, P&T) and the R outlet 6, links 1 -> 2 ->
// ... -> 6 of 2e-4 kg/s (GP 1e8); node 1 fed by a mass source of 2e-4 kg/s
// at 300 K with FW 0.0157862 and warmed by GL 0.2 W/K from boundary 101 at
// 320 K; node 2 cooled by GL 0.4 W/K from boundary 102 at 297 K; nodes 3 to
// 5 each GL 2 W/K to the arithmetic wall 103, itself GL 20 W/K to boundary
// 104 at 283 K, below the dew point (294.06 K). DAMPM 1, NLOOP 200, steps of
// `dt`, 160 s; the real user constant SOLN names the solution: 1 FLTMTS, 2
// FLTNTS, 3 FLTNTF, 4 FGENFI. `P` is every node's pressure; `change`, when
// given, changes the nodes after.
MdbModel humidcond(double solution, double dt, double P = 1.0e5,
                   void (*change)(std::vector<MdbFluidNode>&) = nullptr) {
  MdbModel m;
  m.name = "HUMIDCOND";
  m.main.name = "HUMIDCOND";
  m.main.nodes = {thermal_node(101, 'B', 320.0, 0.0), thermal_node(102, 'B', 297.0, 0.0),
                  thermal_node(103, 'D', 290.0, 0.0), thermal_node(104, 'B', 283.0, 0.0)};
  const double FD = 0.05, FLA = kPi * FD * FD / 4.0;
  for (std::int32_t k = 1; k <= 6; ++k) {
    MdbFluidNode n = air_node(k, k == 6 ? 'R' : 'F', P, FD, FLA, 1.0, 0.0);
    n.fluid = "AIRW";
    n.PHI = 0.7;
    m.main.fluid_nodes.push_back(n);
    if (k < 6) m.main.links.push_back(link(k, k + 1, 2.0e-4, 1.0e8));
  }
  m.main.fluid_nodes[0].FM = 2.0e-4;
  m.main.fluid_nodes[0].FR = 300.0;
  m.main.fluid_nodes[0].FW = 0.0157862;
  if (change != nullptr) change(m.main.fluid_nodes);
  m.main.gl = {{1, 101, 0.2}, {2, 102, 0.4}, {3, 103, 2.0}, {4, 103, 2.0}, {5, 103, 2.0}, {103, 104, 20.0}};
  m.main.real_constants = {{"SOLN", solution}};
  std::map<std::string, double>& c = m.main.control_constants;
  c = run_constants(160, 20);
  c["NLOOP"] = 200;
  c["DAMPM"] = 1;
  c["RELXCA"] = 1.0e-8;
  c["FRLXCA"] = 1.0e-8;
  c["RELXMA"] = 1.0e-8;
  c["DTIMEI"] = dt;
  c["DTMAX"] = dt;
  c["FSTEPS"] = 1;
  return m;
}

// A condensing AIRW channel at 0.2 bar (TABS = PABS = 0): F nodes 1 to 12
// (FD 0.05 m, FL 1 m, 2e4 Pa, 305 K, PHI 0.9) and the R outlet 13, links 1
// -> 2 -> ... -> 13 of 3e-4 kg/s (GP 1e8); node 1 fed by a mass source of
// 3e-4 kg/s at 305 K with FW 0.181104 (PHI 0.95). Nodes 4 to 12 each GL 3
// W/K to a wall of their own, 104 to 112 (the even nodes' walls arithmetic,
// the odd ones' C 200 J/K, all from 290 K), every wall GL 10 W/K to the
// boundary 200 at 278 K. DAMPM 1, NLOOP 200, DTIMEI = DTMAX = 20 s, DTPMAX
// 2, DTMIN 0, FSTEPS 1, RLCOUR 1, 160 s printed every 20 s; the real user
// constant SOLN names the solution: 1 FLTMTS, 2 FLTNTS, 3 FLTNTF.
MdbModel condchan(double solution) {
  MdbModel m;
  m.name = "CONDCHAN";
  m.main.name = "CONDCHAN";
  const double FD = 0.05, FLA = kPi * FD * FD / 4.0;
  for (std::int32_t k = 1; k <= 13; ++k) {
    MdbFluidNode n = air_node(k, k == 13 ? 'R' : 'F', 2.0e4, FD, FLA, 1.0, 0.0);
    n.fluid = "AIRW";
    n.T = 305.0;
    n.PHI = 0.9;
    m.main.fluid_nodes.push_back(n);
    if (k < 13) m.main.links.push_back(link(k, k + 1, 3.0e-4, 1.0e8));
  }
  m.main.fluid_nodes[0].FM = 3.0e-4;
  m.main.fluid_nodes[0].FR = 305.0;
  m.main.fluid_nodes[0].FW = 0.181104;
  for (std::int32_t k = 4; k <= 12; ++k) {
    m.main.nodes.push_back(thermal_node(100 + k, 'D', 290.0, k % 2 == 0 ? 0.0 : 200.0));
    m.main.gl.push_back({k, 100 + k, 3.0});
    m.main.gl.push_back({100 + k, 200, 10.0});
  }
  m.main.nodes.push_back(thermal_node(200, 'B', 278.0, 0.0));
  m.main.real_constants = {{"SOLN", solution}};
  std::map<std::string, double>& c = m.main.control_constants;
  c = run_constants(160, 20);
  c["NLOOP"] = 200;
  c["DAMPM"] = 1;
  c["RELXCA"] = 1.0e-8;
  c["FRLXCA"] = 1.0e-8;
  c["RELXMA"] = 1.0e-8;
  c["DTIMEI"] = 20;
  c["DTMAX"] = 20;
  c["DTMIN"] = 0;
  c["DTPMAX"] = 2;
  c["FSTEPS"] = 1;
  c["RLCOUR"] = 1;
  return m;
}

// condchan's channel under FLTNTS with its sink a node of 1e8 J/K from 278
// K in place of the boundary, so that the heat the walls pass to it is the
// heat it holds (7 kJ over 60 s raise it by 7e-5 K).
MdbModel condchan_held_sink() {
  MdbModel m = condchan(2.0);
  for (MdbNode& n : m.main.nodes) {
    if (n.number == 200) n = thermal_node(200, 'D', 278.0, 1.0e8);
  }
  return m;
}

// condchan's channel with a chain of walls without capacitance in place of
// its walls: nodes 4 to 12 each GL 3 W/K to a wall of their own (101 to 109,
// from 290 K), each wall GL 10 W/K to the boundary 999 at 278 K and 1000 W/K
// to the next. Dry (PHI 0 and FW 0), or with `humid` air at PHI 0.95 and its
// source as humid. NLOOPT 200, DTIMEI = DTMAX = 0.25 s, no DTPMAX, 20 s
// printed every second; SOLN as condchan's.
MdbModel wallchain(bool humid, double solution) {
  MdbModel m = condchan(solution);
  m.name = "WALLCHAIN";
  m.main.name = "WALLCHAIN";
  for (MdbFluidNode& n : m.main.fluid_nodes) n.PHI = humid ? 0.95 : 0.0;
  if (!humid) m.main.fluid_nodes[0].FW = 0.0;
  m.main.nodes.clear();
  m.main.gl.clear();
  for (std::int32_t k = 1; k <= 9; ++k) {
    m.main.nodes.push_back(thermal_node(100 + k, 'D', 290.0, 0.0));
    m.main.gl.push_back({k + 3, 100 + k, 3.0});
    m.main.gl.push_back({100 + k, 999, 10.0});
    if (k < 9) m.main.gl.push_back({100 + k, 101 + k, 1000.0});
  }
  m.main.nodes.push_back(thermal_node(999, 'B', 278.0, 0.0));
  std::map<std::string, double>& c = m.main.control_constants;
  c["TIMEND"] = 20;
  c["OUTINT"] = 1;
  c["NLOOPT"] = 200;
  c["DTIMEI"] = 0.25;
  c["DTMAX"] = 0.25;
  c.erase("DTPMAX");
  return m;
}

// A humid channel at 1 bar (TABS = PABS = 0): AIRW F nodes 1 to 6 (FD 0.05
// m, FL 1 m, 1e5 Pa, 300 K, PHI 0.5, dew point 288.6 K) and the R outlet
// 7, links 1 -> ... -> 7 of 2e-4 kg/s (GP 1e8); node 1 fed by a mass source
// of 2e-4 kg/s at 300 K with FW 0.0111945 (PHI 0.5). Nodes 4 to 6 each GL 2 W/K to the
// arithmetic wall 104, itself GL 20 W/K to the boundary 105 at 283 K. The
// real user constant SOLN names the solution: 1 FLTMTS, 2 FLTNTS. DAMPM 1,
// NLOOP 200, DTIMEI = DTMAX = 20 s, DTPMAX not set, FSTEPS 1, 160 s printed
// every 20 s.
MdbModel humidcold(double solution) {
  MdbModel m;
  m.name = "HUMIDCOLD";
  m.main.name = "HUMIDCOLD";
  const double FD = 0.05, FLA = kPi * FD * FD / 4.0;
  for (std::int32_t k = 1; k <= 7; ++k) {
    MdbFluidNode n = air_node(k, k == 7 ? 'R' : 'F', 1.0e5, FD, FLA, 1.0, 0.0);
    n.fluid = "AIRW";
    n.PHI = 0.5;
    m.main.fluid_nodes.push_back(n);
    if (k < 7) m.main.links.push_back(link(k, k + 1, 2.0e-4, 1.0e8));
  }
  m.main.fluid_nodes[0].FM = 2.0e-4;
  m.main.fluid_nodes[0].FR = 300.0;
  m.main.fluid_nodes[0].FW = 0.0111945;
  m.main.nodes = {thermal_node(104, 'D', 290.0, 0.0), thermal_node(105, 'B', 283.0, 0.0)};
  m.main.gl = {{4, 104, 2.0}, {5, 104, 2.0}, {6, 104, 2.0}, {104, 105, 20.0}};
  m.main.real_constants = {{"SOLN", solution}};
  std::map<std::string, double>& c = m.main.control_constants;
  c = run_constants(160, 20);
  c["NLOOP"] = 200;
  c["DAMPM"] = 1;
  c["RELXCA"] = 1.0e-8;
  c["FRLXCA"] = 1.0e-8;
  c["RELXMA"] = 1.0e-8;
  c["DTIMEI"] = 20;
  c["DTMAX"] = 20;
  c["FSTEPS"] = 1;
  return m;
}

// An air-cooled electronics rack (TABS = PABS = 0). Boards 1, 2, 3 (C 600
// J/K, QI 50, 70 and 40 W), each GL 6 W/K to its rack air node 12, 13, 14 and
// 0.8 W/K to the chassis 4 (C 4000 J/K), which has 3 W/K to the room, the
// boundary 7 at 295 K; a heater pad 5 (C 40 J/K, GL 2 W/K to board 1); the
// coil metal 6 (C 300 J/K), GL 15 W/K to the coil air 11 and 40 W/K to the
// coil tube 22. Air (AIRW, 1 bar, PHI 0, FD 0.05 m, FL 0.3 m): the inlet
// reservoir 10 at 300 K -> 11 -> 12 -> 13 -> 14 -> the outlet reservoir 15,
// links of GP 1 (about 6.8e-3 kg/s under the fan's 30 Pa, which VARIABLES1
// sets on the first link: the coil air, 0.7 J/K, is replaced every 0.10 s).
// Chilled water (WATER, 3 bar, the same ducts): the supply reservoir 20 at
// 280 K -> 21 -> 22 -> the return reservoir 23, GP 1, a pump of 20 kPa on
// the link 20 -> 21. The real user constants: EVERY 1 prints the state after
// every step; SOLN 1 FLTMTS, 2 FLTNTS; TSTART the start temperature of the
// thermal nodes but the room (278 K, a cold start; the air starts at 300 K,
// the water at 280 K).
// DTIMEI 5 s, DAMPM 0.5, NLOOP 200, RELXCA and FRLXCA 1e-3, RELXMA 1e-6,
// FSTEPS 1, 600 s printed every 50 s.
MdbModel rack() {
  MdbModel m;
  m.name = "RACK";
  m.main.name = "RACK";
  m.main.nodes = {thermal_node(1, 'D', 278.0, 600.0, 50.0), thermal_node(2, 'D', 278.0, 600.0, 70.0),
                  thermal_node(3, 'D', 278.0, 600.0, 40.0), thermal_node(4, 'D', 278.0, 4000.0),
                  thermal_node(5, 'D', 278.0, 40.0),        thermal_node(6, 'D', 278.0, 300.0),
                  thermal_node(7, 'B', 295.0, 0.0)};
  const double FD = 0.05, FLA = kPi * FD * FD / 4.0, FL = 0.3;
  for (std::int32_t k = 10; k <= 15; ++k) {
    const bool reservoir = k == 10 || k == 15;
    MdbFluidNode n = air_node(k, reservoir ? 'R' : 'F', 1.0e5, FD, FLA, FL, 0.0);
    n.fluid = "AIRW";
    n.PHI = 0.0;
    m.main.fluid_nodes.push_back(n);
    if (k < 15) m.main.links.push_back(link(k, k + 1, 6.8e-3, 1.0));
  }
  for (std::int32_t k = 20; k <= 23; ++k) {
    const bool reservoir = k == 20 || k == 23;
    MdbFluidNode n = air_node(k, reservoir ? 'R' : 'F', 3.0e5, FD, FLA, FL, 0.0);
    n.fluid = "WATER";
    n.T = 280.0;
    n.VQ = 0.0;
    n.regime = "LIQ";
    m.main.fluid_nodes.push_back(n);
    if (k < 23) m.main.links.push_back(link(k, k + 1, 0.2, 1.0));
  }
  m.main.gl = {{1, 12, 6.0}, {2, 13, 6.0}, {3, 14, 6.0}, {1, 4, 0.8}, {2, 4, 0.8}, {3, 4, 0.8},
               {4, 7, 3.0},  {5, 1, 2.0},  {6, 11, 15.0}, {6, 22, 40.0}};
  m.main.real_constants = {{"EVERY", 0.0}, {"SOLN", 2.0}, {"TSTART", 278.0}};
  std::map<std::string, double>& c = m.main.control_constants;
  c = run_constants(600, 50);
  c["NLOOP"] = 200;
  c["DAMPM"] = 0.5;
  c["RELXCA"] = 1.0e-3;
  c["FRLXCA"] = 1.0e-3;
  c["RELXMA"] = 1.0e-6;
  c["DTIMEI"] = 5;
  c["FSTEPS"] = 1;
  return m;
}

// A WATER channel (TABS = PABS = 0): R 1 at 353.15 K (80 C) -> F 2 -> F 3
// -> J 4 at 1e5 Pa, FLA 1e-4 m2, FL 0.1 m, smooth links of GP 1e-3 that
// carry about 1e-3 kg/s; F 2 and F 3 heated by FQ q2 and q3, F 2 starting at
// t2. The real user constant SOLN names the solution: 1 FLTMTS, 2 FLTNTS, 3
// FLTNTF. 60 s in steps of at most 1 s; NLOOPH and NLOOPT undefined, RELXCC
// undefined in both words.
MdbModel waterchan(double solution, double q2, double q3, double t2 = 353.15) {
  MdbModel m;
  m.name = "WATERCHAN";
  m.main.name = "WATERCHAN";
  const double D = std::sqrt(4.0e-4 / kPi);
  const double P[] = {100154.6, 100103.0, 100051.5, 1.0e5};
  const char status[] = {'R', 'F', 'F', 'J'};
  for (std::int32_t k = 1; k <= 4; ++k) {
    MdbFluidNode n = air_node(k, status[k - 1], P[k - 1], D, 1.0e-4, 0.1, 0.0);
    n.fluid = "WATER";
    n.T = 353.15;
    n.VQ = 0.0;
    n.regime = "LIQ";
    m.main.fluid_nodes.push_back(n);
    if (k < 4) m.main.links.push_back(link(k, k + 1, 1.0e-3, 1.0e-3));
  }
  m.main.fluid_nodes[1].T = t2;
  m.main.fluid_nodes[1].FQ = q2;
  m.main.fluid_nodes[2].FQ = q3;
  m.main.real_constants = {{"SOLN", solution}};
  m.main.control_constants = channel_constants(60, 10);
  m.main.control_constants["FSTEPS"] = 2;
  // No pass writes RELXCC in a model without thermal nodes.
  m.main.control_constants["RELXCC"] = undefined_in_both_words();
  return m;
}

// An R114 vapour channel R 1 -> F 2 -> F 3 -> J 4 at about 1e-3 kg/s under
// FLTNTS, unheated, every node at temperature t (K) and pressure p (Pa) at J
// 4, a few hundred Pa more upstream (TABS = PABS = 0); 60 s in steps of at
// most 1 s. Near the critical point (3.375 MPa, 419.9 K) every vapour
// density is one the secant cannot close.
MdbModel r114chan(double p, double t) {
  MdbModel m;
  m.name = "R114CHAN";
  m.main.name = "R114CHAN";
  const double D = std::sqrt(4.0e-4 / kPi);
  const char status[] = {'R', 'F', 'F', 'J'};
  for (std::int32_t k = 1; k <= 4; ++k) {
    MdbFluidNode n = air_node(k, status[k - 1], p + 100.0 * (4 - k), D, 1.0e-4, 0.1, 0.0);
    n.fluid = "R114";
    n.T = t;
    m.main.fluid_nodes.push_back(n);
    if (k < 4) m.main.links.push_back(link(k, k + 1, 1.0e-3, 1.0e-3));
  }
  m.main.control_constants = channel_constants(60, 10);
  m.main.control_constants["RELXCC"] = undefined_in_both_words();
  return m;
}

// A heated channel near a fluid's critical point (TABS = PABS = 0): F nodes
// 1 to 3 (FD 0.05 m, FL 1 m, smooth) and the R outlet 4, every node of
// `fluid` at pressure p (Pa) and temperature t (K), links 1 -> 2 -> 3 -> 4 of
// 5e-4 kg/s (GP 1e8); node 1 fed by a mass source of 5e-4 kg/s at t, node 2
// heated by FQ 5 W, node 3 joined by GL 0.5 W/K to the D wall 101 (C 50 J/K,
// QI 10 W, from t). FLTNTS, DAMPM 1, RELXMA 1e-6, NLOOPH 200, MINDP 1e-6 Pa
// (below the links' flow-dependent drops, so that links change mode from pass
// to pass), DTIMEI 0.5 s, 60 s printed every 30 s.
MdbModel critchan(const char* fluid, double p, double t) {
  MdbModel m;
  m.name = "CRITCHAN";
  m.main.name = "CRITCHAN";
  m.main.nodes = {thermal_node(101, 'D', t, 50.0, 10.0)};
  const double FD = 0.05, FLA = kPi * FD * FD / 4.0;
  for (std::int32_t k = 1; k <= 4; ++k) {
    MdbFluidNode n = air_node(k, k == 4 ? 'R' : 'F', p, FD, FLA, 1.0, 0.0);
    n.fluid = fluid;
    n.T = t;
    m.main.fluid_nodes.push_back(n);
    if (k < 4) m.main.links.push_back(link(k, k + 1, 5.0e-4, 1.0e8));
  }
  m.main.fluid_nodes[0].FM = 5.0e-4;
  m.main.fluid_nodes[0].FR = t;
  m.main.fluid_nodes[1].FQ = 5.0;
  m.main.gl = {{3, 101, 0.5}};
  std::map<std::string, double>& c = m.main.control_constants;
  c = run_constants(60, 30);
  c["NLOOPH"] = 200;
  c["DAMPM"] = 1;
  c["RELXMA"] = 1.0e-6;
  c["MINDP"] = 1.0e-6;
  c["DTIMEI"] = 0.5;
  return m;
}

// A heated AIR column under FGENFI, z up, GRAVZ 9.80665: the F inlet 1 at z
// 0 fed by a mass source of 5e-4 kg/s (laminar) entering at 300 K (FR), the
// F nodes 11 to 14 at z 1 to 4 heated by FQ 0.5 W each, and the R outlet 4
// at z 5 and 1e5 Pa; FD 0.05 m, FL 1 m, smooth, links of GP 1e12 starting at
// the source flow, pressures near hydrostatic, all at 300 K. `fr` is the source's
// temperature and `t4` the outlet's.
MdbModel fgriser(double fr, double t4) {
  MdbModel m;
  m.name = "FGRISER";
  m.main.name = "FGRISER";
  const double D = 0.05, A = kPi * D * D / 4.0, flow = 5.0e-4, head = 11.39;
  auto node = [&](std::int32_t number, char status, double z) {
    MdbFluidNode n = air_node(number, status, 1.0e5 + head * (5.0 - z), D, A, 1.0, 0.0);
    n.z = z;
    return n;
  };
  MdbFluidNode inlet = node(1, 'F', 0.0);
  inlet.FM = flow;
  inlet.FR = fr;
  MdbFluidNode outlet = node(4, 'R', 5.0);
  outlet.T = t4;
  m.main.fluid_nodes = {inlet, outlet};
  for (std::int32_t k = 11; k <= 14; ++k) {
    m.main.fluid_nodes.push_back(node(k, 'F', k - 10.0));
    m.main.fluid_nodes.back().FQ = 0.5;
  }
  const std::int32_t path[] = {1, 11, 12, 13, 14, 4};
  for (std::int32_t j = 0; j < 5; ++j) m.main.links.push_back(link(path[j], path[j + 1], flow, 1.0e12));
  m.main.control_constants = run_constants(20, 5);
  m.main.control_constants["GRAVZ"] = kGravity;
  m.main.control_constants["DTIMEI"] = 1;
  m.main.control_constants["DAMPT"] = 1;
  m.main.control_constants["DTMIN"] = 0;
  m.main.control_constants["DTMAX"] = 1.0e38;
  return m;
}

// The heated channel of fltchannel under FLTNTS, outputs every second;
// `node12` changes how fluid node 12's state is given.
MdbModel fltheat(void (*node12)(MdbFluidNode&)) {
  MdbModel m = fltchannel();
  m.name = "FLTHEAT";
  m.main.name = "FLTHEAT";
  m.main.control_constants["OUTINT"] = 1;
  if (node12 != nullptr) node12(m.main.fluid_nodes[1]);
  return m;
}

// The boiling WATER channel of waterchan (200 W and 500 W) without its
// solution constant; `node` changes how fluid nodes 2 and 3 are given.
MdbModel boilchan(void (*node)(MdbFluidNode& n2, MdbFluidNode& n3)) {
  MdbModel m = waterchan(0.0, 200.0, 500.0);
  m.name = "BOILCHAN";
  m.main.name = "BOILCHAN";
  m.main.real_constants.clear();
  if (node != nullptr) node(m.main.fluid_nodes[1], m.main.fluid_nodes[2]);
  return m;
}

// Three networks whose link losses grow with the flow, from rest (M 0), at
// 300 K (TABS = PABS = 0), FD 0.02 m: an AIR pipe R 1 (100100 Pa) - F 2 - F 3
// - R 4 (1e5 Pa) of smooth links with GP 1 (FL 1 m); two AIR reservoirs R 11
// (100100 Pa) and R 12 (1e5 Pa) joined directly by links of GP 1 and 4; and
// three WATER pipes R - F - F - R from 105000 Pa to 1e5 Pa (FL 0.5 m, no
// fitting loss) of wall roughness FF 2e-3 (nodes 21 to 24), 1e-3 (31 to 34)
// and 2e-4 (41 to 44). NLOOPH 200, MINDP 1e-4 Pa, MINFLO 1e-8 kg/s, RELXMA
// 1e-9; 1 s in steps of 0.5 s.
MdbModel fltloss() {
  MdbModel m;
  m.name = "FLTLOSS";
  m.main.name = "FLTLOSS";
  const double D = 0.02, A = kPi * D * D / 4.0;
  std::vector<MdbFluidNode>& f = m.main.fluid_nodes;
  std::vector<MdbMassFlowLink>& l = m.main.links;
  const double air_pipe[] = {100100.0, 100066.7, 100033.3, 1.0e5};
  for (std::int32_t k = 1; k <= 4; ++k) {
    f.push_back(air_node(k, k == 1 || k == 4 ? 'R' : 'F', air_pipe[k - 1], D, A, 1.0, 0.0));
    if (k < 4) l.push_back(link(k, k + 1, 0.0, 1.0));
  }
  f.push_back(air_node(11, 'R', 100100.0, D, A, 1.0, 0.0));
  f.push_back(air_node(12, 'R', 1.0e5, D, A, 1.0, 0.0));
  l.push_back(link(11, 12, 0.0, 1.0));
  l.push_back(link(11, 12, 0.0, 4.0));
  const double water_pipe[] = {105000.0, 103333.3, 101666.7, 1.0e5};
  for (const std::int32_t first : {21, 31, 41}) {
    const double FF = first == 21 ? 2.0e-3 : first == 31 ? 1.0e-3 : 2.0e-4;
    for (std::int32_t k = 0; k < 4; ++k) {
      MdbFluidNode n = air_node(first + k, k == 0 || k == 3 ? 'R' : 'F', water_pipe[k], D, A, 0.5, FF);
      n.fluid = "WATER";
      n.VQ = 0.0;
      n.regime = "LIQ";
      f.push_back(n);
      if (k < 3) l.push_back(link(first + k, first + k + 1, 0.0, 1.0e30));
    }
  }
  std::map<std::string, double>& c = m.main.control_constants;
  c = run_constants(1, 1);
  c["NLOOPH"] = 200;
  c["MINDP"] = 1.0e-4;
  c["MINFLO"] = 1.0e-8;
  c["RELXMA"] = 1.0e-9;
  c["DTIMEI"] = 0.5;
  c["DTMAX"] = 0.5;
  c["DTMIN"] = 0;
  c["FSTEPS"] = 1;
  return m;
}

// Three networks whose flows an iteration must follow (TABS = PABS = 0,
// GRAVZ 9.81): an AIR pipe R 1 (100000.01 Pa) - F 2 - F 3 - R 4 (1e5 Pa),
// FD 0.02 m, FL 1 m, smooth, of three links of GP 1 from rest; a WATER loop
// 11 (z 0) -> 12 (z 0.5) -> 13 (z 1, the R pressuriser at 2e5 Pa) -> 14 (z
// 0.5) -> 11, FLA 1e-3 m2, FL 1 m, smooth, links of GP 0.1 starting at
// 0.0585 kg/s (near their start), node 12 heated by FQ 2 kW from 330 K and
// node 14 joined by GL 500 W/K to the B node 200 at 290 K, from 290 K (the
// others at 300 K); a WATER pipe R 21 - F 22 - F 23 - R 24 at 1e5 Pa, FLA
// 1e-3 m2, FL 1 m, smooth, links of GP 0.1 starting at 0.15 kg/s (a pump
// on the first, driven by the model program). NLOOPH 200, RELXMA 1e-6, DAMPM 1, MINDP 1e-4 Pa, MINFLO
// 1e-8 kg/s; steps of 0.0625 s to 5 s.
MdbModel fltfollow() {
  MdbModel m;
  m.name = "FLTFOLLOW";
  m.main.name = "FLTFOLLOW";
  std::vector<MdbFluidNode>& f = m.main.fluid_nodes;
  std::vector<MdbMassFlowLink>& l = m.main.links;
  const double D = 0.02, A = kPi * D * D / 4.0;
  for (std::int32_t k = 1; k <= 4; ++k) {
    f.push_back(air_node(k, k == 1 || k == 4 ? 'R' : 'F', k == 1 ? 100000.01 : 1.0e5, D, A, 1.0, 0.0));
    if (k < 4) l.push_back(link(k, k + 1, 0.0, 1.0));
  }
  const double WA = 1.0e-3, WD = std::sqrt(4.0 * WA / kPi);
  auto water = [&](std::int32_t number, char status, double P, double z) {
    MdbFluidNode n = air_node(number, status, P, WD, WA, 1.0, 0.0);
    n.fluid = "WATER";
    n.VQ = 0.0;
    n.regime = "LIQ";
    n.z = z;
    f.push_back(n);
  };
  const double g = 9.81, rho = 996.5;
  water(11, 'F', 2.0e5 + rho * g, 0.0);
  water(12, 'F', 2.0e5 + rho * g * 0.5, 0.5);
  f.back().FQ = 2000.0;
  f.back().T = 330.0;
  water(13, 'R', 2.0e5, 1.0);
  water(14, 'F', 2.0e5 + rho * g * 0.5, 0.5);
  f.back().T = 290.0;
  for (std::int32_t k = 11; k <= 14; ++k) l.push_back(link(k, k == 14 ? 11 : k + 1, 0.0585, 0.1));
  m.main.nodes = {thermal_node(200, 'B', 290.0, 0.0)};
  m.main.gl = {{14, 200, 500.0}};
  for (std::int32_t k = 21; k <= 24; ++k) {
    water(k, k == 21 || k == 24 ? 'R' : 'F', 1.0e5, 0.0);
    if (k < 24) l.push_back(link(k, k + 1, 0.15, 0.1));
  }
  std::map<std::string, double>& c = m.main.control_constants;
  c = run_constants(5, 5);
  c["GRAVZ"] = g;
  c["NLOOP"] = 200;
  c["NLOOPH"] = 200;
  c["NLOOPT"] = 200;
  c["RELXMA"] = 1.0e-6;
  c["RELXCA"] = 1.0e-6;
  c["FRLXCA"] = 1.0e-6;
  c["DAMPM"] = 1;
  c["MINDP"] = 1.0e-4;
  c["MINFLO"] = 1.0e-8;
  c["DTIMEI"] = 0.0625;
  c["DTMAX"] = 0.0625;
  c["DTMIN"] = 0;
  c["FSTEPS"] = 1;
  c["RLCOUR"] = 1;
  return m;
}

// Twelve AIR F nodes 1 to 12 (FD 0.05 m, FL 0.13 m: about 1.5 s each) and
// the R outlet 13, fed at node 1 by a mass source of 2e-4 kg/s at 300 K
// through links of GP 1e8; each F node k joined by GL 1 W/K to its wall
// 100 + k (C 200 J/K), each wall by GL 5 W/K to the boundary 200 at 278 K;
// walls and air from 278 K. 100 s, outputs every 20 s.
MdbModel fltsinkchan() {
  MdbModel m;
  m.name = "FLTSINKCHAN";
  m.main.name = "FLTSINKCHAN";
  const double FD = 0.05, FLA = kPi * FD * FD / 4.0;
  for (std::int32_t k = 1; k <= 13; ++k) {
    m.main.fluid_nodes.push_back(air_node(k, k == 13 ? 'R' : 'F', 1.0e5, FD, FLA, 0.13, 0.0));
    if (k < 13) {
      m.main.fluid_nodes.back().T = 278.0;
      m.main.links.push_back(link(k, k + 1, 2.0e-4, 1.0e8));
    }
  }
  m.main.fluid_nodes[0].FM = 2.0e-4;
  m.main.fluid_nodes[0].FR = 300.0;
  for (std::int32_t k = 1; k <= 12; ++k) {
    m.main.nodes.push_back(thermal_node(100 + k, 'D', 278.0, 200.0));
    m.main.gl.push_back({k, 100 + k, 1.0});
    m.main.gl.push_back({100 + k, 200, 5.0});
  }
  m.main.nodes.push_back(thermal_node(200, 'B', 278.0, 0.0));
  std::map<std::string, double>& c = m.main.control_constants;
  c = run_constants(100, 20);
  c["NLOOP"] = 200;
  c["DAMPM"] = 1;
  c["RELXCA"] = 1.0e-8;
  c["FRLXCA"] = 1.0e-8;
  c["RELXMA"] = 1.0e-6;
  c["DTIMEI"] = 2;
  c["FSTEPS"] = 1;
  c["RLCOUR"] = 1;
  return m;
}

// Three AIR F nodes 1 to 3 (FD 0.05 m, FL 0.13 m: about 1.5 s each) and
// the R outlet 4, fed at node 1 by a mass source of 2e-4 kg/s at 300 K
// through links of GP 1e8; each F node joined by GL 0.5 W/K to the
// arithmetic wall 101, the wall by GL 1 W/K to the block 100 (C 10 J/K, QI
// 100 W); all at 300 K, the wall's balance. 60 s, outputs every 30 s.
MdbModel fltarithwall() {
  MdbModel m;
  m.name = "FLTARITHWALL";
  m.main.name = "FLTARITHWALL";
  const double FD = 0.05, FLA = kPi * FD * FD / 4.0;
  for (std::int32_t k = 1; k <= 4; ++k) {
    m.main.fluid_nodes.push_back(air_node(k, k == 4 ? 'R' : 'F', 1.0e5, FD, FLA, 0.13, 0.0));
    if (k < 4) m.main.links.push_back(link(k, k + 1, 2.0e-4, 1.0e8));
  }
  m.main.fluid_nodes[0].FM = 2.0e-4;
  m.main.fluid_nodes[0].FR = 300.0;
  m.main.nodes = {thermal_node(100, 'D', 300.0, 10.0, 100.0), thermal_node(101, 'D', 300.0, 0.0)};
  m.main.gl = {{1, 101, 0.5}, {2, 101, 0.5}, {3, 101, 0.5}, {100, 101, 1.0}};
  std::map<std::string, double>& c = m.main.control_constants;
  c = run_constants(60, 30);
  c["NLOOP"] = 200;
  c["DAMPM"] = 1;
  c["RELXCA"] = 1.0e-8;
  c["FRLXCA"] = 1.0e-8;
  c["RELXMA"] = 1.0e-6;
  c["DTIMEI"] = 0.05;
  c["FSTEPS"] = 1;
  c["RLCOUR"] = 1;
  return m;
}

}  // namespace

// A model without fluid nodes under the fluid-loop solutions: node 1 (C
// 1000 J/K, from 100) joined by GL 10 W/K to the boundary node 2 at 0, so
// that T1 = 100 exp(-t / 100). TABS = PABS = 0; the real user constant SOLN
// names the solution: 1 FLTMTS, 2 FLTNTS, 3 FLTNTF. 500 s in steps of 1 s,
// outputs every 100 s. FRLXCC and RELXCC are undefined, the marker in both
// words of each (a data base may carry it so), which as a double is a NaN.
MdbModel fltsolid(double solution) {
  MdbModel m;
  m.name = "FLTSOLID";
  m.main.name = "FLTSOLID";
  m.main.nodes = {thermal_node(1, 'D', 100.0, 1000.0), thermal_node(2, 'B', 0.0, 0.0)};
  m.main.gl = {{1, 2, 10.0}};
  m.main.real_constants = {{"SOLN", solution}};
  std::map<std::string, double>& c = m.main.control_constants;
  fltmts_constants(c);
  c["TIMEND"] = 500;
  c["OUTINT"] = 100;
  c["DTIMEI"] = 1;
  c["DTMAX"] = 1;
  c["FSTEPS"] = 1;
  c["RELXCA"] = 1.0e-9;
  c["FRLXCA"] = 1.0e-6;
  c["RELXMA"] = 1.0e-6;
  c["FRLXCC"] = c["RELXCC"] = undefined_in_both_words();
  return m;
}

// Heated AIR nodes (VOL 1e-3 m3, 1e5 Pa, 300 K, FQ 0.1 W each) that only
// their storage holds the heat in: F 11 alone; F 22 stagnant between the R
// nodes 21 and 23 at 1e5 Pa (links of GP 1 from M 0); F 31 with GL 1e-20 W/K
// to the B node 1 at 300 K. Steps of 10 s over 100 s.
MdbModel fltheattank() {
  MdbModel m;
  m.name = "FLTHEATTANK";
  m.main.name = "FLTHEATTANK";
  m.main.nodes = {thermal_node(1, 'B', 300.0, 0.0)};
  const double FLA = 0.01, FD = std::sqrt(4.0 * FLA / kPi);
  for (const auto& [number, status] : {std::pair{11, 'F'}, {21, 'R'}, {22, 'F'}, {23, 'R'}, {31, 'F'}}) {
    m.main.fluid_nodes.push_back(air_node(number, status, 1.0e5, FD, FLA, 0.1, 0.0));
    if (status == 'F') m.main.fluid_nodes.back().FQ = 0.1;
  }
  m.main.links = {link(21, 22, 0.0, 1.0), link(22, 23, 0.0, 1.0)};
  m.main.gl = {{31, 1, 1.0e-20}};
  m.main.control_constants = run_constants(100, 10);
  m.main.control_constants["DTIMEI"] = 10;
  m.main.control_constants["DTMAX"] = 10;
  m.main.control_constants["FSTEPS"] = 1;
  m.main.control_constants["RLCOUR"] = 1;
  return m;
}

// Two D nodes (C 1000 J/K) at 400 and 300 K joined by GL 1000 W/K, the first
// with GL 10 W/K to the R fluid node 11 at 300 K, the second with GL 2.4 W/K
// to the B node 3 at 350 K; the arithmetic D node 4 joined to nodes 2 and 3
// by GL 0 (a model program may raise them). FLTMTS in thermal steps of 10 s
// cut into 2 sub-steps over 100 s, RELXCA 1e-10.
MdbModel fltmtsrelx() {
  MdbModel m;
  m.name = "FLTMTSRELX";
  m.main.name = "FLTMTSRELX";
  m.main.nodes = {thermal_node(1, 'D', 400.0, 1000.0), thermal_node(2, 'D', 300.0, 1000.0),
                  thermal_node(3, 'B', 350.0, 0.0), thermal_node(4, 'D', 350.0, 0.0)};
  m.main.fluid_nodes = {air_node(11, 'R', 1.0e5, 1.0, 1.0, 1.0, 0.0)};
  m.main.gl = {{1, 2, 1000.0}, {1, 11, 10.0}, {2, 3, 2.4}, {4, 2, 0.0}, {4, 3, 0.0}};
  std::map<std::string, double>& c = m.main.control_constants;
  fltmts_constants(c);
  c["TIMEND"] = 100;
  c["OUTINT"] = 10;
  c["DTIMEI"] = 10;
  c["FSTEPS"] = 2;
  c["RELXCA"] = 1.0e-10;
  c["FRLXCA"] = 1.0e-10;
  c["RELXMA"] = 1.0e-10;
  return m;
}

// An AIR chain without walls: the R inlet 1 -> F 2 -> F 3 -> F 4 -> J 5
// (1e5 Pa), FD 0.16 m, FLA 0.02 m2, FL 0.144 m, links of GP 2.5e-5: 486 Pa
// a link drive about 3.3e-3 kg/s, a residence time near 1 s in each F node.
// Steps of at most 0.1 s over 6 s, outputs every 0.5 s.
MdbModel lagfront() {
  MdbModel m;
  m.name = "LAGFRONT";
  m.main.name = "LAGFRONT";
  const double FD = 0.16, FLA = 0.02, FL = 0.144, drop = 486.0;
  for (std::int32_t k = 1; k <= 5; ++k) {
    m.main.fluid_nodes.push_back(
        air_node(k, k == 1 ? 'R' : k == 5 ? 'J' : 'F', 1.0e5 + drop * (5 - k), FD, FLA, FL, 0.0));
    if (k < 5) m.main.links.push_back(link(k, k + 1, 3.3e-3, 2.5e-5));
  }
  m.main.control_constants = channel_constants(6, 0.5);
  m.main.control_constants["DTIMEI"] = 0.1;
  m.main.control_constants["DTMAX"] = 0.1;
  m.main.control_constants["FSTEPS"] = 1;
  return m;
}

std::optional<MdbModel> fluid_transient_model(std::string_view name) {
  if (name == "fltstart") return fltstart(kGravity);
  if (name == "fltstart_gravz_neg") return fltstart(-kGravity);
  if (name == "fltlumped") return fltlumped();
  if (name == "fltloss") return fltloss();
  if (name == "fltfollow") return fltfollow();
  if (name == "fltchannel") return fltchannel();
  if (name == "fltwall") return fltwall();
  if (name == "fltnolinks") return fltnolinks();
  if (name == "fltarithwall") return fltarithwall();
  if (name == "fltsinkchan") return fltsinkchan();
  if (name == "fltmtschannel") return fltmts_channel();
  if (name == "fltmts") return fltmts(0.0);
  if (name == "fltmts_radiation_sink") return fltmts(-1.0);
  if (name == "lagchan") return lagchan();
  if (name == "lagfront") return lagfront();
  if (name == "fltheattank") return fltheattank();
  if (name == "fltmtsrelx") return fltmtsrelx();
  if (name == "humidchan") return humidchan(2.0);
  if (name == "humidchan_ntf") return humidchan(3.0);
  if (name == "humidwall") return humidwall();
  if (name == "humidcond") return humidcond(2.0, 0.25);
  if (name == "humidcond_1s") return humidcond(2.0, 1.0);
  if (name == "humidcond_fltmts") return humidcond(1.0, 0.25);
  if (name == "humidcond_fltmts_1s") return humidcond(1.0, 1.0);
  if (name == "humidcond_low") return humidcond(2.0, 0.25, 0.2e5);
  if (name == "humidcond_low_fltmts") return humidcond(1.0, 0.25, 0.2e5);
  if (name == "humidcond_fgenfi") return humidcond(4.0, 0.25);
  if (name == "condchan") return condchan(1.0);
  if (name == "condchan_fltnts") return condchan(2.0);
  if (name == "condchan_fltntf") return condchan(3.0);
  if (name == "condchan_sink") return condchan_held_sink();
  if (name == "wallchain") return wallchain(false, 1.0);
  if (name == "wallchain_fltnts") return wallchain(false, 2.0);
  if (name == "wallchain_humid") return wallchain(true, 1.0);
  if (name == "wallchain_humid_fltnts") return wallchain(true, 2.0);
  if (name == "humidcold") return humidcold(2.0);
  if (name == "humidcold_fltmts") return humidcold(1.0);
  if (name == "rack") return rack();
  if (name == "humidcond_t400") {
    return humidcond(2.0, 0.25, 1.0e5, [](std::vector<MdbFluidNode>& f) { f[2].T = 400.0; });
  }
  if (name == "humidcond_fe") {
    return humidcond(2.0, 0.25, 1.0e5, [](std::vector<MdbFluidNode>& f) {
      f[2].state = "P&FE";
      f[2].FE = 330000.0;
    });
  }
  if (name == "humidcond_phi_negative") {
    return humidcond(2.0, 0.25, 1.0e5, [](std::vector<MdbFluidNode>& f) { f[3].PHI = -0.1; });
  }
  if (name == "humidcond_phi_undefined") {
    return humidcond(2.0, 0.25, 1.0e5, [](std::vector<MdbFluidNode>& f) { f[3].PHI = undefined_real(); });
  }
  if (name == "humidcond_fw_undefined") {
    return humidcond(2.0, 0.25, 1.0e5, [](std::vector<MdbFluidNode>& f) { f[0].FW = undefined_real(); });
  }
  if (name == "humidcond_source") {
    return humidcond(2.0, 0.25, 1.0e5, [](std::vector<MdbFluidNode>& f) {
      f[1].FW = undefined_real();
      f[1].FR = 300.0;
      f[1].FH = 3.0e5;
    });
  }
  if (name == "waterchan_fltmts") return waterchan(1.0, 200.0, 500.0);
  if (name == "waterchan_fltnts") return waterchan(2.0, 200.0, 500.0);
  if (name == "waterchan_fltntf") return waterchan(3.0, 200.0, 500.0);
  if (name == "waterchan_cool_fltmts") return waterchan(1.0, 20.0, 50.0);
  if (name == "waterchan_cool_fltnts") return waterchan(2.0, 20.0, 50.0);
  if (name == "waterchan_cool_fltntf") return waterchan(3.0, 20.0, 50.0);
  if (name == "fltsolid_fltmts") return fltsolid(1.0);
  if (name == "fltsolid_fltnts") return fltsolid(2.0);
  if (name == "fltsolid_fltntf") return fltsolid(3.0);
  if (name == "waterchan_vapour_fltmts") return waterchan(1.0, 0.0, 0.0, 380.0);
  if (name == "waterchan_vapour_fltnts") return waterchan(2.0, 0.0, 0.0, 380.0);
  if (name == "waterchan_vapour_fltntf") return waterchan(3.0, 0.0, 0.0, 380.0);
  if (name == "fgriser") return fgriser(300.0, 300.0);
  if (name == "r114chan") return r114chan(3.375e6, 419.9);
  if (name == "r114chan_1mpa") return r114chan(1.0e6, 419.9);
  if (name == "critchan") return critchan("R114", 3.30e6, 420.0);
  if (name == "critchan_r12") return critchan("R12", 4.177e6, 385.17);
  if (name == "critchan_feed") {
    // Links change mode from pass to pass: the balance-mode links of the
    // feed line see a drop of MINDP or more while continuity fixes their flows.
    MdbModel m = critchan("R114", 5.19e6, 441.4);
    m.main.control_constants["MINDP"] = 1.0e-7;
    m.main.control_constants["DAMPM"] = 0.5;
    return m;
  }
  if (name == "critchan_iso" || name == "critchan_r12_iso") {
    // On the critical isotherm, from rest through fitting losses of GP 1.
    MdbModel m = name == "critchan_iso" ? critchan("R114", 3.30e6, 418.86) : critchan("R12", 4.177e6, 385.17);
    for (MdbMassFlowLink& l : m.main.links) {
      l.flow = 0.0;
      l.fitting_loss = 1.0;
    }
    return m;
  }
  if (name == "critchan_r12_mindp0") {
    MdbModel m = critchan("R12", 4.177e6, 385.17);
    m.main.control_constants["MINDP"] = 0.0;
    return m;
  }
  if (name == "fgriser_fr320") return fgriser(320.0, 300.0);
  if (name == "fgriser_t320") return fgriser(300.0, 320.0);
  if (name == "fltheat") return fltheat(nullptr);
  if (name == "fltheat_fe") {
    return fltheat([](MdbFluidNode& n) {
      n.state = "P&FE";
      n.FE = 363217.54;
    });
  }
  if (name == "fltheat_t350") return fltheat([](MdbFluidNode& n) { n.T = 350.0; });
  if (name == "boilchan") return boilchan(nullptr);
  if (name == "boilchan_vq3") {
    return boilchan([](MdbFluidNode&, MdbFluidNode& n3) {
      n3.state = "P&VQ";
      n3.VQ = 0.3;
    });
  }
  if (name == "boilchan_fe2") {
    return boilchan([](MdbFluidNode& n2, MdbFluidNode&) {
      n2.state = "P&FE";
      n2.FE = 377000.0;
    });
  }
  return std::nullopt;
}

std::vector<std::string_view> fluid_transient_model_names() {
  return {"fltstart", "fltstart_gravz_neg", "fltlumped", "fltchannel", "fltwall", "fltmtschannel", "fltmts",
          "fltmts_radiation_sink", "lagchan", "humidchan", "humidchan_ntf", "humidwall", "humidcond", "humidcond_1s", "humidcond_fltmts", "humidcond_fltmts_1s", "humidcond_low", "humidcond_low_fltmts", "humidcond_fgenfi", "humidcond_t400", "humidcond_fe", "humidcond_phi_negative", "humidcond_phi_undefined", "humidcond_fw_undefined", "waterchan_fltmts", "waterchan_fltnts", "waterchan_fltntf",
          "waterchan_cool_fltmts", "waterchan_cool_fltnts", "waterchan_cool_fltntf", "fltsolid_fltmts", "fltsolid_fltnts", "fltsolid_fltntf", "waterchan_vapour_fltmts",
          "fltnolinks", "humidcond_source", "fltarithwall", "fltsinkchan", "lagfront", "fltheattank", "fltmtsrelx",
          "condchan", "condchan_fltnts", "condchan_fltntf", "condchan_sink", "humidcold", "humidcold_fltmts", "rack",
          "wallchain", "wallchain_fltnts", "wallchain_humid", "wallchain_humid_fltnts",
          "waterchan_vapour_fltnts", "waterchan_vapour_fltntf", "fgriser", "fgriser_fr320",
          "fgriser_t320", "fltheat", "fltheat_fe", "fltheat_t350", "boilchan", "boilchan_vq3", "boilchan_fe2",
          "fltloss", "r114chan", "r114chan_1mpa", "critchan", "critchan_r12", "critchan_feed", "critchan_iso", "critchan_r12_iso", "critchan_r12_mindp0", "fltfollow"};
}

}  // namespace tna::testing
