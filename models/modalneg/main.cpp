// A model program in the generated form: thirty diffusion nodes between two
// boundaries, nodes 1 and 2 tied by conductor 1, nodes 3 and 4 joined by a
// conductance of -3 W/K that the rest of the network outweighs. EXECUTION
// runs the modal transient from the same start three times, with the tie at
// 1e6, 1e12 and 1e16 W/K. OUTPUTS prints the time and the temperatures of
// nodes 1, 3 and 4 every 2048 s.
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

void EXECTN() {
  constexpr std::int32_t kTie = 1;
  for (const double tie : {1.0e6, 1.0e12, 1.0e16}) {
    for (std::int32_t i = 1; i <= 30; ++i) gar_thermalnodetemps(i) = 20.0;
    GLOR.TIMEO = 0.0;
    gar_linearconds(kTie) = tie;
    write_formatted(kStdoutUnit, "(1X, 'TIE', 1PE9.1)", tie);
    SLMODE();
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
  if (!(GLOC.OUTIME == "ALL")) return;
  GLOC.OPBLOK = "OUTPUTS";
  GLOI.MODEL = 1;
  write_formatted(kStdoutUnit, "(1X, 'TIME', F9.0, 2X, 'T', 3F14.8)", GLOR.TIMEN, gar_thermalnodetemps(1),
                  gar_thermalnodetemps(3), gar_thermalnodetemps(4));
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {32, 60, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 434, 2, 1, 133, 4000, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("MODALNEG");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("MODALNEG");
  SUCCES();
}
