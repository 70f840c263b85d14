// A model program in the generated form: two nodes of C 1 and 2 joined by GL
// 1, the first also by GL 1 to a boundary at 0, from (100, 0) with TABS 0.
// EXECUTION runs the modal transient to 10 s; OUTPUTS prints the time and
// both temperatures every second through a format, for comparison with the
// closed form exp(-C^-1 K t) (100, 0); after the run EXECUTION prints the end
// times and DTIMEI, which the transient leaves at 0.95 CSGMIN = 0.475.
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

void EXECTN() {
  SLMODE();
  write_formatted(kStdoutUnit, "(1X, 'END', 3F7.1, 2X, 'DTIMEI', F9.5)", GLOR.TIMEO, GLOR.TIMEN, GLOR.TIMEM,
                  GLOR.DTIMEI);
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
  write_formatted(kStdoutUnit, "(1X, 'TIME', F7.1, 2X, 'T', 2F14.8)", GLOR.TIMEN, gar_thermalnodetemps(1),
                  gar_thermalnodetemps(2));
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 28, 2, 1, 133, 1000, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("MODAL");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("MODAL");
  SUCCES();
}
