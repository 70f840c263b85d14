// A model program in the generated form: three networks joined by radiation
// alone that start at absolute zero (TABS 0): a chain from a boundary at
// 300 K ending in a node without capacitance, a heated ring of four nodes
// with one node without capacitance, cooled to a sink at 0 K, and a heated
// node without capacitance radiating to a node with capacitance and to that
// sink. EXECTN runs SLCRNC from there, then puts every node that is not a
// boundary back at 0 K, TIMEO at 0 and DTIMEI at 0.01 before each of
// SLFWBK, SLFRWD, SLGEAR, SLGRDJ and SLMODE. After each solution it prints the nine
// temperatures that are not a boundary's, after SLFRWD also the DTIMEI it
// leaves.
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {
namespace {

// Positions of the nodes in the model's node list.
constexpr std::int32_t kBoundaries[] = {1, 9, 12};
constexpr std::int32_t kNodes = 12;

double& temperature(std::int32_t node) { return gar_thermalnodetemps(gar_modeldirectory(3, 1) + node); }

void report(const char* label) {
  write_formatted(kStdoutUnit, "(1X, A6, 9F14.8)", label, temperature(2), temperature(3), temperature(4),
                  temperature(5), temperature(6), temperature(7), temperature(8), temperature(10),
                  temperature(11));
}

void start_cold() {
  for (std::int32_t k = 1; k <= kNodes; ++k) {
    bool boundary = false;
    for (std::int32_t b : kBoundaries) boundary = boundary || b == k;
    if (!boundary) temperature(k) = 0.0;
  }
  GLOR.TIMEO = 0.0;
  GLOR.DTIMEI = 0.01;  // SLFRWD and SLMODE leave their own
}

}  // namespace

void EXECTN() {
  SLCRNC();
  report("SLCRNC");
  start_cold();
  SLFWBK();
  report("SLFWBK");
  start_cold();
  SLFRWD();
  report("SLFRWD");
  write_formatted(kStdoutUnit, "(1X, 'DTIMEI', 1PE16.8)", GLOR.DTIMEI);
  start_cold();
  SLGEAR();
  report("SLGEAR");
  start_cold();
  SLGRDJ();
  report("SLGRDJ");
  start_cold();
  SLMODE();
  report("SLMODE");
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
  const std::int32_t flags[41] = {12, 0, 0, 11, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 118, 2, 1, 133, 1000, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("COLDSTART");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("COLDSTART");
  SUCCES();
}
