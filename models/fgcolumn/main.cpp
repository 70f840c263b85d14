// A model program in the generated form: a static column of air, an R node
// at z 0 and 1e5 Pa under an F node at z 10 m (QTRSOL "YES", GRAVZ 9.80665,
// INITIAL completes the fluid states with FINITS). EXECUTION runs FGENFI to
// 20 s and prints the pressure difference beside 9.80665 x 5 x (rho_bottom +
// rho_top), the hydrostatic head between the node centres through the link
// point midway; then it makes two links active whose flows circulate between
// two H nodes, a singular energy system: FGENFI ends the run naming the node.
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

void EXECTN() {
  GLOC.QTRSOL = "YES";
  GLOR.GRAVZ = 9.80665;
  GLOR.TIMEND = 20.0;
  GLOR.OUTINT = 20.0;
  GLOR.DTIMEI = 1.0;
  FGENFI();
  const std::int32_t air = FTYPEI("AIR");
  const double rho1 = XRHO(gar_fluidnodepressures(1), gar_fluidnodetemps(1), 1.0, air, 1);
  const double rho2 = XRHO(gar_fluidnodepressures(2), gar_fluidnodetemps(2), 1.0, air, 2);
  write_formatted(kStdoutUnit, "(1X, 'COLUMN', 2F16.9, ES12.3)", gar_fluidnodepressures(1) - gar_fluidnodepressures(2),
                  GLOR.GRAVZ * 5.0 * (rho1 + rho2), gar_massflowlinkflowrates(1));

  gar_massflowlinkstatuses(2) = "A";
  gar_massflowlinkstatuses(3) = "A";
  GLOR.TIMEND = GLOR.TIMEO + 1.0;
  FGENFI();
  write_formatted(kStdoutUnit, "(1X, 'RING RAN')");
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
  write_formatted(kStdoutUnit, "(1X, 'TIME', F8.3, 2X, 'DP', F14.6)", GLOR.TIMEN,
                  gar_fluidnodepressures(1) - gar_fluidnodepressures(2));
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 2, 2, 1, 133, 1000, 1, 0, 0, 4, 3, 0, 32, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("FGCOLUMN");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("FGCOLUMN");
  SUCCES();
}
