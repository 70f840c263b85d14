// A model program in the generated form that reads and writes TMD result
// files: one node of C 1000 cooling through GL 10 to a boundary at 0. INITIAL
// takes its start temperature at time 5 from DECAYSTART.TMD (50, midway
// between the file's 40 and 60); EXECUTION runs the Crank-Nicolson transient
// with a fixed step of 10 s to 500 s, then again from 100 at time 0 to 200 s; OUTPUTS writes every node and conductor
// to the TMD file at every OUTINT (DECAY.TMD, then DECAY.TMD2 for the second
// solution).
#include "tna.h"


namespace tna {

void EXECTN() {
  SLCRNC();
  GLOR.TIMEO = 0.0;
  GLOR.TIMEND = 200.0;
  gar_thermalnodetemps(1) = 100.0;
  SLCRNC();
}

void IN0001() {
  GLOC.OPBLOK = "INITIAL";
  GLOI.MODEL = 1;
  LOADT("DECAYSTART.TMD", 5.0, 1);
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
  DMPTMD(" ", "NODES, CONDUCTORS", 1, " ");
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 18, 2, 1, 133, 1000, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("DECAY");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("DECAY");
  SUCCES();
}
