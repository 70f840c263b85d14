// A model program in the generated form: an AIRW channel at 0.2 bar, F
// nodes 1 to 12 and the R outlet 13, fed by a mass source at node 1, whose
// nodes 4 to 12 lose heat to walls without capacitance of their own
// (thermal nodes 1 to 9) tied to each other by GL 1000 W/K and held by a
// boundary at 278 K (thermal node 10) through 10 W/K (TABS = PABS = 0). The
// real user constant SOLN names the solution: 1 FLTMTS, 2 FLTNTS. VARIABLES2
// adds up, over every kept step, what the walls give the boundary less what
// they take from the air (the heat their condensation gives them where they
// stand at their balance) and the latent heat of the water vapour the air
// lost (in - out - its stored change) at node 8's vapour pressure. OUTPUTS
// prints each node's T and humidity ratio, each wall's T, those sums, and
// how far the walls stand from the joint balance of their rows with the air
// as printed and no condensation heat (the tridiagonal rows solved by
// elimination).
#include <cmath>

#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {
namespace {

constexpr std::int32_t kWalls = 9;
constexpr double kToAir = 3.0, kToSink = 10.0, kTie = 1000.0;
double stored_before = -1.0;  // vapour in the air at the last kept step (kg)
double x12_before = 0.0;      // node 12's vapour mass fraction there
double wall_heat = 0.0, latent = 0.0;  // J over the kept steps

double fraction(std::int32_t k) {
  const double w = gar_fluidnodespechumidities(k);
  return w / (w + 1.0);
}

// The water vapour the F nodes hold (kg).
double stored_vapour() {
  const std::int32_t airw = FTYPEI("AIRW");
  double s = 0.0;
  for (std::int32_t k = 1; k <= 12; ++k) {
    const double rho =
        XRHO(gar_fluidnodepressures(k), gar_fluidnodetemps(k), gar_fluidnodespechumidities(k), airw, 0);
    s += rho * gar_fluidnodevolumes(k) * fraction(k);
  }
  return s;
}

// The largest distance of a wall from the walls' joint balance with the
// air as it stands: 3 (Ta - Tw) + 10 (278 - Tw) + 1000 (neighbours - Tw) = 0.
double from_balance() {
  double diag[kWalls], upper[kWalls], r[kWalls];
  const double sink = gar_thermalnodetemps(kWalls + 1);
  for (std::int32_t k = 0; k < kWalls; ++k) {
    diag[k] = kToAir + kToSink + (k > 0 ? kTie : 0.0) + (k + 1 < kWalls ? kTie : 0.0);
    upper[k] = -kTie;
    r[k] = kToAir * gar_fluidnodetemps(k + 4) + kToSink * sink;
  }
  for (std::int32_t k = 1; k < kWalls; ++k) {
    const double m = -kTie / diag[k - 1];
    diag[k] -= m * upper[k - 1];
    r[k] -= m * r[k - 1];
  }
  double largest = 0.0, next = 0.0;
  for (std::int32_t k = kWalls - 1; k >= 0; --k) {
    const double T = (r[k] - (k + 1 < kWalls ? upper[k] * next : 0.0)) / diag[k];
    next = T;
    largest = std::fmax(largest, std::fabs(gar_thermalnodetemps(k + 1) - T));
  }
  return largest;
}

}  // namespace

void EXECTN() {
  stored_before = stored_vapour();
  x12_before = fraction(12);
  const double solution = gar_userconstvaluesreal(gar_modeldirectory(8, 1) + 1);
  if (solution == 2.0) {
    FLTNTS();
  } else {
    FLTMTS();
  }
  write_formatted(kStdoutUnit, "(1X, 'END', F9.3)", GLOR.TIMEO);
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
  const double dt = GLOR.DTIMEU;
  const double sink = gar_thermalnodetemps(kWalls + 1);
  for (std::int32_t k = 1; k <= kWalls; ++k) {
    const double Tw = gar_thermalnodetemps(k);
    wall_heat += dt * (kToSink * (Tw - sink) - kToAir * (gar_fluidnodetemps(k + 3) - Tw));
  }
  const double FW = gar_fluidnodemasssourcespechumidities(1);
  const double in = dt * gar_fluidnodemassflowsources(1) * FW / (FW + 1.0);
  const double out = dt * std::fabs(gar_massflowlinkflowrates(12)) * (x12_before + fraction(12)) / 2.0;
  const double stored = stored_vapour();
  const double lost = in - out - (stored - stored_before);
  if (lost != 0.0) {
    const std::int32_t water = FTYPEI("WATER");
    const double P = gar_fluidnodepressures(8) + GLOR.PABS;
    const double w8 = gar_fluidnodespechumidities(8), T8 = gar_fluidnodetemps(8);
    const double pv = w8 * P / (w8 + 0.6221) - GLOR.PABS;
    latent += lost * (XENTHS(pv, T8, 1.0, water, 0) - XENTHS(pv, T8, 0.0, water, 0));
  }
  stored_before = stored;
  x12_before = fraction(12);
  PRMUPD();
  HEATER_UPDATE();
  GLOI.MODEL = 1;
  GLOC.OPBLOK = "";
  PARWRT("VARIABLES2");
}

void OUTPUT() {
  GLOC.OPBLOK = "OUTPUTS";
  GLOI.MODEL = 1;
  write_formatted(kStdoutUnit, "(1X, 'TIME', F9.3, 2X, 'STEPCT', I6)", GLOR.TIMEN, GLOI.STEPCT);
  for (std::int32_t k = 1; k <= 12; ++k) {
    write_formatted(kStdoutUnit, "(1X, 'NODE', F9.3, I3, 2ES24.15)", GLOR.TIMEN, gar_fluidnodenums(k),
                    gar_fluidnodetemps(k), gar_fluidnodespechumidities(k));
  }
  for (std::int32_t k = 1; k <= kWalls; ++k) {
    write_formatted(kStdoutUnit, "(1X, 'WALL', F9.3, I4, ES24.15)", GLOR.TIMEN, gar_thermalnodenums(k),
                    gar_thermalnodetemps(k));
  }
  write_formatted(kStdoutUnit, "(1X, 'BALANCE', F9.3, ES12.3)", GLOR.TIMEN, from_balance());
  write_formatted(kStdoutUnit, "(1X, 'LATENT', F9.3, 2ES24.15)", GLOR.TIMEN, wall_heat, latent);
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {10, 26, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 49, 25, 16, 1, 92, 0, 0, 0, 0, 0, 0, 166, 2, 1, 133, 1000, 1, 0, 0, 13, 12, 0, 131, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("WALLCHAIN");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("WALLCHAIN");
  SUCCES();
}
