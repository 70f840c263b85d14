// A model program in the generated form: three AIR F nodes fed 2e-4 kg/s at
// 300 K, each joined by GL 0.5 W/K to one arithmetic wall that carries the
// 100 W of a block of C 10 J/K (TABS = PABS = 0, FINITS in INITIAL).
// EXECUTION runs, each from 300 K (the wall's balance): FLTNTS in steps of
// 0.05 s, FLTMTS in thermal steps of 0.5 s and 0.05 s (FSTEPS 1) and FLTNTF.
// After each it prints the block's temperature at 30 s and 60 s as OUTPUTS
// recorded them.
#include "tna.h"

#include <cmath>

#include "platform/format.h"
#include "platform/units.h"

namespace tna {
namespace {

double block_at_30 = 0.0, block_at_60 = 0.0;

void run_from_300_k(void (*solution)(), double step, const char* name) {
  GLOR.DTIMEI = step;
  GLOR.TIMEO = 0.0;
  GLOR.TIMEND = 60.0;
  GLOI.STEPCT = 0;
  block_at_30 = block_at_60 = 0.0;
  for (std::int32_t i = 1; i <= FLAGS.NumThermalNodes; ++i) gar_thermalnodetemps(i) = 300.0;
  for (std::int32_t k = 1; k <= FLAGS.NumFluidNodes; ++k) gar_fluidnodetemps(k) = 300.0;
  solution();
  write_formatted(kStdoutUnit, "(1X, A, 1X, 'T30', F12.5, 1X, 'T60', F12.5, 1X, 'STEPS', I6)", name, block_at_30,
                  block_at_60, GLOI.STEPCT);
}

}  // namespace

void EXECTN() {
  run_from_300_k(FLTNTS, 0.05, "FLTNTS");
  run_from_300_k(FLTMTS, 0.5, "FLTMTS_0.5");
  run_from_300_k(FLTMTS, 0.05, "FLTMTS_0.05");
  run_from_300_k(FLTNTF, 0.05, "FLTNTF");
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
  if (std::fabs(GLOR.TIMEN - 30.0) < 1.0e-9) block_at_30 = gar_thermalnodetemps(1);
  if (std::fabs(GLOR.TIMEN - 60.0) < 1.0e-9) block_at_60 = gar_thermalnodetemps(1);
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {2, 4, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 30, 2, 1, 133, 1000, 1, 0, 0, 4, 3, 0, 38, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("FLTARITHWALL");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("FLTARITHWALL");
  SUCCES();
}
