// A model program in the generated form: two AIR networks without links
// (TABS = PABS = 0, FINITS in INITIAL). EXECUTION runs FLTMTS from 0 to 500 s,
// then, with the D node back at 400 K and the F node at 300 K, from -600 to
// -100 s. OUTPUTS prints the D node cooling into its R fluid node, the F node
// cooling into its B wall with rho cp VOL of the library's AIR at 300 K, and
// the arithmetic node facing the wall.
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

void EXECTN() {
  FLTMTS();
  write_formatted(kStdoutUnit, "(1X, 'END', 3F8.1)", GLOR.TIMEO, GLOR.TIMEN, GLOR.TIMEM);
  gar_thermalnodetemps(gar_modeldirectory(3, 1) + 1) = 400.0;
  gar_fluidnodetemps(gar_modeldirectory(16, 1) + 2) = 300.0;
  GLOR.TIMEO = -600.0;
  GLOR.TIMEND = -100.0;
  FLTMTS();
  write_formatted(kStdoutUnit, "(1X, 'END', 3F8.1)", GLOR.TIMEO, GLOR.TIMEN, GLOR.TIMEM);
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
  const std::int32_t air = FTYPEI("AIR");
  const std::int32_t f = gar_modeldirectory(16, 1) + 2;
  const double capacity = XRHO(1.0e5, 300.0, 1.0, air, 0) * XCP(1.0e5, 300.0, 1.0, air, 0) *
                          gar_fluidnodelengths(f) * gar_fluidnodeflowareas(f);
  write_formatted(kStdoutUnit,
                  "(1X, 'TIME', F8.1, 2X, 'STEPCT', I4, 2X, 'T1', F16.11, 2X, 'F12', F16.11, 2X, 'T3', F12.6, 2X, "
                  "'RHOCPV', ES20.12)",
                  GLOR.TIMEN, GLOI.STEPCT, gar_thermalnodetemps(1), gar_fluidnodetemps(f), gar_thermalnodetemps(3),
                  capacity);
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {3, 2, 0, 1, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 32, 2, 1, 133, 1000, 1, 0, 0, 2, 0, 0, 14, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("FLTMTS");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("FLTMTS");
  SUCCES();
}
