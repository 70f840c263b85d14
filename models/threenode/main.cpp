// A model program in the generated form: a plate (node 10, 5 W) joined by GL
// 0.5 to a bracket (node 20, arithmetic), the bracket by GL 0.25 to space
// (node 30, boundary at -270), the plate radiating to space through GR 0.8
// and receiving a one-way GF 0.1 from it. EXECUTION solves the steady state;
// OUTPUTS prints every node's temperature and the energy balance.
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

void EXECTN() {
  GLOI.NLOOP = 500;
  GLOR.RELXCA = static_cast<double>(1.0e-8f);
  SOLVFM();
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
  write_formatted(kStdoutUnit, "(1X, 'ENBALA', 1PE12.3, ' INBALA', 1PE12.3)", GLOR.ENBALA, GLOR.INBALA);
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {3, 2, 1, 1, 0, 1, 0, 0, 0, 0, 2, 0, 49, 25, 16, 1, 92, 6, 1, 6, 0, 0, 0, 36, 2, 1, 133, 1000, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("THREENODE");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("THREENODE");
  SUCCES();
}
