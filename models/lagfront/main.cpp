// A model program in the generated form: the AIR chain R 1 -> F 2 -> F 3 ->
// F 4 -> J 5 without walls (TABS = PABS = 0). VARIABLES1 raises the inlet
// from 300 K to 320 K for the steps that start at 2.03 s or later. EXECUTION
// runs FLTNTF, FLTNTS and FLTMTS over 6 s in steps of 0.1 s, each from 300 K
// and the start flows, without and with TIMELA "YES"; then, with the lag,
// each in steps of 0.1 s to 2 s, outputs every 0.1 s, the inlet raised from
// 0.53 s on, within the first residence time; and each in steps of 5 ms to
// 1.5 s, whose 100 records span less than a residence time. OUTPUTS prints
// the three F nodes' temperatures, the flow and the first F node's mass.
#include <string>

#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

std::string run_name;
double inlet_step = 2.03;  // the inlet is at 320 K for the steps that start then or later

void run_from_300_k(void (*solution)(), const char* name, const char* timela, double step, double timend,
                    double outint = 0.5) {
  run_name = std::string(name) + "_" + timela;
  GLOC.TIMELA = timela;
  GLOR.DTIMEI = step;
  GLOR.DTMAX = step;
  GLOR.TIMEO = 0.0;
  GLOR.TIMEND = timend;
  GLOR.OUTINT = outint;
  for (std::int32_t k = 1; k <= FLAGS.NumFluidNodes; ++k) gar_fluidnodetemps(k) = 300.0;
  for (std::int32_t j = 1; j <= FLAGS.NumMassFlowLinks; ++j) gar_massflowlinkflowrates(j) = 3.3e-3;
  write_formatted(kStdoutUnit, "(1X, 'RUN ', A, ES12.4)", run_name.c_str(), step);
  solution();
}

void EXECTN() {
  run_from_300_k(FLTNTF, "FLTNTF", "NO", 0.1, 6.0);
  run_from_300_k(FLTNTF, "FLTNTF", "YES", 0.1, 6.0);
  run_from_300_k(FLTNTS, "FLTNTS", "NO", 0.1, 6.0);
  run_from_300_k(FLTNTS, "FLTNTS", "YES", 0.1, 6.0);
  run_from_300_k(FLTMTS, "FLTMTS", "NO", 0.1, 6.0);
  run_from_300_k(FLTMTS, "FLTMTS", "YES", 0.1, 6.0);
  inlet_step = 0.53;
  run_from_300_k(FLTNTF, "EARLYNTF", "YES", 0.1, 2.0, 0.1);
  run_from_300_k(FLTNTS, "EARLYNTS", "YES", 0.1, 2.0, 0.1);
  run_from_300_k(FLTMTS, "EARLYMTS", "YES", 0.1, 2.0, 0.1);
  inlet_step = 2.03;
  run_from_300_k(FLTNTF, "SHORTNTF", "YES", 0.005, 1.5);
  run_from_300_k(FLTNTS, "SHORTNTS", "YES", 0.005, 1.5);
  run_from_300_k(FLTMTS, "SHORTMTS", "YES", 0.005, 1.5);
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
  gar_fluidnodetemps(gar_modeldirectory(16, 1) + 1) = GLOR.TIMEO >= inlet_step ? 320.0 : 300.0;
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
  const double rho = XRHO(gar_fluidnodepressures(f + 2), gar_fluidnodetemps(f + 2), 1.0, FTYPEI("AIR"), 0);
  write_formatted(kStdoutUnit, "(1X, A, F9.4, 3F12.6, 2ES16.8)", run_name.c_str(), GLOR.TIMEN, gar_fluidnodetemps(f + 2),
                  gar_fluidnodetemps(f + 3), gar_fluidnodetemps(f + 4), gar_massflowlinkflowrates(1),
                  rho * gar_fluidnodevolumes(f + 2));
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 2, 2, 1, 133, 1000, 1, 0, 0, 5, 4, 0, 41, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("LAGFRONT");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("LAGFRONT");
  SUCCES();
}
