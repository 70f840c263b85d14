// A model program in the generated form: a heated channel F 1 -> F 2 -> F 3
// -> R 4 near a fluid's critical point under FLTNTS (TABS = PABS = 0,
// FINITS in INITIAL). OUTPUTS prints the fluid temperatures and pressures
// and the link flows; VARIABLES2 adds up each step's hydraulic passes
// (SUMFLL), which EXECUTION prints, with the most in a step, after END.
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {
namespace {
std::int64_t hydraulic_passes = 0;
std::int32_t most_passes = 0;
}  // namespace

void EXECTN() {
  FLTNTS();
  write_formatted(kStdoutUnit, "(1X, 'END', F9.3)", GLOR.TIMEO);
  write_formatted(kStdoutUnit, "(1X, 'PASSES', I9, 2X, 'MOST', I6)", static_cast<std::int32_t>(hydraulic_passes),
                  most_passes);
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
  hydraulic_passes += GLOI.SUMFLL;
  if (GLOI.SUMFLL > most_passes) most_passes = GLOI.SUMFLL;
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
  for (std::int32_t k = 1; k <= FLAGS.NumFluidNodes; ++k) {
    write_formatted(kStdoutUnit, "(1X, 'FLUID', I3, 2X, 'T', ES24.15, 2X, 'P', ES24.15)", gar_fluidnodenums(k),
                    gar_fluidnodetemps(k), gar_fluidnodepressures(k));
  }
  for (std::int32_t j = 1; j <= FLAGS.NumMassFlowLinks; ++j) {
    write_formatted(kStdoutUnit, "(1X, 'LINK', I3, 2X, 'M', ES24.15)", j, gar_massflowlinkflowrates(j));
  }
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 12, 2, 1, 133, 1000, 1, 0, 0, 4, 3, 0, 34, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("CRITCHAN");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("CRITCHAN");
  SUCCES();
}
