// A model program in the generated form: a WATER channel R 1 (80 C) -> F 2 ->
// F 3 -> J 4 (1e5 Pa) whose F nodes are heated by 200 W and 500 W (TABS =
// PABS = 0), its fluid states completed with FINITS in EXECUTION, not in
// INITIAL. EXECUTION prints each fluid node's state as FINITS leaves it,
// the state a solution would start from: temperature, enthalpy, quality,
// flow regime and descriptor.
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

void EXECTN() {
  FINITS(" ", 1);
  for (std::int32_t k = 1; k <= FLAGS.NumFluidNodes; ++k) {
    write_formatted(kStdoutUnit, "(1X, 'START', I4, ES24.15, ES24.15, F8.4, 2X, A4, 2X, A4)", gar_fluidnodenums(k),
                    gar_fluidnodetemps(k), gar_fluidnodespecenthalpies(k), gar_fluidnodevapourqualities(k),
                    gar_fluidnodeflowregimes(k).view(), gar_fluidnodestatedescriptors(k).view());
  }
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
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 2, 2, 1, 133, 1000, 1, 0, 0, 4, 3, 0, 32, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("BOILCHAN");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("BOILCHAN");
  SUCCES();
}
