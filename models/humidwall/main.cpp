// A model program in the generated form: one AIRW fluid node without links,
// saturated at 20 C and 101325 Pa, joined by GL 1 W/K to a boundary wall at
// 10 C (TABS = PABS = 0), solved by FLTNTF. OUTPUTS prints the node's
// humidity ratio, relative humidity and temperature.
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

void EXECTN() {
  FLTNTF();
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
  const std::int32_t f = gar_modeldirectory(16, 1) + 1;
  write_formatted(kStdoutUnit, "(1X, 'TIME', F7.2, 2X, 'W', ES16.8, 2X, 'PHI', F11.7, 2X, 'T', F11.6)", GLOR.TIMEN,
                  gar_fluidnodespechumidities(f), gar_fluidnoderelhumidities(f), gar_fluidnodetemps(f));
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 12, 2, 1, 133, 1000, 1, 0, 0, 1, 0, 0, 7, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("HUMIDWALL");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("HUMIDWALL");
  SUCCES();
}
