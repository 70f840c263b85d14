// A model program in the generated form: a heated AIR channel under FLTNTS
// (TABS = PABS = 0, INITIAL completes the fluid states with FINITS): R 11 ->
// F 12 -> F 13 -> F 14 -> J 15, each F node carrying off the 1 W of its wall.
// EXECUTION runs FLTNTS from 0 s to 5 s; OUTPUTS prints every fluid node's
// temperature, pressure and enthalpy and every link's flow.
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

void EXECTN() {
  FLTNTS();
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
  if (!(GLOC.OUTIME == "ALL")) return;
  GLOC.OPBLOK = "OUTPUTS";
  GLOI.MODEL = 1;
  for (std::int32_t k = 1; k <= FLAGS.NumFluidNodes; ++k) {
    write_formatted(kStdoutUnit, "(1X, 'NODE', F8.3, I4, F14.7, F16.6, F16.5)", GLOR.TIMEN, gar_fluidnodenums(k),
                    gar_fluidnodetemps(k), gar_fluidnodepressures(k), gar_fluidnodespecenthalpies(k));
  }
  for (std::int32_t l = 1; l <= FLAGS.NumMassFlowLinks; ++l) {
    write_formatted(kStdoutUnit, "(1X, 'LINK', F8.3, I4, ES18.10)", GLOR.TIMEN, l, gar_massflowlinkflowrates(l));
  }
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 32, 2, 1, 133, 1000, 1, 0, 0, 5, 4, 0, 47, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("FLTHEAT");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("FLTHEAT");
  SUCCES();
}
