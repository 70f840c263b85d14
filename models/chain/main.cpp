// A model program in the generated form: five diffusion nodes in series, GL
// 2.0 on every link, between boundary nodes at 0 and 100, with 1 W on each.
// EXECUTION solves the steady state; OUTPUTS prints every node's temperature
// through a format, for comparison with T_i = 100 i / 6 + 0.25 i (6 - i).
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

void EXECTN() { SOLVFM(); }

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
  for (std::int32_t i = 1; i <= FLAGS.NumThermalNodes; ++i) {
    write_formatted(kStdoutUnit, "(1X, 'NODE', I3, 1X, A1, F12.6)", gar_thermalnodenums(i), gar_thermalnodestatuses(i),
                    gar_thermalnodetemps(i));
  }
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {7, 6, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 68, 2, 1, 133, 1000, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("CHAIN");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("CHAIN");
  SUCCES();
}
