// A model program in the generated form: twelve AIR F nodes fed 2e-4 kg/s at
// 300 K, each joined by GL 1 W/K to a wall of C 200 J/K that loses its heat
// through GL 5 W/K to a boundary at 278 K (TABS = PABS = 0, FINITS in
// INITIAL). EXECUTION runs, each from 278 K: FLTNTS in steps of 2 s, and
// FLTMTS in thermal steps of 0.2 s and of 2 s (FSTEPS 1). VARIABLES2 sums,
// by the trapezoid rule over the accepted steps, the heat the flow gives up
// (at every F node its inflow times cp times the upstream less the node's
// temperature), the heat the boundary takes and the change of what walls
// and air store; after each run EXECUTION prints what is left of the heat
// given up, as a fraction of it.
#include "tna.h"

#include <array>

#include "platform/format.h"
#include "platform/units.h"

namespace tna {
namespace {

constexpr std::int32_t kAirNodes = 12;
constexpr double kWallC = 200.0, kSinkG = 5.0, kSinkT = 278.0;

struct Balance {
  double cp = 0.0;  // of air at 300 K: the channel spans 22 K
  double time = 0.0, given_rate = 0.0, sink_rate = 0.0;
  double given = 0.0, sunk = 0.0, stored = 0.0;
  std::array<double, kAirNodes + 1> air{}, wall{};
};
Balance balance;

double given_rate() {
  double rate = 0.0;
  for (std::int32_t k = 1; k <= kAirNodes; ++k) {
    const double inflow = k == 1 ? gar_fluidnodemassflowsources(1) : gar_massflowlinkflowrates(k - 1);
    const double upstream = k == 1 ? gar_fluidnodemasssourcetemps(1) : gar_fluidnodetemps(k - 1);
    rate += inflow * balance.cp * (upstream - gar_fluidnodetemps(k));
  }
  return rate;
}

double sink_rate() {
  double rate = 0.0;
  for (std::int32_t i = 1; i <= kAirNodes; ++i) rate += kSinkG * (gar_thermalnodetemps(i) - kSinkT);
  return rate;
}

// The state the next step's sums start from.
void remember(double time) {
  for (std::int32_t k = 1; k <= kAirNodes; ++k) balance.air[k] = gar_fluidnodetemps(k);
  for (std::int32_t i = 1; i <= kAirNodes; ++i) balance.wall[i] = gar_thermalnodetemps(i);
  balance.time = time;
  balance.given_rate = given_rate();
  balance.sink_rate = sink_rate();
}

// One accepted step or sub-step, ending at TIMEN.
void add_step() {
  const double dt = GLOR.TIMEN - balance.time;
  balance.given += 0.5 * dt * (balance.given_rate + given_rate());
  balance.sunk += 0.5 * dt * (balance.sink_rate + sink_rate());
  const std::int32_t air = FTYPEI("AIR");
  for (std::int32_t k = 1; k <= kAirNodes; ++k) {
    const double mean = 0.5 * (gar_fluidnodetemps(k) + balance.air[k]);
    const double mass = XRHO(gar_fluidnodepressures(k), mean, 1.0, air, 0) * gar_fluidnodevolumes(k);
    balance.stored += mass * balance.cp * (gar_fluidnodetemps(k) - balance.air[k]);
  }
  for (std::int32_t i = 1; i <= kAirNodes; ++i) balance.stored += kWallC * (gar_thermalnodetemps(i) - balance.wall[i]);
  remember(GLOR.TIMEN);
}

void run_from_278_k(void (*solution)(), double step, const char* name) {
  GLOR.DTIMEI = step;
  GLOR.TIMEO = 0.0;
  GLOR.TIMEND = 100.0;
  for (std::int32_t i = 1; i <= kAirNodes; ++i) gar_thermalnodetemps(i) = kSinkT;
  for (std::int32_t k = 1; k <= kAirNodes; ++k) gar_fluidnodetemps(k) = kSinkT;
  balance = Balance{};
  balance.cp = XCP(1.0e5, 300.0, 1.0, FTYPEI("AIR"), 0);
  remember(GLOR.TIMEO);
  solution();
  write_formatted(kStdoutUnit, "(1X, A, 1X, 'GIVEN', ES14.6, 1X, 'MISS', ES12.4)", name, balance.given,
                  (balance.given - balance.sunk - balance.stored) / balance.given);
}

}  // namespace

void EXECTN() {
  run_from_278_k(FLTNTS, 2.0, "FLTNTS");
  run_from_278_k(FLTMTS, 0.2, "FLTMTS_0.2");
  run_from_278_k(FLTMTS, 2.0, "FLTMTS_2");
}

void IN0001() {
  GLOC.OPBLOK = "INITIAL";
  GLOI.MODEL = 1;
  FINITS(" ", 1);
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
  add_step();
  PRMUPD();
  HEATER_UPDATE();
  GLOI.MODEL = 1;
  GLOC.OPBLOK = "";
  PARWRT("VARIABLES2");
}

void OUTPUT() {
  GLOC.OPBLOK = "OUTPUTS";
  GLOI.MODEL = 1;
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {13, 24, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 176, 2, 1, 133, 1000, 1, 0, 0, 13, 12, 0, 137, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("FLTSINKCHAN");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("FLTSINKCHAN");
  SUCCES();
}
