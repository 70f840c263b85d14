// A model program in the generated form: an AIR channel R 1 -> F 2 -> J 3
// (TABS = PABS = 0) without walls, solved by FLTNTF with TIMELA "YES".
// VARIABLES1 raises the inlet by 1 K from TIMEO 80 s on. OUTPUTS, every
// second, prints the F node's temperature, the inflow and the F node's
// density at 300 K, from which the residence time follows.
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

void EXECTN() {
  GLOC.TIMELA = "YES";
  FLTNTF();
  write_formatted(kStdoutUnit, "(1X, 'END', F9.3)", GLOR.TIMEO);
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
  gar_fluidnodetemps(gar_modeldirectory(16, 1) + 1) = GLOR.TIMEO >= 79.999 ? 301.0 : 300.0;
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
  GLOC.OPBLOK = "OUTPUTS";
  GLOI.MODEL = 1;
  const std::int32_t f = gar_modeldirectory(16, 1);
  const double rho = XRHO(gar_fluidnodepressures(f + 2), 300.0, 1.0, FTYPEI("AIR"), 0);
  write_formatted(kStdoutUnit, "(1X, 'TIME', F9.3, 2X, 'T', F12.6, 2X, 'M', ES16.8, 2X, 'MASS', ES16.8)", GLOR.TIMEN,
                  gar_fluidnodetemps(f + 2), gar_massflowlinkflowrates(1), rho * gar_fluidnodevolumes(f + 2));
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 2, 2, 1, 133, 1000, 1, 0, 0, 3, 2, 0, 23, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("LAGCHAN");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("LAGCHAN");
  SUCCES();
}
