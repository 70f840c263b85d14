// A model program in the generated form: a heated AIR channel (TABS = PABS =
// 0) whose INITIAL completes its state with FINITS; EXECUTION runs FLTMTS for
// 5 s. OUTPUTS prints every wall and fluid node temperature and every link's
// thermal conductance and flow, for the steady balance: each wall 1 K above
// its fluid node, and the heat the links carry off equal to the walls' 3 W.
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

void EXECTN() {
  FLTMTS();
  write_formatted(kStdoutUnit, "(1X, 'END', 3F7.2)", GLOR.TIMEO, GLOR.TIMEN, GLOR.TIMEM);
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
  write_formatted(kStdoutUnit, "(1X, 'TIME', F7.2, 2X, 'STEPCT', I5)", GLOR.TIMEN, GLOI.STEPCT);
  for (std::int32_t i = 1; i <= FLAGS.NumThermalNodes; ++i) {
    write_formatted(kStdoutUnit, "(1X, 'WALL', I3, ES24.15)", gar_thermalnodenums(i), gar_thermalnodetemps(i));
  }
  for (std::int32_t k = 1; k <= FLAGS.NumFluidNodes; ++k) {
    write_formatted(kStdoutUnit, "(1X, 'FLUID', I3, ES24.15)", gar_fluidnodenums(k), gar_fluidnodetemps(k));
  }
  for (std::int32_t j = 1; j <= FLAGS.NumMassFlowLinks; ++j) {
    write_formatted(kStdoutUnit, "(1X, 'LINK', I3, 2X, 'G', ES24.15, 2X, 'M', ES24.15)", j, gar_massflowlinkconds(j),
                    gar_massflowlinkflowrates(j));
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
  SVMNAM("FLTMTSCHANNEL");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("FLTMTSCHANNEL");
  SUCCES();
}
