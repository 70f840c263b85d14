// A model program in the generated form: a model without fluid nodes run by
// a fluid-loop solution. The real user constant SOLN names it: 1 FLTMTS, 2
// FLTNTS, 3 FLTNTF. OUTPUTS prints the time and both temperatures.
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

void EXECTN() {
  // The directory entry works as an offset, so + 1 reaches the first real constant of model 1.
  const double solution = gar_userconstvaluesreal(gar_modeldirectory(8, 1) + 1);
  // Exact comparison suits whole-number selectors; 2 has no test of its own, so it and any other
  // value, such as 0 or 2.5, run FLTNTS.
  if (solution == 1.0) {
    FLTMTS();
  } else if (solution == 3.0) {
    FLTNTF();
  } else {
    FLTNTS();
  }
  write_formatted(kStdoutUnit, "(1X, 'END', F9.3)", GLOR.TIMEO);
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
  // Set again so that GM0001 starts with model 1 whatever the calls above leave in MODEL.
  GLOI.MODEL = 1;
  GM0001(thermal);
  GLOC.OPBLOK = "";
}

void V20001() {
  GLOC.OPBLOK = "VARIABLES2";
  GLOI.MODEL = 1;
  // The node count handed over is at least 1, even when NumThermalNodes is 0.
  SSNCNT(FLAGS.LenPcsThermalOld, FLAGS.LenNodeCopyList, FLAGS.NumThermalNodes > 0 ? FLAGS.NumThermalNodes : 1,
         gar_pcsthermalold, gar_thermalnodetemps);
  // Counted before PRMUPD and HEATER_UPDATE, which therefore run with the new count.
  GLOI.STEPCT = GLOI.STEPCT + 1;
  PRMUPD();
  HEATER_UPDATE();
  GLOI.MODEL = 1;
  GLOC.OPBLOK = "";
  PARWRT("VARIABLES2");
}

// Without a test of OUTIME, every call prints a line.
void OUTPUT() {
  GLOC.OPBLOK = "OUTPUTS";
  GLOI.MODEL = 1;
  write_formatted(kStdoutUnit, "(1X, 'TIME', F9.3, 2X, 'T1', ES24.15, 2X, 'T2', ES24.15)", GLOR.TIMEN,
                  gar_thermalnodetemps(gar_modeldirectory(3, 1) + 1), gar_thermalnodetemps(gar_modeldirectory(3, 1) + 2));
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {2, 1, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 49, 25, 16, 1, 92, 0, 0, 0, 0, 0, 0, 18, 2, 1, 133, 1000, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  // word() counts from 1 and the array from 0: word(1) takes flags[0], here 2.
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("FLTSOLID");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("FLTSOLID");
  SUCCES();
}
