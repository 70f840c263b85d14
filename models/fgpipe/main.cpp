// A model program in the generated form: air through a pipe of four fluid
// nodes between two R nodes 200 Pa apart (QTRSOL "YES", INITIAL completes the
// fluid states with FINITS). EXECUTION runs FGENFI to a steady flow with the
// wall conductors at zero and prints the link flows beside the laminar flow
// of the library's density and viscosity at the mean pressure; then, with the
// wall at 350 K coupled by GL 0.01 to every pipe node, it runs on to a steady
// state and prints each cell's gain of enthalpy and kinetic energy beside its
// wall heat, and the same from the inlet to the outlet link.
#include <cmath>

#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Specific enthalpy plus kinetic energy per unit mass of the flow M through
// fluid node k.
double total_enthalpy(std::int32_t k, double M) {
  const double rho = XRHO(gar_fluidnodepressures(k), gar_fluidnodetemps(k), gar_fluidnodevapourqualities(k),
                          FTYPEI("AIR"), FLAGS.NumThermalNodes + k);
  const double v = M / (rho * gar_fluidnodeflowareas(k));
  return gar_fluidnodespecenthalpies(k) + v * v / 2.0;
}

}  // namespace

void EXECTN() {
  GLOC.QTRSOL = "YES";
  GLOR.DTIMEI = 0.05;
  GLOR.OUTINT = 5.0;
  GLOR.TIMEND = 5.0;
  double wall[5] = {0, 0, 0, 0, 0};
  for (std::int32_t c = 1; c <= 4; ++c) {
    wall[c] = gar_linearconds(c);
    gar_linearconds(c) = 0.0;
  }
  FGENFI();
  const std::int32_t air = FTYPEI("AIR");
  const double P = 1.0e5 + 100.0, D = 0.004;
  const double rho = XRHO(P, 300.0, 1.0, air, 0), mu = XVISC(P, 300.0, 1.0, air, 0);
  write_formatted(kStdoutUnit, "(1X, 'LAMINAR', ES24.15)",
                  kPi * std::pow(D, 4) * rho * 200.0 / (128.0 * mu * 4 * 0.25));
  for (std::int32_t l = 1; l <= 5; ++l) {
    write_formatted(kStdoutUnit, "(1X, 'FLOW', I2, ES24.15)", l, gar_massflowlinkflowrates(l));
  }

  for (std::int32_t c = 1; c <= 4; ++c) gar_linearconds(c) = wall[c];
  GLOR.TIMEND = GLOR.TIMEO + 5.0;
  FGENFI();
  const double Tw = gar_thermalnodetemps(1);
  double heat = 0.0;
  for (std::int32_t k = 2; k <= 5; ++k) {
    const double in = gar_massflowlinkflowrates(k - 1), out = gar_massflowlinkflowrates(k);
    const double q = gar_linearconds(k - 1) * (Tw - gar_fluidnodetemps(k));
    heat += q;
    write_formatted(kStdoutUnit, "(1X, 'CELL', I2, 2ES24.15)", k,
                    out * total_enthalpy(k, out) - in * total_enthalpy(k - 1, in), q);
  }
  const double M = gar_massflowlinkflowrates(5), M1 = gar_massflowlinkflowrates(1);
  const double rho5 = XRHO(gar_fluidnodepressures(5), gar_fluidnodetemps(5), 1.0, air, 6);
  const double v5 = M / (rho5 * gar_fluidnodeflowareas(5));
  write_formatted(kStdoutUnit, "(1X, 'PIPE', 2ES24.15)",
                  M * (gar_massflowlinkenthalpies(5) + v5 * v5 / 2.0) - M1 * total_enthalpy(1, M1), heat);
  write_formatted(kStdoutUnit, "(1X, 'TOUT', F12.6)", gar_fluidnodetemps(5));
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
  write_formatted(kStdoutUnit, "(1X, 'TIME', F8.3, 2X, 'M', ES14.6, 2X, 'TOUT', F10.4)", GLOR.TIMEN,
                  gar_massflowlinkflowrates(5), gar_fluidnodetemps(5));
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {1, 4, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 24, 2, 1, 133, 1000, 1, 0, 0, 6, 5, 0, 58, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("FGPIPE");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("FGPIPE");
  SUCCES();
}
