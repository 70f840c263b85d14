// A model program in the generated form: a rigid tank of air (1e-3 m3,
// 1e5 Pa, 300 K; QTRSOL "YES", INITIAL completes the state with FINITS)
// heated by FQ 1 W. EXECUTION runs FGENFI to 10 s with steps of 1 s and again,
// from the initial state, with steps of 0.37 s, printing the temperature, the
// mass and P / T against their starting values; then it couples the tank to a
// wall at 300 K by GL 0.01, makes FQ a sine of 0.1 W and period 100 s, cycles
// FGENFI with SOLCYC (temperatures and rates) and prints the start
// temperature of the periodic state beside the analytic one. Last, with
// QTRSOL "YES" and "NO", the insulated tank expands by VDT and EXECUTION prints
// its temperature beside the isentropic one, and its change of mass.
#include <cmath>
#include <string>

#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHeatAmplitude = 0.1, kPeriod = 100.0;
bool periodic = false;

double tank_mass() {
  return XRHO(gar_fluidnodepressures(1), gar_fluidnodetemps(1), gar_fluidnodevapourqualities(1), FTYPEI("AIR"), 2) *
         gar_fluidnodevolumes(1);
}

// The tank at 1e5 Pa and 300 K again, its state completed as INITIAL does.
void initial_state() {
  gar_fluidnodepressures(1) = 1.0e5;
  gar_fluidnodetemps(1) = 300.0;
  FINITS(" ", 1);
  GLOR.TIMEO = 0.0;
}

// The temperature of air expanded without heat from T0 and V0 to V: the T at
// which the integral of c_v / T from T0 equals -R ln(V / V0), with the
// library's c_p (a function of T alone for air) and R = P / (rho T).
double isentropic_temperature(double T0, double V0, double V, double R) {
  const std::int32_t air = FTYPEI("AIR");
  auto entropy_change = [&](double T) {
    constexpr int n = 200;  // Simpson's rule
    const double h = (T - T0) / n;
    double s = 0.0;
    for (int k = 0; k <= n; ++k) {
      const double t = T0 + k * h;
      s += (k == 0 || k == n ? 1.0 : (k % 2 == 1 ? 4.0 : 2.0)) * (XCP(1.0e5, t, 1.0, air, 2) - R) / t;
    }
    return s * h / 3.0 + R * std::log(V / V0);
  };
  double lo = 250.0, hi = T0;
  for (int k = 0; k < 60; ++k) {
    const double mid = 0.5 * (lo + hi);
    (entropy_change(mid) > 0.0 ? hi : lo) = mid;
  }
  return 0.5 * (lo + hi);
}

}  // namespace

void EXECTN() {
  GLOC.QTRSOL = "YES";
  GLOR.OUTINT = 10.0;
  const double mass = tank_mass(), ratio = gar_fluidnodepressures(1) / gar_fluidnodetemps(1);
  for (const double dt : {1.0, 0.37}) {
    initial_state();
    GLOR.TIMEND = 10.0;
    GLOR.DTIMEI = dt;
    FGENFI();
    write_formatted(kStdoutUnit, "(1X, 'TANK', F6.2, F12.6, 2ES12.3)", dt, gar_fluidnodetemps(1),
                    tank_mass() / mass - 1.0, gar_fluidnodepressures(1) / gar_fluidnodetemps(1) / ratio - 1.0);
  }

  // The periodic state of C dT/dt = Q sin(w t) - G (T - Tw), at the start of
  // a period: Tw - Q w C / (G^2 + (w C)^2), C the tank's heat capacity at
  // constant volume.
  initial_state();
  gar_linearcondacts(1) = "A";
  periodic = true;
  GLOR.DTIMEI = 0.5;
  const std::int32_t air = FTYPEI("AIR");
  const double rho = XRHO(1.0e5, 300.0, 1.0, air, 2);
  const double C = rho * gar_fluidnodevolumes(1) * (XCP(1.0e5, 300.0, 1.0, air, 2) - 1.0e5 / (rho * 300.0));
  const double G = gar_linearconds(1), w = 2.0 * kPi / kPeriod;
  SOLCYC("FGENFI", 1.0e-3, 1.0e-5, kPeriod, 40, " ", "NONE");
  write_formatted(kStdoutUnit, "(1X, 'CYCLIC', 2F12.6)", gar_fluidnodetemps(1),
                  300.0 - kHeatAmplitude * w * C / (G * G + w * C * w * C));

  // Insulated and unheated, the tank grows by 1e-5 m3/s to 1.1e-3 m3 in
  // 10 s: its air expands at constant entropy and keeps its mass, with and
  // without QTRSOL.
  periodic = false;
  gar_linearcondacts(1) = "I";
  for (const char* qtrsol : {"YES", "NO"}) {
    GLOC.QTRSOL = qtrsol;
    initial_state();
    gar_fluidnodevolumes(1) = 1.0e-3;
    gar_fluidnodeheatsources(1) = 0.0;
    gar_fluidnodevolumechangerates(1) = 1.0e-5;
    const double start_mass = tank_mass();
    const double R = gar_fluidnodepressures(1) * gar_fluidnodevolumes(1) / (start_mass * gar_fluidnodetemps(1));
    GLOR.TIMEND = 10.0;
    GLOR.DTIMEI = 0.1;
    FGENFI();
    write_formatted(kStdoutUnit, "(1X, 'EXPAND ', A3, 2F12.6, ES12.3)", std::string(qtrsol), gar_fluidnodetemps(1),
                    isentropic_temperature(300.0, 1.0e-3, gar_fluidnodevolumes(1), R), tank_mass() / start_mass - 1.0);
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
  GLOC.OPBLOK = "";
  PARWRT("VARIABLES2");
}

void OUTPUT() {
  if (!(GLOC.OUTIME == "ALL")) return;
  GLOC.OPBLOK = "OUTPUTS";
  GLOI.MODEL = 1;
  write_formatted(kStdoutUnit, "(1X, 'TIME', F8.3, 2X, 'T', F12.6)", GLOR.TIMEN, gar_fluidnodetemps(1));
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {
  if (periodic) gar_fluidnodeheatsources(1) = kHeatAmplitude * std::sin(2.0 * kPi * GLOR.TIMEM / kPeriod);
}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 12, 2, 1, 133, 1000, 1, 0, 0, 1, 0, 0, 7, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("FGTANK");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("FGTANK");
  SUCCES();
}
