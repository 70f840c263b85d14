// A model program in the generated form: a D node of C 1000 J/K at 400 K
// cooling through GL 10 W/K to an AIR R node at 300 K (TABS = PABS = 0,
// FINITS in INITIAL), no links. EXECUTION runs FLTNTF and FLTNTS from 0 to
// 500 s, each from 400 K, first with DTCOUR undefined, then with DTCOUR 0 as
// FGENFI leaves it; after each it prints the solution, the node's
// temperature and the accepted steps, for comparison with explicit Euler
// (300 + 100 0.9^50) and Crank-Nicolson (300 + 100 (0.95 / 1.05)^50).
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

void run_from_400_k(void (*solution)(), const char* name) {
  GLOR.TIMEO = 0.0;
  GLOR.TIMEND = 500.0;
  GLOI.STEPCT = 0;
  gar_thermalnodetemps(1) = 400.0;
  solution();
  write_formatted(kStdoutUnit, "(1X, A, 1X, 'T', F18.11, 1X, 'STEPS', I5)", name, gar_thermalnodetemps(1),
                  GLOI.STEPCT);
}

void EXECTN() {
  run_from_400_k(FLTNTF, "FLTNTF");
  run_from_400_k(FLTNTS, "FLTNTS");
  GLOR.DTCOUR = 0.0;
  run_from_400_k(FLTNTF, "FLTNTF-DTCOUR-0");
  GLOR.DTCOUR = 0.0;
  run_from_400_k(FLTNTS, "FLTNTS-DTCOUR-0");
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
  write_formatted(kStdoutUnit, "(1X, 'TIME', F7.1, 1X, 'T', F18.11)", GLOR.TIMEN, gar_thermalnodetemps(1));
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 12, 2, 1, 133, 1000, 1, 0, 0, 1, 0, 0, 7, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("FLTLUMPED");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("FLTLUMPED");
  SUCCES();
}
