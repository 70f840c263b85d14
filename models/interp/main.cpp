// A model program in the generated form: two nodes, each cooling through its
// GL to a boundary at 0 with a time constant of 100 s. VARIABLES1 sets node
// 1's QI from the pair table POWER1 of the data base (INTRP1 over TIMEM) and
// node 2's from the two-variable Table LOAD2 of the analysis-case file
// (INTRP2 over TIMEM at level 0.5). EXECUTION runs the Crank-Nicolson
// transient with steps of 1 s to 500 s; OUTPUTS prints both temperatures
// every 50 s, for comparison with the solution of the lumped network under
// the piecewise-linear loads.
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

void EXECTN() { SLCRNC(); }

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
  gar_thermalnodeheatsourcesinternal(gar_modeldirectory(3, 1) + 1) =
      INTRP1(GLOR.TIMEM, gar_modeldirectory(14, 1) + 1, 1);
  gar_thermalnodeheatsourcesinternal(gar_modeldirectory(3, 1) + 2) =
      INTRP2(GLOR.TIMEM, static_cast<double>(0.5f), gar_modeldirectory(14, 1) + 2, 1);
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
  write_formatted(kStdoutUnit, "(1X, 'TIME', F7.1, 2X, 'T1', F14.8, 2X, 'T2', F14.8)", GLOR.TIMEN,
                  gar_thermalnodetemps(gar_modeldirectory(3, 1) + 1), gar_thermalnodetemps(gar_modeldirectory(3, 1) + 2));
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 14, 2, 12, 0, 1, 0, 28, 2, 1, 133, 1000, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("INTERP");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("INTERP");
  SUCCES();
}
