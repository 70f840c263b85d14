// A test model in the generated form that shows the order of the operation
// blocks' steps: record_calls.h prints every service call of the frame, and
// the user statements print the state they see. No thermal nodes, so that
// VARIABLES2 still hands 1 as the node count to the tied-node copy.
#include "tna.h"

#include "record_calls.h"

namespace tna {

void say(std::string_view what) {
  unit_write_line(kStdoutUnit, "USER " + std::string(what) + " OPBLOK='" + std::string(GLOC.OPBLOK.trimmed()) +
                                   "' MODEL=" + std::to_string(GLOI.MODEL) +
                                   " STEPCT=" + std::to_string(GLOI.STEPCT));
}

// EXECUTION: the user's statements call the blocks as a solution would, with
// MODEL set to 5 beforehand so that a block that does not set it shows.
void EXECTN() {
  say("EXECUTION");
  GLOC.SOLTYP = "THERMAL";
  GLOI.MODEL = 5;
  V10001();
  say("after VARIABLES1");
  GLOI.MODEL = 5;
  V20001();
  say("after VARIABLES2");
  GLOC.OUTIME = "NONE";
  GLOI.MODEL = 5;
  OUTPUT();
  say("after OUTPUTS at OUTIME NONE");
  GLOC.OUTIME = "ALL";
  GLOI.MODEL = 5;
  OUTPUT();
  say("after OUTPUTS at OUTIME ALL");
}

void IN0001() {
  GLOC.OPBLOK = "INITIAL";
  GLOI.MODEL = 1;
  say("INITIAL");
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
  say("VARIABLES1");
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
  say("OUTPUTS");
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool thermal_or_humid) { say(thermal_or_humid ? "GM0001 true" : "GM0001 false"); }

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 2, 2, 1, 133, 1000, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("FRAME");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("FRAME");
  SUCCES();
}
