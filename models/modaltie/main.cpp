// A model program in the generated form: twenty diffusion nodes between two
// boundaries, nodes 14 and 17 tied by GL 1e6 W/K (conductor 20). EXECUTION
// runs the modal transient from the same start three times, with the tie at
// 1e6, 1e8 and 1e12 W/K; then, with the tie at 1e12, three cycles of it
// under SOLCYC, and one more run with the cross link from node 3 to node 8
// (conductor 5, 1 W/K) made -1e-9 W/K. OUTPUTS prints the time and the
// temperatures of nodes 14, 17 and 1 every 2e4 s.
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

void EXECTN() {
  constexpr std::int32_t kTie = 20;
  constexpr std::int32_t kCrossLink = 5;
  const auto start = [] {
    for (std::int32_t i = 1; i <= 20; ++i) gar_thermalnodetemps(i) = 20.0;
    GLOR.TIMEO = 0.0;
  };
  for (const double tie : {1.0e6, 1.0e8, 1.0e12}) {
    start();
    gar_linearconds(kTie) = tie;
    write_formatted(kStdoutUnit, "(1X, 'TIE', 1PE9.1)", tie);
    SLMODE();
  }
  start();
  write_formatted(kStdoutUnit, "(1X, 'CYCLIC')");
  SOLCYC("SLMODE", -1.0, 1.0e10, 2.0e5, 3, " ", "NONE");
  start();
  gar_linearconds(kCrossLink) = -1.0e-9;
  write_formatted(kStdoutUnit, "(1X, 'NEGATIVE')");
  SLMODE();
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
  write_formatted(kStdoutUnit, "(1X, 'TIME', F9.0, 2X, 'T', 3F14.8)", GLOR.TIMEN, gar_thermalnodetemps(14),
                  gar_thermalnodetemps(17), gar_thermalnodetemps(1));
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {22, 27, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 242, 2, 1, 133, 2000, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("MODALTIE");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("MODALTIE");
  SUCCES();
}
