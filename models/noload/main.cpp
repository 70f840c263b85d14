// A model program in the generated form: two nodes at 100 and 200 K and a
// shield at 0 K, none with a heat load, around a shroud at 300 K (TABS 0).
// EXECTN solves the steady state with the pair joined by GL, again from the
// same start with the pair joined by GR instead, then with 50 W on the panel
// and with the heater off again; then it puts the shield back at 0 K and
// runs SLGEAR, and so again before SLGRDJ, SLCRNC, SLFWBK and SLFRWD, each
// from TIMEO 0. After each solution it prints the four temperatures, LOOPCT,
// ENBALA and ENBALR.
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {
namespace {

double& temperature(std::int32_t node) { return gar_thermalnodetemps(gar_modeldirectory(3, 1) + node); }

void report(const char* label) {
  write_formatted(kStdoutUnit, "(1X, A12, 4F12.6, I5, 1P2E10.2)", label, temperature(1), temperature(2),
                  temperature(3), temperature(4), GLOI.LOOPCT, GLOR.ENBALA, GLOR.ENBALR);
}

void join_pair_by(const char* linear, const char* radiative) {
  for (std::int32_t k = 1; k <= 3; ++k) {
    gar_linearcondacts(gar_modeldirectory(4, 1) + k) = linear;
    gar_radiativecondacts(gar_modeldirectory(6, 1) + k) = radiative;
  }
}

}  // namespace

void EXECTN() {
  SOLVFM();
  report("GL");
  temperature(1) = 100.0;
  temperature(2) = 200.0;
  temperature(4) = 0.0;
  join_pair_by("I", "A");
  SOLVFM();
  report("GR");
  join_pair_by("A", "I");
  gar_thermalnodeheatsourcesinternal(gar_modeldirectory(3, 1) + 1) = 50.0;
  SOLVFM();
  report("HEATED");
  gar_thermalnodeheatsourcesinternal(gar_modeldirectory(3, 1) + 1) = 0.0;
  SOLVFM();
  report("HEATER OFF");
  temperature(4) = 0.0;
  SLGEAR();
  report("SLGEAR");
  temperature(4) = 0.0;
  GLOR.TIMEO = 0.0;
  SLGRDJ();
  report("SLGRDJ");
  temperature(4) = 0.0;
  GLOR.TIMEO = 0.0;
  SLCRNC();
  report("SLCRNC");
  temperature(4) = 0.0;
  GLOR.TIMEO = 0.0;
  SLFWBK();
  report("SLFWBK");
  temperature(4) = 0.0;
  GLOR.TIMEO = 0.0;
  SLFRWD();
  report("SLFRWD");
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

void OUTPUT() {}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {4, 3, 0, 4, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 54, 2, 1, 133, 1000, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("NOLOAD");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("NOLOAD");
  SUCCES();
}
