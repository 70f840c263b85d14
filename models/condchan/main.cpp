// A model program in the generated form: a condensing AIRW channel at 0.2
// bar, F nodes 1 to 12 and the R outlet 13, fed by a mass source at node 1,
// whose nodes 4 to 12 lose heat to walls of their own (thermal nodes 1 to 9,
// odd ones arithmetic) held by a boundary at 278 K (TABS = PABS = 0). The
// real user constant SOLN names the solution: 1 FLTMTS, 2 FLTNTS, 3 FLTNTF.
// VARIABLES1 notes the walls' QR while the thermal layer holds the
// condensation heats in it; VARIABLES2 adds up, over every kept step, the
// water vapour the source brought in, what left through the outlet link (its
// upstream node's fraction taken half at the step's start, half at its end;
// a flow back brings the outlet reservoir's fraction in),
// the latent heat the walls received and the latent heat of the vapour the
// air lost (in - out - its stored change) at node 8's vapour pressure.
// OUTPUTS prints each node's T, humidity ratio and PHI, each wall's T and
// those sums.
#include <cmath>

#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {
namespace {

double wall_heat = 0.0;           // W the walls' QR held while the thermal layer ran
double stored_before = -1.0;      // vapour in the air at the last kept step (kg)
double x12_before = 0.0;          // node 12's vapour mass fraction there
double vapour_in = 0.0, vapour_out = 0.0, condensed = 0.0;  // kg over the kept steps
double heat = 0.0, latent = 0.0;  // J over the kept steps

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

}  // namespace

void EXECTN() {
  stored_before = stored_vapour();
  x12_before = fraction(12);
  const double solution = gar_userconstvaluesreal(gar_modeldirectory(8, 1) + 1);
  if (solution == 2.0) {
    FLTNTS();
  } else if (solution == 3.0) {
    FLTNTF();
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
  if (GLOC.SOLTYP == "THERMAL") {
    // The fluid passes run with SOLTYP "THERMAL" too, without the heats.
    double q = 0.0;
    for (std::int32_t k = 1; k <= 9; ++k) q += gar_thermalnodeheatsourcesother(k);
    if (q > 0.0) wall_heat = q;
  }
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
  const double FW = gar_fluidnodemasssourcespechumidities(1);
  const double in = dt * gar_fluidnodemassflowsources(1) * FW / (FW + 1.0);
  // A flow back through the outlet link brings the outlet reservoir's air.
  const double M12 = gar_massflowlinkflowrates(12);
  const double out = M12 >= 0.0 ? dt * M12 * (x12_before + fraction(12)) / 2.0 : dt * M12 * fraction(13);
  const double stored = stored_vapour();
  const double lost = in - out - (stored - stored_before);
  const std::int32_t water = FTYPEI("WATER");
  const double P = gar_fluidnodepressures(8) + GLOR.PABS;
  const double w8 = gar_fluidnodespechumidities(8), T8 = gar_fluidnodetemps(8);
  const double pv = w8 * P / (w8 + 0.6221) - GLOR.PABS;
  vapour_in += in;
  vapour_out += out;
  condensed += lost;
  heat += wall_heat * dt;
  latent += lost * (XENTHS(pv, T8, 1.0, water, 0) - XENTHS(pv, T8, 0.0, water, 0));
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
    write_formatted(kStdoutUnit, "(1X, 'NODE', F9.3, I3, 3ES24.15)", GLOR.TIMEN, gar_fluidnodenums(k),
                    gar_fluidnodetemps(k), gar_fluidnodespechumidities(k), gar_fluidnoderelhumidities(k));
  }
  for (std::int32_t k = 1; k <= 9; ++k) {
    write_formatted(kStdoutUnit, "(1X, 'WALL', F9.3, I4, ES24.15)", GLOR.TIMEN, gar_thermalnodenums(k),
                    gar_thermalnodetemps(k));
  }
  write_formatted(kStdoutUnit, "(1X, 'VAPOUR', F9.3, 4ES24.15)", GLOR.TIMEN, stored_before, vapour_in, vapour_out,
                  condensed);
  write_formatted(kStdoutUnit, "(1X, 'LATENT', F9.3, 2ES24.15)", GLOR.TIMEN, heat, latent);
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {10, 18, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 49, 25, 16, 1, 92, 0, 0, 0, 0, 0, 0, 134, 2, 1, 133, 1000, 1, 0, 0, 13, 12, 0, 131, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("CONDCHAN");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("CONDCHAN");
  SUCCES();
}
