// A model program in the generated form: two D nodes (C 1000 J/K, 400 and
// 300 K) joined by GL 1000 W/K, with GL 10 W/K to a fluid node at 300 K and
// GL 2.4 W/K to a boundary at 350 K, and an arithmetic node 4 (TABS = PABS =
// 0). EXECUTION runs FLTMTS over 100 s in thermal steps of 10 s, 2 sub-steps
// each: with NLOOPT 3, with NLOOPT 100, and with NLOOPT 100 and node 4
// joined by GL 1 W/K to nodes 2 and 3; then FLTNTS with NLOOPT 3. OUTPUTS
// prints the temperatures of nodes 1, 2 and 4.
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

const char* run_name = "";

void run_from_start(void (*solution)(), const char* name, std::int32_t nloopt, double arithmetic_gl) {
  run_name = name;
  GLOI.NLOOPT = nloopt;
  GLOR.TIMEO = 0.0;
  GLOR.TIMEND = 100.0;
  gar_thermalnodetemps(1) = 400.0;
  gar_thermalnodetemps(2) = 300.0;
  gar_thermalnodetemps(4) = 350.0;
  gar_linearconds(4) = arithmetic_gl;
  gar_linearconds(5) = arithmetic_gl;
  write_formatted(kStdoutUnit, "(1X, 'RUN ', A)", name);
  solution();
}

void EXECTN() {
  run_from_start(FLTMTS, "LOOPS3", 3, 0.0);
  run_from_start(FLTMTS, "LOOPS100", 100, 0.0);
  run_from_start(FLTMTS, "ARITH", 100, 1.0);
  run_from_start(FLTNTS, "FLTNTS3", 3, 0.0);
  write_formatted(kStdoutUnit, "(1X, 'END')");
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
  GLOC.OPBLOK = "OUTPUTS";
  GLOI.MODEL = 1;
  write_formatted(kStdoutUnit, "(1X, A, F9.3, 3F12.6)", run_name, GLOR.TIMEN, gar_thermalnodetemps(1),
                  gar_thermalnodetemps(2), gar_thermalnodetemps(4));
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 46, 2, 1, 133, 1000, 1, 0, 0, 1, 0, 0, 7, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("FLTMTSRELX");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("FLTMTSRELX");
  SUCCES();
}
