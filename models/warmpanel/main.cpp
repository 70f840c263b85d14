// A model program in the generated form: a spacecraft panel of 23 nodes and a
// lone battery with its blanket (the description "warmpanel": blankets
// without capacitance joined by a small GL to a heated node and by GR to
// space at 4 K), TABS 0. EXECTN runs SLGEAR and SLGRDJ from 300, 400 and
// 1000 K, then SLCRNC, SLFWBK and SLMODE from 1000 K and SLCRNC from 400 K,
// each from TIMEO 0 with DTIMEI 10 and every node that is not a boundary at
// the start temperature. OUTPUTS prints, at every output time, the run's
// label, the time and the 24 temperatures that are not a boundary's, in the
// order of the node list; after each run a line gives its accepted steps.
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

namespace {

// Positions of the nodes in the model's node list: 24 nodes that are not a
// boundary, then the two spaces.
constexpr std::int32_t kSolved = 24;
const char* run_label = "START";

double& temperature(std::int32_t position) { return gar_thermalnodetemps(gar_modeldirectory(3, 1) + position); }

void start(double T0, const char* label) {
  for (std::int32_t k = 1; k <= kSolved; ++k) temperature(k) = T0;
  GLOR.TIMEO = 0.0;
  GLOR.DTIMEI = 10.0;
  GLOI.STEPCT = 0;
  run_label = label;
}

void finish() { write_formatted(kStdoutUnit, "(1X, 'END ', A, I8)", run_label, GLOI.STEPCT); }

}  // namespace

void EXECTN() {
  const struct {
    void (*solution)();
    double T0;
    const char* label;
  } runs[] = {{SLGEAR, 300.0, "SLGEAR-300"},  {SLGRDJ, 300.0, "SLGRDJ-300"},   {SLGEAR, 400.0, "SLGEAR-400"},
              {SLGRDJ, 400.0, "SLGRDJ-400"},  {SLGEAR, 1000.0, "SLGEAR-1000"}, {SLGRDJ, 1000.0, "SLGRDJ-1000"},
              {SLCRNC, 1000.0, "SLCRNC-1000"}, {SLFWBK, 1000.0, "SLFWBK-1000"}, {SLMODE, 1000.0, "SLMODE-1000"},
              {SLCRNC, 400.0, "SLCRNC-400"}};
  for (const auto& r : runs) {
    start(r.T0, r.label);
    r.solution();
    finish();
  }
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
  write_formatted(kStdoutUnit, "(1X, A, F9.1, 24F12.5)", run_label, GLOR.TIMEN, temperature(1), temperature(2),
                  temperature(3), temperature(4), temperature(5), temperature(6), temperature(7), temperature(8),
                  temperature(9), temperature(10), temperature(11), temperature(12), temperature(13),
                  temperature(14), temperature(15), temperature(16), temperature(17), temperature(18),
                  temperature(19), temperature(20), temperature(21), temperature(22), temperature(23),
                  temperature(24));
  GLOC.OPBLOK = "";
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {26, 32, 0, 21, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 370, 2, 1, 133, 4000, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("WARMPANEL");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("WARMPANEL");
  SUCCES();
}
