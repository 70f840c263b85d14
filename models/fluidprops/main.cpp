// A model program in the generated form that asks the fluid property
// functions from its EXECUTION block: liquid water at 20 C and 1 atm, the
// enthalpy of air at 300 K and the temperature it gives back, the boiling
// point of water at 1 atm, R114 vapour just above its critical temperature
// at liquid-like densities (5.19018 MPa at 441.4 K, 4.5 MPa at 432 K), and
// then the density of liquid air, which no fluid has: the run ends there
// with a FATAL ERROR naming node 1.
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

void EXECTN() {
  GLOR.TABS = 273.15;
  GLOR.PABS = 0.0;
  const std::int32_t water = FTYPEI("WATER"), air = FTYPEI("AIR");
  write_formatted(kStdoutUnit, "(1X, 'WATER RHO', F9.2, '  CP', F8.1)", XRHO(101325.0, 20.0, 0.0, water, 0),
                  XCP(101325.0, 20.0, 0.0, water, 0));
  const double h = XENTH(1.0e5, 26.85, 1.0, air, 0);
  write_formatted(kStdoutUnit, "(1X, 'AIR H', F11.1, '  T', F8.3)", h, XTEMP(1.0e5, h, 1.0, air, 0));
  write_formatted(kStdoutUnit, "(1X, 'WATER TSAT', F8.2)", XTEMPS(101325.0, water, 0));
  const std::int32_t r114 = FTYPEI("R114");
  write_formatted(kStdoutUnit, "(1X, 'R114 RHO', 2F9.2)", XRHO(5.19018e6, 168.25, 1.0, r114, 0),
                  XRHO(4.5e6, 158.85, 1.0, r114, 0));
  const double liquid_air = XRHO(1.0e5, -200.0, 0.0, air, 1);
  write_formatted(kStdoutUnit, "(1X, 'NOT REACHED', F8.2)", liquid_air);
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

void OUTPUT() {
  if (!(GLOC.OUTIME == "ALL")) return;
  GLOC.OPBLOK = "OUTPUTS";
  GLOI.MODEL = 1;
  write_formatted(kStdoutUnit, "(1X, 'TIME', F7.1, 2X, 'T', F14.8, 2X, 'STEPCT', I4)", GLOR.TIMEN,
                  gar_thermalnodetemps(1), GLOI.STEPCT);
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 18, 2, 1, 133, 1000, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("DECAY");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("DECAY");
  SUCCES();
}
