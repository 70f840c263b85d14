// A model program in the generated form: the heated AIR channel R (100400 Pa)
// -> F -> F -> F -> J (1e5 Pa) whose F nodes carry off the 1 W each of their
// D walls (GL 1 W/K, C 0.1 J/K), TABS = PABS = 0, FINITS in INITIAL.
// EXECUTION runs FLTMTS (thermal steps of 0.05 s in 4 sub-steps), FLTNTF and
// FLTNTS for 5 s each, every one from 300 K and the start flows, without and
// with TIMELA "YES"; after each it prints every wall and fluid temperature.
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

void run_from_300_k(void (*solution)(), const char* name, const char* timela) {
  GLOC.TIMELA = timela;
  GLOR.DTIMEI = 0.05;
  GLOI.FSTEPS = 4;
  GLOR.TIMEO = 0.0;
  GLOR.TIMEND = 5.0;
  for (std::int32_t i = 1; i <= FLAGS.NumThermalNodes; ++i) gar_thermalnodetemps(i) = 300.0;
  for (std::int32_t k = 1; k <= FLAGS.NumFluidNodes; ++k) gar_fluidnodetemps(k) = 300.0;
  for (std::int32_t j = 1; j <= FLAGS.NumMassFlowLinks; ++j) gar_massflowlinkflowrates(j) = 1.5e-3;
  solution();
  for (std::int32_t i = 1; i <= FLAGS.NumThermalNodes; ++i) {
    write_formatted(kStdoutUnit, "(1X, A, 1X, A3, 1X, 'WALL', I3, ES24.15)", name, timela, gar_thermalnodenums(i),
                    gar_thermalnodetemps(i));
  }
  for (std::int32_t k = 1; k <= FLAGS.NumFluidNodes; ++k) {
    write_formatted(kStdoutUnit, "(1X, A, 1X, A3, 1X, 'FLUID', I3, ES24.15)", name, timela, gar_fluidnodenums(k),
                    gar_fluidnodetemps(k));
  }
}

void EXECTN() {
  run_from_300_k(FLTMTS, "FLTMTS", "NO");
  run_from_300_k(FLTMTS, "FLTMTS", "YES");
  run_from_300_k(FLTNTF, "FLTNTF", "NO");
  run_from_300_k(FLTNTF, "FLTNTF", "YES");
  run_from_300_k(FLTNTS, "FLTNTS", "NO");
  run_from_300_k(FLTNTS, "FLTNTS", "YES");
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
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 32, 2, 1, 133, 1000, 1, 0, 0, 5, 4, 0, 47, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("FLTCHANNEL");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("FLTCHANNEL");
  SUCCES();
}
