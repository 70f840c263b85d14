// A model program in the generated form: three AIR networks at 300 K (TABS =
// PABS = 0) whose INITIAL completes their state with FINITS; EXECUTION runs
// FLTMTS. OUTPUTS at the start time prints the step-start solution (every
// link's flow, every fluid node's pressure) and, from the library's density
// and viscosity, the laminar pipe's Hagen-Poiseuille flow and the fitting-loss
// channel's flow M = FLA sqrt(2 GP rho dP / 4) for comparison.
#include "tna.h"

#include <cmath>

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

void EXECTN() {
  FLTMTS();
  write_formatted(kStdoutUnit, "(1X, 'END', 3F7.1)", GLOR.TIMEO, GLOR.TIMEN, GLOR.TIMEM);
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
  PRMUPD();
  HEATER_UPDATE();
  GLOI.MODEL = 1;
  GLOC.OPBLOK = "";
  PARWRT("VARIABLES2");
}

void OUTPUT() {
  if (!(GLOC.OUTIME == "ALL")) return;
  GLOC.OPBLOK = "OUTPUTS";
  GLOI.MODEL = 1;
  write_formatted(kStdoutUnit, "(1X, 'TIME', F7.1)", GLOR.TIMEN);
  for (std::int32_t j = 1; j <= FLAGS.NumMassFlowLinks; ++j) {
    write_formatted(kStdoutUnit, "(1X, 'LINK', I3, 2X, 'M', ES16.8)", j, gar_massflowlinkflowrates(j));
  }
  for (std::int32_t k = 1; k <= FLAGS.NumFluidNodes; ++k) {
    write_formatted(kStdoutUnit, "(1X, 'NODE', I3, 2X, 'P', F14.4)", gar_fluidnodenums(k), gar_fluidnodepressures(k));
  }
  const std::int32_t air = FTYPEI("AIR");
  const double D = 0.004;
  const double pipe = 3.14159265358979323846 * std::pow(D, 4) * XRHO(100100.0, 300.0, 1.0, air, 0) * 200.0 /
                      (128.0 * XVISC(100100.0, 300.0, 1.0, air, 0) * 1.0);
  const double channel = 1.0e-4 * std::sqrt(2.0 * 1.0 * XRHO(100200.0, 300.0, 1.0, air, 0) * 400.0 / 4.0);
  write_formatted(kStdoutUnit, "(1X, 'EXPECTED', 2X, 'PIPE', ES16.8, 2X, 'CHANNEL', ES16.8)", pipe, channel);
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 2, 2, 1, 133, 1000, 1, 0, 0, 13, 10, 0, 105, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("FLTSTART");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("FLTSTART");
  SUCCES();
}
