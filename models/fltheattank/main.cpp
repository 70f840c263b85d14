// A model program in the generated form: AIR nodes of 1e-3 m3 at 1e5 Pa and
// 300 K heated by 0.1 W each (TABS = PABS = 0): F 11 with neither link nor
// conductor, F 22 stagnant between two R nodes at equal pressure, F 31 with
// GL 1e-20 W/K to a boundary node. EXECUTION runs FLTMTS, FLTNTS and FLTNTF
// over 100 s in steps of 10 s, each from 300 K; OUTPUTS prints the three
// heated nodes' temperatures and the two links' flows.
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

const char* run_name = "";

void run_from_300_k(void (*solution)(), const char* name) {
  run_name = name;
  GLOR.TIMEO = 0.0;
  GLOR.TIMEND = 100.0;
  for (std::int32_t k = 1; k <= FLAGS.NumFluidNodes; ++k) gar_fluidnodetemps(k) = 300.0;
  for (std::int32_t j = 1; j <= FLAGS.NumMassFlowLinks; ++j) gar_massflowlinkflowrates(j) = 0.0;
  solution();
}

void EXECTN() {
  run_from_300_k(FLTMTS, "FLTMTS");
  run_from_300_k(FLTNTS, "FLTNTS");
  run_from_300_k(FLTNTF, "FLTNTF");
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
  const std::int32_t f = gar_modeldirectory(16, 1);
  write_formatted(kStdoutUnit, "(1X, A, F9.3, 3F12.6, 2ES12.4)", run_name, GLOR.TIMEN, gar_fluidnodetemps(f + 1),
                  gar_fluidnodetemps(f + 3), gar_fluidnodetemps(f + 5), gar_massflowlinkflowrates(1),
                  gar_massflowlinkflowrates(2));
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 12, 2, 1, 133, 1000, 1, 0, 0, 5, 2, 0, 35, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("FLTHEATTANK");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("FLTHEATTANK");
  SUCCES();
}
