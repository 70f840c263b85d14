// A model program in the generated form: the compliant AIR tank of fgfill
// (1e-3 m3, CMP 1e-5 1/Pa, at 1e5 Pa and 300 K) filled straight from the
// reservoir at 1.2e5 Pa under FGENFI with QTRSOL "YES" (INITIAL completes the
// fluid states with FINITS; the idle pipe node is given a compliance of its
// own so that its pressure row has a pivot). The tank fills in about
// 0.25 ms: EXECUTION runs it to 10 ms with steps of 0.1 s, 10 ms, 1 ms,
// 0.1 ms and 10 us, each from the initial state, and prints the step, the
// tank's volume and pressure, the lowest and highest pressure and
// temperature the tank had at the end of an accepted step, its pressure at
// 0.2 ms (0 where no step ended there), its gain of mass (density from the
// property routine times volume) and the mass the link's flow brought in.
#include <cmath>

#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {
namespace {

double inflow = 0.0, stored = 0.0, p_before = 0.0, mass_before = 0.0, pmin = 0.0, pmax = 0.0, tmin = 0.0, tmax = 0.0, p_early = 0.0;

double tank_mass() {
  return XRHO(gar_fluidnodepressures(3), gar_fluidnodetemps(3), 1.0, FTYPEI("AIR"), 3) * gar_fluidnodevolumes(3);
}

// The tank at 1e5 Pa and 300 K, the reservoir at 1.2e5 Pa; link 1 alone.
void initial_state() {
  for (std::int32_t n = 1; n <= 3; ++n) {
    gar_fluidnodepressures(n) = n == 1 ? 1.2e5 : 1.0e5;
    gar_fluidnodetemps(n) = 300.0;
    gar_fluidnodevapourqualities(n) = 1.0;
    gar_fluidnodespecenthalpies(n) = XENTH(gar_fluidnodepressures(n), 300.0, 1.0, FTYPEI("AIR"), n);
  }
  gar_fluidnodevolumes(3) = 1.0e-3;
  gar_fluidnodecompliances(3) = 1.0e-5;
  gar_fluidnodecompliances(2) = 1.0e-5;
  for (std::int32_t k = 1; k <= 3; ++k) gar_massflowlinkflowrates(k) = 0.0;
  gar_massflowlinkstatuses(1) = "A";
  gar_massflowlinkstatuses(2) = "I";
  gar_massflowlinkstatuses(3) = "I";
  inflow = stored = p_early = 0.0;
  p_before = 1.0e5;
  mass_before = 1.0e-3 * XRHO(1.0e5, 300.0, 1.0, FTYPEI("AIR"), 3);
  pmin = tmin = 1.0e30;
  pmax = tmax = -1.0e30;
  GLOR.TIMEO = 0.0;
  GLOR.TIMEND = 0.002;
  GLOR.OUTINT = 0.002;
}

void run(double dt) {
  const double mass = tank_mass();
  GLOR.DTIMEI = dt;
  FGENFI();
  write_formatted(kStdoutUnit, "(1X, 'CMP', ES10.2, ES14.6, F13.3, 2F13.3, 2F10.3, F13.3, 3ES14.6)", dt,
                  gar_fluidnodevolumes(3), gar_fluidnodepressures(3), pmin, pmax, tmin, tmax, p_early,
                  tank_mass() - mass, inflow, stored);
}

}  // namespace

void EXECTN() {
  GLOC.QTRSOL = "YES";
  for (const double dt : {0.01, 0.001, 1.0e-4, 1.0e-5, 1.0e-6}) {
    initial_state();
    run(dt);
  }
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
  // What entered the tank in the step just accepted, the range of its
  // pressure and temperature, and its pressure at 0.2 ms.
  inflow += gar_massflowlinkflowrates(1) * GLOR.DTIMEU;
  const double P = gar_fluidnodepressures(3), T = gar_fluidnodetemps(3);
  pmin = P < pmin ? P : pmin;
  pmax = P > pmax ? P : pmax;
  tmin = T < tmin ? T : tmin;
  tmax = T > tmax ? T : tmax;
  if (std::fabs(GLOR.TIMEN - 2.0e-4) < 1.0e-12) p_early = P;
  // Without density storage (QTRSOL "YES") the tank's pressure row holds
  // only its compliance: the start-of-step density times the volume the
  // step's pressure change adds, CMP rho0 V0 (P - P0).
  stored += gar_fluidnodecompliances(3) * mass_before * (P - p_before);
  p_before = P;
  mass_before = tank_mass();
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
