// A model program in the generated form: one node of C 1000 with GL 10 to a
// boundary at 0, heated by 1000 W from 0. EXECUTION cycles the Crank-Nicolson
// transient over periods of 100 s (fixed steps of 10 s) until the end-of-
// period temperature repeats within 1 K, prints the state SOLCYC leaves, then
// runs one more period with outputs.
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

void EXECTN() {
  SOLCYC("SLCRNC", static_cast<double>(1.0f), static_cast<double>(1.0e10f), static_cast<double>(100.0f), 20, " ",
         "NONE");
  write_formatted(kStdoutUnit, "(1X, 'CYCLED', 2F7.1, 2X, 'T', F14.8, 2X, A, '|', A, '|')", GLOR.TIMEO, GLOR.TIMEND,
                  gar_thermalnodetemps(1), GLOC.OUTIME.view(), GLOC.SOLVER.view());
  SLCRNC();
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
  SVMNAM("CYCLIC");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("CYCLIC");
  SUCCES();
}
