// A model program in the generated form: radiating nodes under the explicit
// transient, one data base per case (tests/support's fwdrad descriptions),
// all of one size: a radiator (C 100 J/K, QI 50 W, GL 0.1 W/K to 293 K and
// GR 1 to 3 K), a heated node (C 1 J/K, QI 10 W, GR 1 to 0 K), a node of
// C 100 J/K cooling by GR 1 to a 3 K sink, and a node without capacitance
// (QI -1 W) joined by GR 1 to a node of C 1 J/K which GR 1 joins to 300 K;
// in each data base only one of them is free (status D). EXECTN runs SLFRWD
// from TIMEO to TIMEND; OUTPUTS prints the time, the five temperatures that
// can be free and the steps taken at every OUTINT, and at the end DTIMEI.
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {
namespace {

double temperature(std::int32_t position) { return gar_thermalnodetemps(gar_modeldirectory(3, 1) + position); }

}  // namespace

void EXECTN() {
  SLFRWD();
  write_formatted(kStdoutUnit, "(1X, 'END', F9.2, 2X, 'DTIMEI', 1PE16.8, 2X, 'STEPCT', I9)", GLOR.TIMEO, GLOR.DTIMEI,
                  GLOI.STEPCT);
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
  GLOC.OPBLOK = "OUTPUTS";
  GLOI.MODEL = 1;
  // positions in the node list: 1 radiator, 4 heated, 6 cooled, 8 and 9 the
  // node without capacitance and its partner
  write_formatted(kStdoutUnit, "(1X, 'TIME', F9.2, 5F14.8, 2X, 'STEPCT', I9)", GLOR.TIMEN, temperature(1),
                  temperature(4), temperature(6), temperature(8), temperature(9), GLOI.STEPCT);
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {10, 1, 0, 5, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 86, 2, 1, 133, 1000, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("FWDRAD");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("FWDRAD");
  SUCCES();
}
