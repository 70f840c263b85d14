// A model program in the generated form: three networks whose flows the
// hydraulic loop must follow (TABS = PABS = 0, FINITS in INITIAL): an AIR
// pipe of three fitting losses between reservoirs a small pressure apart, a
// WATER loop driven by buoyancy (heated at node 12, cooled at node 14) and a
// WATER pipe whose first link holds a pump of rising pressure. EXECUTION runs
// FLTNTS, FLTMTS and FLTNTF, each from the data base's pressures,
// temperatures and flows (TIMEO 0), and prints every link's flow after each
// run, after the steady flows of the pipes at the end time.
#include "tna.h"

#include <cmath>
#include <vector>

#include "platform/format.h"
#include "platform/units.h"

namespace tna {
namespace {

constexpr std::int32_t kPumpLink = 8;

// The pump's pressure rise at time t: 500 Pa at the start, 1 kPa more a
// second.
double pump_rise(double t) { return 500.0 + 1000.0 * t; }

// The steady flows at the end time: the air pipe's three fitting losses of
// GP 1 share its pressure difference dP, M = FLA sqrt(2 GP rho dP / 3) at
// the mean pressure (equal areas, so no momentum flux), and the pumped pipe's
// three of GP 0.1 share the pump's rise.
void print_steady_flows() {
  const double D = 0.02, A = 3.14159265358979323846 * D * D / 4.0;
  const double P1 = gar_fluidnodepressures(1), P4 = gar_fluidnodepressures(4);
  const double rho_air = XRHO((P1 + P4) / 2.0, 300.0, 1.0, FTYPEI("AIR"), 0);
  const double pipe = A * std::sqrt(2.0 * rho_air * (P1 - P4) / 3.0);
  const double rho_water = XRHO(1.0e5, 300.0, 0.0, FTYPEI("WATER"), 0);
  const double pump = 1.0e-3 * std::sqrt(2.0 * 0.1 * rho_water * pump_rise(GLOR.TIMEND) / 3.0);
  write_formatted(kStdoutUnit, "(1X, 'STEADY', 1X, A, ES16.8)", "PIPE", pipe);
  write_formatted(kStdoutUnit, "(1X, 'STEADY', 1X, A, ES16.8)", "PUMP", pump);
}

}  // namespace

void EXECTN() {
  print_steady_flows();
  const double end = GLOR.TIMEND, first = GLOR.DTIMEI;
  // Every run starts from the data base's (or the parameter case's) state.
  const std::int32_t NF = FLAGS.NumFluidNodes, NL = FLAGS.NumMassFlowLinks;
  std::vector<double> P(static_cast<std::size_t>(NF) + 1), T(P.size()), M(static_cast<std::size_t>(NL) + 1);
  for (std::int32_t k = 1; k <= NF; ++k) {
    P[k] = gar_fluidnodepressures(k);
    T[k] = gar_fluidnodetemps(k);
  }
  for (std::int32_t j = 1; j <= NL; ++j) M[j] = gar_massflowlinkflowrates(j);
  const struct {
    void (*solution)();
    const char* name;
  } runs[] = {{FLTNTS, "FLTNTS"}, {FLTMTS, "FLTMTS"}, {FLTNTF, "FLTNTF"}};
  for (const auto& run : runs) {
    for (std::int32_t k = 1; k <= NF; ++k) {
      gar_fluidnodepressures(k) = P[k];
      gar_fluidnodetemps(k) = T[k];
    }
    for (std::int32_t j = 1; j <= NL; ++j) gar_massflowlinkflowrates(j) = M[j];
    GLOR.TIMEO = 0.0;
    GLOR.TIMEND = end;
    GLOR.DTIMEI = first;
    run.solution();
    for (std::int32_t j = 1; j <= NL; ++j) {
      write_formatted(kStdoutUnit, "(1X, 'FLOW', 1X, A, I3, ES16.8)", run.name, j, gar_massflowlinkflowrates(j));
    }
  }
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
  gar_massflowlinkpressuresources(kPumpLink) = pump_rise(GLOR.TIMEN);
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
  const std::int32_t flags[41] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 12, 2, 1, 133, 1000, 1, 0, 0, 12, 10, 0, 102, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("FLTFOLLOW");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("FLTFOLLOW");
  SUCCES();
}
