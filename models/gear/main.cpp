// A model program in the generated form: one node of C 1 cooling through
// GL 1 to a boundary at 1 from 2, TABS 0, so that T = 1 + exp(-t). EXECUTION
// runs the Gear transient with the full Jacobian (SLGEAR, NLOOP 10), puts the
// node and the start time back, and runs it again with the diagonal one
// (SLGRDJ, NLOOP 200); OUTPUTS prints the solution, the time and the node's
// interpolated temperature at every OUTINT of 0.5 through a format.
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

void EXECTN() {
  SLGEAR();
  write_formatted(kStdoutUnit, "(1X, 'END ', A6, 3F7.2, I6)", GLOC.MODULE, GLOR.TIMEO, GLOR.TIMEN, GLOR.TIMEM,
                  GLOI.STEPCT);
  gar_thermalnodetemps(gar_modeldirectory(3, 1) + 1) = static_cast<double>(2.0f);
  GLOR.TIMEO = static_cast<double>(0.0f);
  GLOI.NLOOP = 200;
  GLOI.STEPCT = 0;
  SLGRDJ();
  write_formatted(kStdoutUnit, "(1X, 'END ', A6, 3F7.2, I6)", GLOC.MODULE, GLOR.TIMEO, GLOR.TIMEN, GLOR.TIMEM,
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
  if (!(GLOC.OUTIME == "ALL")) return;
  GLOC.OPBLOK = "OUTPUTS";
  GLOI.MODEL = 1;
  write_formatted(kStdoutUnit, "(1X, A6, ' TIME', F6.2, ' T', F12.8)", GLOC.MODULE, GLOR.TIMEN,
                  gar_thermalnodetemps(gar_modeldirectory(3, 1) + 1));
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 18, 2, 1, 133, 1000, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("GEAR");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("GEAR");
  SUCCES();
}
