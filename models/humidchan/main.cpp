// A model program in the generated form: an AIRW channel R 11 (PHI 1,
// 293.15 K) -> F 12 -> J 13 whose F node has GL 1 W/K to boundary wall 1 at
// 283.15 K (TABS = PABS = 0), solved by FLTNTS or, with the user constant
// SOLN 3, by FLTNTF. VARIABLES1 notes the wall's QR while the thermal layer
// runs, when the condensation heat is in it. OUTPUTS prints the two link
// flows, the humidity ratios of R and F, the wall's heat and, from the F
// node's state, its condensation rate (pv - ps(wall)) GL / (P cp) and the
// latent heat at its vapour pressure, and the F node's vapour quality.
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {
namespace {
double wall_heat = 0.0;
}

void EXECTN() {
  if (gar_userconstvaluesreal(gar_modeldirectory(8, 1) + 1) == 3.0) {
    FLTNTF();
  } else {
    FLTNTS();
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
  if (GLOC.SOLTYP == "THERMAL") wall_heat = gar_thermalnodeheatsourcesother(gar_modeldirectory(3, 1) + 1);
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
  GLOC.OPBLOK = "OUTPUTS";
  GLOI.MODEL = 1;
  const std::int32_t f = gar_modeldirectory(16, 1), t = gar_modeldirectory(3, 1);
  const std::int32_t water = FTYPEI("WATER");
  const double P = gar_fluidnodepressures(f + 2) + GLOR.PABS;
  const double w = gar_fluidnodespechumidities(f + 2);
  const double TF = gar_fluidnodetemps(f + 2);
  const double pv = w * P / (w + 0.6221) - GLOR.PABS;
  const double cp = XCP(gar_fluidnodepressures(f + 2), TF, w, FTYPEI("AIRW"), 0);
  const double rate = (pv - XPRESS(gar_thermalnodetemps(t + 1), water, 0)) * gar_linearconds(1) / (P * cp);
  const double latent = XENTHS(pv, TF, 1.0, water, 0) - XENTHS(pv, TF, 0.0, water, 0);
  write_formatted(kStdoutUnit, "(1X, 'TIME', F9.3, 2X, 'MIN', ES23.15, 2X, 'MOUT', ES23.15)", GLOR.TIMEN,
                  gar_massflowlinkflowrates(1), gar_massflowlinkflowrates(2));
  write_formatted(kStdoutUnit, "(1X, 'WIN', ES23.15, 2X, 'WOUT', ES23.15, 2X, 'RATE', ES23.15)",
                  gar_fluidnodespechumidities(f + 1), w, rate);
  write_formatted(kStdoutUnit, "(1X, 'HEAT', ES23.15, 2X, 'LATENT', ES23.15, 2X, 'VQ', ES23.15)", wall_heat, latent,
                  gar_fluidnodevapourqualities(f + 2));
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 49, 25, 16, 1, 92, 0, 0, 0, 0, 0, 0, 12, 2, 1, 133, 1000, 1, 0, 0, 3, 2, 0, 25, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("HUMIDCHAN");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("HUMIDCHAN");
  SUCCES();
}
