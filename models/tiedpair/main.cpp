// A model program in the generated form: node 2 tied to node 1 (C 1000 J/K,
// QI 10 W, GL 1 W/K to a boundary at 0). EXECUTION runs SLGEAR, puts both
// nodes and the start time back, runs SLGRDJ, does the same and runs
// SLCRNC. OUTPUTS prints the solution, the time and both temperatures through
// a format and appends a record of every node's T to TIEDPAIR.TMD (one file
// per solution).
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

namespace {

void start_again() {
  gar_thermalnodetemps(gar_modeldirectory(3, 1) + 1) = static_cast<double>(0.0f);
  gar_thermalnodetemps(gar_modeldirectory(3, 1) + 2) = static_cast<double>(0.0f);
  GLOR.TIMEO = static_cast<double>(0.0f);
}

}  // namespace

void EXECTN() {
  SLGEAR();
  start_again();
  SLGRDJ();
  start_again();
  SLCRNC();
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
  write_formatted(kStdoutUnit, "(1X, A6, ' TIME', F8.2, ' T1', F12.8, ' T2', F12.8)", GLOC.MODULE, GLOR.TIMEN,
                  gar_thermalnodetemps(gar_modeldirectory(3, 1) + 1), gar_thermalnodetemps(gar_modeldirectory(3, 1) + 2));
  DMPTMD(" ", "NODES(T)", 1, "TIEDPAIR");
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 27, 5, 1, 133, 1000, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("TIEDPAIR");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("TIEDPAIR");
  SUCCES();
}
