// A model program in the generated form: AIR F nodes 1 to 3 and the R outlet
// 4 without links (TABS = PABS = 0, FINITS in INITIAL), node 3 at 304.97 K
// joined by GL 0.5 W/K to the wall 101 (C 50 J/K, QI 10 W, 300 K). EXECUTION
// runs 60 s from that state four times: FLTNTF with its own steps, FLTNTF
// with DTMAX 0.5, FLTNTS and FLTMTS with DTIMEI 1. OUTPUTS prints the run,
// the time, node 3's and the wall's temperatures.
#include <string>

#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {
namespace {

std::string run_name;

// The state of the data base again, at TIMEO 0.
void start(const char* name) {
  run_name = name;
  gar_fluidnodetemps(3) = 304.97;
  gar_thermalnodetemps(1) = 300.0;
  GLOR.TIMEO = 0.0;
  GLOR.DTIMEI = 1.0;
}

}  // namespace

void EXECTN() {
  start("FLTNTF");
  FLTNTF();
  start("SHORT");
  GLOR.DTMAX = 0.5;
  FLTNTF();
  GLOR.DTMAX = 1.0e38;
  start("FLTNTS");
  FLTNTS();
  start("FLTMTS");
  FLTMTS();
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
  write_formatted(kStdoutUnit, "(1X, A6, F8.3, 2F14.8)", run_name, GLOR.TIMEN, gar_fluidnodetemps(3),
                  gar_thermalnodetemps(1));
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 12, 2, 1, 133, 1000, 1, 0, 0, 4, 0, 0, 22, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("FLTNOLINKS");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("FLTNOLINKS");
  SUCCES();
}
