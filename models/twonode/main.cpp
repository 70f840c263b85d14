// A model program in the generated form: one diffusion node joined by GL 2.0
// to a boundary node at 20. EXECUTION prints what the loaded model holds, so
// that a whole run shows the data base reached the operation blocks, then
// solves the steady state: the diffusion node's 10 W over GL 2.0 put it at 25.
#include "tna.h"

#include <string>

#include "platform/edit.h"
#include "platform/units.h"

namespace tna {

void EXECTN() {
  V10001();
  unit_write_line(kStdoutUnit, "NODES " + std::to_string(gar_thermalnodenums(1)) + " " +
                                   std::string(gar_thermalnodestatuses(1).view()) + " " +
                                   std::to_string(gar_thermalnodenums(2)) + " " +
                                   std::string(gar_thermalnodestatuses(2).view()));
  unit_write_line(kStdoutUnit, "T " + edit_1PE(gar_thermalnodetemps(1), 12, 4) + edit_1PE(gar_thermalnodetemps(2), 12, 4) +
                                   " GL " + edit_1PE(gar_linearconds(1), 12, 4));
  unit_write_line(kStdoutUnit, "TIMEND " + edit_1PE(GLOR.TIMEND, 12, 4) + " NLOOP " + std::to_string(GLOI.NLOOP));
  SOLVFM();
  unit_write_line(kStdoutUnit, "STEADY " + edit_1PE(gar_thermalnodetemps(1), 12, 4) +
                                   edit_1PE(gar_thermalnodetemps(2), 12, 4));
}

void IN0001() {
  GLOC.OPBLOK = "INITIAL";
  GLOI.MODEL = 1;
  unit_write_line(kStdoutUnit, "INITIAL " + std::string(JOBINF.JobName.trimmed()));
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
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 18, 2, 1, 133, 1000, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("TWONODE");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("TWONODE");
  SUCCES();
}
