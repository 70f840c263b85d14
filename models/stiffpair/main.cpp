// A model program in the generated form: a stiff pair, A (C 1, QI 100 W)
// joined by GL 1e6 to B (C 1), B by GL 1 to a boundary at 300 K, all from
// 300 K, steps of 0.1 s to 20 s with RELXCA 0.01 and NLOOP 1000. EXECUTION
// runs the Crank-Nicolson and the forward-backward transients on it (to 2 s
// only), then both again with the pair's GL at 1e3 (to 20 s), each from the
// start state, and prints
// the temperatures and the accepted steps after each run for comparison with
// the exactly solved trapezoidal steps (363.2198 K for A at 2 s with GL
// 1e6, 400.0950 K at 20 s with GL 1e3). A last Crank-Nicolson run of 2 s switches on the GL 1e9 of the hot
// node (C 1, from 1000 K, to the boundary) with DTROCA 1e10: a step of dt
// changes the node's rate by about 1.4e12 dt, far more than DTROCA at any
// step above 7e-3 s, so every step is shortened to that. (Its time constant
// is 1e-9 s: at such steps the trapezoidal rule swings it about 300 K from
// one step to the next, hardly damped; a step that would swing it below
// absolute zero is taken again shorter.)
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

namespace {

// The start state of a run, with the pair's GL, the hot node's GL letter
// and the step counter set.
void start(double pair_gl, const char* hot_letter) {
  GLOR.TIMEO = 0.0;
  GLOI.STEPCT = 0;
  gar_thermalnodetemps(1) = 300.0;
  gar_thermalnodetemps(2) = 300.0;
  gar_thermalnodetemps(4) = 1000.0;
  gar_linearconds(1) = pair_gl;
  gar_linearcondacts(3) = hot_letter;
}

void report(const char* run) {
  write_formatted(kStdoutUnit, "(1X, A, 2X, 'A', F12.6, 2X, 'B', F12.6, 2X, 'HOT', F12.6, 2X, 'STEPS', I6)", run,
                  gar_thermalnodetemps(1), gar_thermalnodetemps(2), gar_thermalnodetemps(4), GLOI.STEPCT);
}

}  // namespace

void EXECTN() {
  // GL 1e6 over the first 2 s only: every step fails alike.
  GLOR.TIMEND = 2.0;
  start(1.0e6, "I");
  SLCRNC();
  report("SLCRNC GL 1E6");
  start(1.0e6, "I");
  SLFWBK();
  report("SLFWBK GL 1E6");
  GLOR.TIMEND = 20.0;
  start(1.0e3, "I");
  SLCRNC();
  report("SLCRNC GL 1E3");
  start(1.0e3, "I");
  SLFWBK();
  report("SLFWBK GL 1E3");
  start(1.0e3, "A");
  GLOR.DTROCA = 1.0e10;
  GLOR.TIMEND = 2.0;
  SLCRNC();
  report("SLCRNC DTROCA");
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
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {4, 3, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 38, 2, 1, 133, 1000, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("STIFPAIR");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("STIFPAIR");
  SUCCES();
}
