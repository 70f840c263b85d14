// A model program in the generated form: four separate networks solved for
// their steady states, TABS 0. EXECTN solves each network on its own (the
// nodes of the others held as boundaries) with the damping and criteria of
// the case, and prints the network's temperatures, LOOPCT, ENBALA and ENBALR:
// a loaded node joined to its mount by GL 1e-3 (exactly 400 K), alone, with
// an unloaded node joined by GL 1e9 to a second mount, and with a GL 1e12
// between the two mounts, damped by 0.1 with RELXCA 5 and INBALR 1e-4, and
// with both by 0.5 with RELXCA 1;
// a node of 100 W joined by GL 1 to its base (exactly 400 K) damped by 0.1
// with RELXCA 5 and no balance criteria; a pair joined by GR 100, loaded with
// 1 W, joined by GL 0.01 to a boundary (exactly 400.000689 and 400 K), with no
// balance criteria, and with INBALR 1e-4 and a GL 1000 between boundaries at
// 300 and 400 K; and a group at 0 K joined to its boundaries by radiation
// alone (exactly 290.811609, 237.074626 and 290.811609 K).
#include <initializer_list>

#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"
#include "store/real_tests.h"

namespace tna {
namespace {

constexpr std::int32_t kNodes = 16;

std::int32_t index_of(std::int32_t node) { return gar_modeldirectory(3, 1) + node; }
double& temperature(std::int32_t node) { return gar_thermalnodetemps(index_of(node)); }

// Solves the nodes given for their temperatures, from the temperatures
// given; every other node is held as a boundary.
void solve(std::initializer_list<std::int32_t> nodes, std::initializer_list<double> from) {
  for (std::int32_t n = 1; n <= kNodes; ++n) gar_thermalnodestatuses(index_of(n)) = "B";
  auto t = from.begin();
  for (const std::int32_t n : nodes) {
    gar_thermalnodestatuses(index_of(n)) = "D";
    temperature(n) = *t++;
  }
  SOLVFM();
}

void report(const char* label, std::initializer_list<std::int32_t> nodes) {
  double t[3] = {0.0, 0.0, 0.0};
  int k = 0;
  for (const std::int32_t n : nodes) t[k++] = temperature(n);
  write_formatted(kStdoutUnit, "(1X, A12, 3F14.6, I6, 1P2E10.2)", label, t[0], t[1], t[2], GLOI.LOOPCT, GLOR.ENBALA,
                  GLOR.ENBALR);
}

void balance_criteria(double absolute, double relative) {
  GLOR.INBALA = absolute;
  GLOR.INBALR = relative;
}

void set_linear_conductor(std::int32_t k, const char* activity) {
  gar_linearcondacts(gar_modeldirectory(4, 1) + k) = activity;
}

}  // namespace

void EXECTN() {
  double undefined = 0.0;
  make_undefined(undefined);
  // The loaded node alone and with conductors that carry no heat.
  GLOR.DAMPT = 0.1;
  GLOR.RELXCA = 5.0;
  balance_criteria(undefined, 1.0e-4);
  solve({1}, {300.0});
  report("IDLE NONE", {1});
  solve({1, 3}, {300.0, 300.0});
  report("IDLE NODE", {1, 3});
  set_linear_conductor(2, "A");
  solve({1}, {300.0});
  report("IDLE BB", {1});
  // Lighter damping and RELXCA 1, where the balance decides the end.
  GLOR.DAMPT = 0.5;
  GLOR.RELXCA = 1.0;
  solve({1, 3}, {300.0, 300.0});
  report("IDLE BOTH", {1, 3});
  set_linear_conductor(2, "I");
  // Damping with no balance criteria.
  GLOR.DAMPT = 0.1;
  GLOR.RELXCA = 5.0;
  balance_criteria(undefined, undefined);
  solve({5}, {300.0});
  report("DAMPED", {5});
  // Radiation between two solved nodes.
  GLOR.DAMPT = 1.0;
  GLOR.RELXCA = 0.01;
  solve({7, 8}, {300.0, 300.0});
  report("RADIATION", {7, 8});
  balance_criteria(undefined, 1.0e-4);
  set_linear_conductor(6, "A");
  solve({7, 8}, {300.0, 300.0});
  report("RADIATION BB", {7, 8});
  set_linear_conductor(6, "I");
  // A group at absolute zero joined to its boundaries by radiation alone.
  balance_criteria(undefined, undefined);
  GLOR.RELXCA = 1.0e-6;
  solve({12, 14, 15}, {0.0, 0.0, 0.0});
  report("COLD GROUP", {12, 14, 15});
}

void IN0001() {
  GLOC.OPBLOK = "INITIAL";
  GLOI.MODEL = 1;
  GLOC.OPBLOK = "";
}

void V10001() {
  const bool thermal = GLOC.SOLTYP == "THERMAL" || GLOC.SOLTYP == "HUMID";
  GLOC.OPBLOK = "VARIABLES1";
  GLOI.MODEL = 1;
  PRMUPD();
  CHKTRM();
  ACDDYU();
  HEATER_UPDATE();
  GLOI.MODEL = 1;
  GM0001(thermal);
  GLOC.OPBLOK = "";
}

void V20001() {
  GLOC.OPBLOK = "VARIABLES2";
  GLOI.MODEL = 1;
  SSNCNT(FLAGS.LenPcsThermalOld, FLAGS.LenNodeCopyList, FLAGS.NumThermalNodes > 0 ? FLAGS.NumThermalNodes : 1,
         gar_pcsthermalold, gar_thermalnodetemps);
  GLOI.STEPCT = GLOI.STEPCT + 1;
  PRMUPD();
  HEATER_UPDATE();
  GLOI.MODEL = 1;
  GLOC.OPBLOK = "";
  PARWRT("VARIABLES2");
}

void OUTPUT() {}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {16, 8, 0, 3, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 142, 2, 1, 133, 1000, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("SOLVCONV");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("SOLVCONV");
  SUCCES();
}
