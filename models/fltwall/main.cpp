// A model program in the generated form: one AIR F node at 300 K without
// links (FL 1 m, FLA 0.855 m2, rho cp VOL near 1000 J/K) cooling through GL
// 10 W/K to a B wall at 299 K (TABS = PABS = 0, FINITS in INITIAL).
// EXECUTION runs FLTNTS at DTIMEI 10 for 100 s and prints the gap to the
// wall, the accepted steps n and, from the library's density and specific
// heat at 300 K, the Crank-Nicolson gap ((1 - x) / (1 + x))^n with x = GL
// DTIMEI / (2 rho cp VOL).
#include "tna.h"

#include <cmath>

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

void EXECTN() {
  GLOI.STEPCT = 0;
  FLTNTS();
  const std::int32_t air = FTYPEI("AIR");
  const double heat_capacity = XRHO(1.0e5, 300.0, 1.0, air, 0) * XCP(1.0e5, 300.0, 1.0, air, 0) *
                               gar_fluidnodelengths(1) * gar_fluidnodeflowareas(1);
  const double x = 10.0 * 10.0 / (2.0 * heat_capacity);
  write_formatted(kStdoutUnit, "(1X, 'FLTNTS', 1X, 'GAP', F14.10, 1X, 'EXPECTED', F14.10, 1X, 'STEPS', I4)",
                  gar_fluidnodetemps(1) - gar_thermalnodetemps(1), std::pow((1.0 - x) / (1.0 + x), GLOI.STEPCT),
                  GLOI.STEPCT);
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
  write_formatted(kStdoutUnit, "(1X, 'TIME', F7.1, 1X, 'TF', F16.10)", GLOR.TIMEN, gar_fluidnodetemps(1));
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 12, 2, 1, 133, 1000, 1, 0, 0, 1, 0, 0, 7, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("FLTWALL");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("FLTWALL");
  SUCCES();
}
