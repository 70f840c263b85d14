// A model program in the generated form: a node of C 1000 J/K at 400 K
// cooling through GL 10 W/K into a boundary node at 300 K, a model without
// fluid nodes. EXECUTION runs FGENFI with steps of 10 s to 500 s; OUTPUTS
// prints the node's temperature every 100 s, for comparison with the
// trapezoidal rule, 300 + 100 (0.95 / 1.05)^(t / 10); at the end it prints the
// stability limit and the thermal passes allowed.
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

void EXECTN() {
  GLOR.TIMEND = 500.0;
  GLOR.OUTINT = 100.0;
  GLOR.DTIMEI = 10.0;
  FGENFI();
  write_formatted(kStdoutUnit, "(1X, 'END', 3F7.1, F9.3, I5)", GLOR.TIMEO, GLOR.TIMEN, GLOR.TIMEM, GLOR.CSGMIN,
                  GLOI.NLOOPT);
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
  write_formatted(kStdoutUnit, "(1X, 'TIME', F7.1, 2X, 'T', F18.11, 2X, 'STEPCT', I4)", GLOR.TIMEN,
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
  SVMNAM("FGBNODE");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("FGBNODE");
  SUCCES();
}
