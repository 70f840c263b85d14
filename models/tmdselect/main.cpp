// A model program in the generated form whose EXECUTION writes TMD records
// by hand: node 1 (50) and boundary node 2 (20) of the two-node model. At
// times 0, 1 and 2 it appends to TS.TMD the temperature of node 1, of node
// 2, then of node 1 again; to TC.TMD the temperatures of both nodes, then
// their capacitances, then their temperatures; to TT.TMD temperatures and
// capacitances each time. Then it sets T1 to 0, reads it back from TS.TMD at
// time 1 and prints it.
#include "tna.h"

#include "platform/edit.h"
#include "platform/units.h"

namespace tna {

void EXECTN() {
  const char* ts[] = {"#1", "#2", "#1"};
  const char* tc[] = {"NODES(T)", "NODES(C)", "NODES(T)"};
  for (int k = 0; k < 3; ++k) {
    GLOR.TIMEN = k;
    DMPTMD(ts[k], "NODES(T)", 1, "TS");
    DMPTMD("#1,2", tc[k], 1, "TC");
    DMPTMD("#1,2", "NODES(T,C)", 1, "TT");
  }
  gar_thermalnodetemps(1) = 0.0;
  LOADT("TS.TMD", 1.0, 1);
  unit_write_line(kStdoutUnit, "T1 " + edit_1PE(gar_thermalnodetemps(1), 12, 4));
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
