// A model program in the generated form: a humid AIRW channel at 1 bar, F
// nodes 1 to 6 and the R outlet 7 (TABS = PABS = 0), fed by a mass source at
// node 1 at 300 K, whose nodes 4 to 6 lose heat to an arithmetic wall 104
// held by a boundary at 283 K (FINITS in INITIAL). The real user constant
// SOLN names the solution: 1 FLTMTS, 2 FLTNTS. VARIABLES1 opens a source of
// saturated vapour-laden air at 330 K at node 3 (1e-4 kg/s, FW 0.1292) once
// TIMEM > 40 s. OUTPUTS prints each F node's T, humidity ratio and PHI and
// the wall's T; EXECUTION prints END when the solution returns.
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

void EXECTN() {
  if (gar_userconstvaluesreal(gar_modeldirectory(8, 1) + 1) == 1.0) {
    FLTMTS();
  } else {
    FLTNTS();
  }
  write_formatted(kStdoutUnit, "(1X, 'END', F9.3)", GLOR.TIMEO);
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
  write_formatted(kStdoutUnit, "(1X, 'TIME', F9.3, 2X, 'STEPCT', I6)", GLOR.TIMEN, GLOI.STEPCT);
  for (std::int32_t k = 1; k <= 6; ++k) {
    write_formatted(kStdoutUnit, "(1X, 'NODE', F9.3, I3, 3ES24.15)", GLOR.TIMEN, gar_fluidnodenums(k),
                    gar_fluidnodetemps(k), gar_fluidnodespechumidities(k), gar_fluidnoderelhumidities(k));
  }
  write_formatted(kStdoutUnit, "(1X, 'WALL', F9.3, I4, ES24.15)", GLOR.TIMEN, gar_thermalnodenums(1),
                  gar_thermalnodetemps(1));
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {
  if (!(GLOR.TIMEM > 40.0)) return;
  gar_fluidnodemassflowsources(3) = 1.0e-4;
  gar_fluidnodemasssourcetemps(3) = 330.0;
  gar_fluidnodemasssourcespechumidities(3) = 0.1292;
}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {2, 4, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 49, 25, 16, 1, 92, 0, 0, 0, 0, 0, 0, 30, 2, 1, 133, 1000, 1, 0, 0, 7, 6, 0, 65, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("HUMIDCOLD");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("HUMIDCOLD");
  SUCCES();
}
