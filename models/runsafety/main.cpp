// A model program in the generated form for runs stopped from outside: the
// one-node decay (C 1000 through GL 10 to a boundary at 0, from 100) under the
// Crank-Nicolson transient to 500 s in steps of 10 s, whose OUTPUTS hand over
// to the parameter-case outputs every 100 s. While the file PAUSE exists,
// OUTPUTS creates the file PAUSED and waits for PAUSE to go (at most two
// minutes): a run held still while something else happens in its folder.
#include "tna.h"

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/units.h"

namespace tna {
namespace {

void pause_while_asked() {
  bool pause = false;
  file_exists("PAUSE", pause);
  if (!pause) return;
  std::ofstream("PAUSED") << "";
  for (int i = 0; i < 12000 && pause; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    file_exists("PAUSE", pause);
  }
}

}  // namespace

void EXECTN() { SLCRNC(); }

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
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
  pause_while_asked();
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
