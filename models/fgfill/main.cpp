// A model program in the generated form: a 1e-3 m3 AIR tank at 1e5 Pa and
// 300 K filled from a reservoir at 1.2e5 Pa under FGENFI (QTRSOL "NO",
// INITIAL completes the fluid states with FINITS). EXECUTION runs, each from
// the initial state: the compliant tank (CMP 1e-5 1/Pa) straight on the
// reservoir, steps of 0.01 s to 1 s; the rigid tank, steps of 1 ms to 1 s;
// the rigid tank behind the narrow pipe node, steps of 0.1 s and of 1 ms to
// 1 s; and its mirror, the tank at 1.2e5 Pa emptying through the pipe node
// into the reservoir at 1e5 Pa; last, emptying into 100 Pa, which ends the
// run. After each it prints the tank's volume and
// pressure, the lowest and highest pressure and temperature any fluid node
// had at the end of an accepted step, the tank's gain of mass (density from
// the property routine times volume) and the mass that flowed in by the
// accepted steps' flows.
#include <string>

#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {
namespace {

std::int32_t inlet_link = 1;  // the link whose flow enters the tank
double inflow = 0.0, pmin = 0.0, pmax = 0.0, tmin = 0.0, tmax = 0.0;

double node_mass(std::int32_t n) {
  return XRHO(gar_fluidnodepressures(n), gar_fluidnodetemps(n), 1.0, FTYPEI("AIR"), n) * gar_fluidnodevolumes(n);
}

// The initial state with the tank at P3 and the reservoir at P1; link 1
// straight or links 2 and 3 through the pipe node.
void initial_state(double P1, double P3, bool through_pipe, double cmp) {
  for (std::int32_t n = 1; n <= 3; ++n) {
    gar_fluidnodepressures(n) = n == 1 ? P1 : n == 2 ? 1.0e5 : P3;
    gar_fluidnodetemps(n) = 300.0;
    gar_fluidnodevapourqualities(n) = 1.0;
    gar_fluidnodespecenthalpies(n) = XENTH(gar_fluidnodepressures(n), 300.0, 1.0, FTYPEI("AIR"), n);
  }
  gar_fluidnodevolumes(3) = 1.0e-3;
  gar_fluidnodecompliances(3) = cmp;
  for (std::int32_t k = 1; k <= 3; ++k) gar_massflowlinkflowrates(k) = 0.0;
  gar_massflowlinkstatuses(1) = through_pipe ? "I" : "A";
  gar_massflowlinkstatuses(2) = through_pipe ? "A" : "I";
  gar_massflowlinkstatuses(3) = through_pipe ? "A" : "I";
  inlet_link = through_pipe ? 3 : 1;
  inflow = 0.0;
  pmin = tmin = 1.0e30;
  pmax = tmax = -1.0e30;
  GLOR.TIMEO = 0.0;
  GLOR.TIMEND = 1.0;
  GLOR.OUTINT = 1.0;
}

void run(const std::string& label, double dt) {
  const double mass = node_mass(3) + node_mass(2);
  GLOR.DTIMEI = dt;
  FGENFI();
  write_formatted(kStdoutUnit, "(1X, A6, F7.4, ES14.6, F13.3, 2F13.3, 2F10.3, 2ES14.6)", label, dt,
                  gar_fluidnodevolumes(3), gar_fluidnodepressures(3), pmin, pmax, tmin, tmax,
                  node_mass(3) + node_mass(2) - mass, inflow);
}

}  // namespace

void EXECTN() {
  GLOC.QTRSOL = "NO";
  initial_state(1.2e5, 1.0e5, false, 1.0e-5);
  run("CMP", 0.01);
  initial_state(1.2e5, 1.0e5, false, 0.0);
  run("RIGID", 0.001);
  for (const double dt : {0.1, 0.001}) {
    initial_state(1.2e5, 1.0e5, true, 0.0);
    run("PIPE", dt);
  }
  initial_state(1.0e5, 1.2e5, true, 0.0);
  run("MIRROR", 0.1);
  // Last, the tank behind the pipe node emptying into a near vacuum (100 Pa)
  // with steps of 0.1 s and DTMIN 0.05 s: the pipe node's trial pressure
  // falls below absolute zero at the minimum step, and the run ends.
  initial_state(100.0, 1.0e5, true, 0.0);
  GLOR.DTMIN = 0.05;
  run("VACUUM", 0.1);
}

void IN0001() {
  GLOC.OPBLOK = "INITIAL";
  GLOI.MODEL = 1;
  FINITS(" ", 1);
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
  // What entered the tank and the pipe node in the step just accepted, and
  // the range of pressures and temperatures.
  inflow += (inlet_link == 1 ? gar_massflowlinkflowrates(1) : gar_massflowlinkflowrates(2)) * GLOR.DTIMEU;
  for (std::int32_t n = 1; n <= 3; ++n) {
    if (n == 2 && inlet_link == 1) continue;
    const double P = gar_fluidnodepressures(n), T = gar_fluidnodetemps(n);
    pmin = P < pmin ? P : pmin;
    pmax = P > pmax ? P : pmax;
    tmin = T < tmin ? T : tmin;
    tmax = T > tmax ? T : tmax;
  }
  GLOC.OPBLOK = "";
  PARWRT("VARIABLES2");
}

void OUTPUT() {}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 2, 2, 1, 133, 1000, 1, 0, 0, 3, 3, 0, 27, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("FGFILL");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("FGFILL");
  SUCCES();
}
