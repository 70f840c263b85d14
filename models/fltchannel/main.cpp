// A model program in the generated form: an AIR channel R (100400 Pa) -> F ->
// F -> F -> J (1e5 Pa) whose F nodes carry off the 1 W each of their D walls
// (GL 1 W/K, C 0.1 J/K) from 300 K (TABS = PABS = 0, FINITS in INITIAL).
// EXECUTION runs FLTNTF and then, from 300 K again, FLTNTS for 5 s; after
// each it prints the largest departure of a wall's rise over its fluid node
// from 1 K, the heat the three links into the F nodes carry off (sum of link
// conductance x (T down - T up)), the accepted steps and the flow. VARIABLES2 counts the
// FLTNTF steps longer than the limit they were planned from, the lesser of
// 0.95 CSGMIN and RLCOUR DTCOUR.
#include "tna.h"

#include <cmath>

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

double planned_limit = -1.0;
std::int32_t steps_over_limit = 0;

double stability_and_courant_limit() {
  const double courant = GLOR.RLCOUR * GLOR.DTCOUR;
  return 0.95 * GLOR.CSGMIN < courant ? 0.95 * GLOR.CSGMIN : courant;
}

void run_from_300_k(void (*solution)(), const char* name) {
  GLOR.DTIMEI = 0.05;  // FLTNTS's step; FLTNTF leaves its own in DTIMEI
  GLOR.TIMEO = 0.0;
  GLOR.TIMEND = 5.0;
  GLOI.STEPCT = 0;
  planned_limit = -1.0;
  steps_over_limit = 0;
  for (std::int32_t i = 1; i <= FLAGS.NumThermalNodes; ++i) gar_thermalnodetemps(i) = 300.0;
  for (std::int32_t k = 1; k <= FLAGS.NumFluidNodes; ++k) gar_fluidnodetemps(k) = 300.0;
  solution();
  double departure = 0.0;
  for (std::int32_t i = 1; i <= 3; ++i) {
    departure = std::fmax(departure, std::fabs(gar_thermalnodetemps(i) - gar_fluidnodetemps(i + 1) - 1.0));
  }
  double heat = 0.0;
  for (std::int32_t j = 1; j <= 3; ++j) {
    heat += gar_massflowlinkconds(j) * (gar_fluidnodetemps(j + 1) - gar_fluidnodetemps(j));
  }
  write_formatted(kStdoutUnit,
                  "(1X, A, 1X, 'WALLS', ES10.2, 1X, 'HEAT', F14.9, 1X, 'STEPS', I6, 1X, 'OVER', I6, 1X, 'M', ES14.6)",
                  name, departure, heat, GLOI.STEPCT, steps_over_limit, gar_massflowlinkflowrates(1));
}

void EXECTN() {
  run_from_300_k(FLTNTF, "FLTNTF");
  run_from_300_k(FLTNTS, "FLTNTS");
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
  if (GLOC.MODULE == "FLTNTF") {
    if (GLOR.DTIMEU > planned_limit * (1.0 + 1.0e-12)) ++steps_over_limit;
    planned_limit = stability_and_courant_limit();
  }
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
  // The limit the first step is planned from: the step-start one.
  if (planned_limit < 0.0) planned_limit = stability_and_courant_limit();
  write_formatted(kStdoutUnit, "(1X, 'TIME', F7.3)", GLOR.TIMEN);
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
