// A model program in the generated form on the bundled example's data base
// (models/example: an avionics box on a spacecraft panel, with a thermostat
// heater on the card edge, nodes tied under the processor's heat spreader and
// a transmitter that dissipates 6 W from 1200 to 1800 s): EXECUTION solves
// the steady state as the example does, then runs one orbit (5400 s) from it
// under every transient solution in turn, each from the steady temperatures
// at time 0 with the heater redefined on (as the steady state leaves it) and
// its statistics cleared: first SLCRNC in fixed steps of 2 s at RELXCA
// 1e-8, the reference, then SLCRNC, SLFRWD, SLFWBK, SLGEAR, SLGRDJ and SLMODE
// with the example's own DTIMEI 10 s and RELXCA 0.01, SLMODE over the first
// of the orbit's nine output intervals alone (its steps of 0.95 CSGMIN cost
// a third of the whole run in one interval, minutes under the sanitizers over
// the orbit). OUTPUTS prints, at
// every output time, the solution's label, the time and the temperature of
// every node. The dynamic core holds SLMODE's work space.
#include "tna.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

namespace {

std::string_view label = "";
std::vector<double> steady;

void run_from_steady(std::string_view name, void (*solution)(), double relxca, double fixed_step,
                     int intervals = 9) {
  for (std::size_t i = 0; i < steady.size(); ++i) gar_thermalnodetemps(static_cast<std::int64_t>(i) + 1) = steady[i];
  GLOR.TIMEO = static_cast<double>(0.0f);
  GLOR.OUTINT = gar_userconstvaluesreal(gar_modeldirectory(8, 1) + 2) / 9;
  GLOR.TIMEND = intervals * GLOR.OUTINT;
  GLOR.DTIMEI = fixed_step > 0.0 ? fixed_step : static_cast<double>(10.0f);
  GLOR.DTMIN = fixed_step > 0.0 ? fixed_step : 0.0;
  GLOR.DTMAX = fixed_step > 0.0 ? fixed_step : 1.0e38;
  GLOR.RELXCA = relxca;
  GLOI.NLOOP = 100;
  GLOI.MODEL = 2;
  htr_define("CARD_EDGE", "#101", static_cast<double>(18.3f), static_cast<double>(19.0f), 1,
             "#101,102,103,104,105,106,107,108", 0, 0, static_cast<double>(2.0f), 0, static_cast<double>(0.0f),
             static_cast<double>(1.0f), 1, 1, 1, static_cast<double>(0.0f), static_cast<double>(1.0f),
             static_cast<double>(20.0f));
  htr_reset("CARD_EDGE", 2);
  GLOI.MODEL = 1;
  label = name;
  solution();
}

}  // namespace

void EXECTN() {
  GLOR.RELXCA = static_cast<double>(0.001f);
  GLOI.NLOOP = 500;
  GLOR.INBALA = static_cast<double>(0.01f);
  SOLVFM();
  for (std::int32_t i = 1; i <= FLAGS.NumThermalNodes; ++i) steady.push_back(gar_thermalnodetemps(i));
  run_from_steady("REF", SLCRNC, 1.0e-8, 2.0);
  const double relxca = static_cast<double>(0.01f);
  run_from_steady("SLCRNC", SLCRNC, relxca, 0.0);
  run_from_steady("SLFRWD", SLFRWD, relxca, 0.0);
  run_from_steady("SLFWBK", SLFWBK, relxca, 0.0);
  run_from_steady("SLGEAR", SLGEAR, relxca, 0.0);
  run_from_steady("SLGRDJ", SLGRDJ, relxca, 0.0);
  run_from_steady("SLMODE", SLMODE, relxca, 0.0, 1);
}

void IN0001() {
  GLOC.OPBLOK = "INITIAL";
  GLOI.MODEL = 1;
  GLOI.MODEL = 2;
  htr_define("CARD_EDGE", "#101", static_cast<double>(18.3f), static_cast<double>(19.0f), 1,
             "#101,102,103,104,105,106,107,108", 0, 0, static_cast<double>(2.0f), 0, static_cast<double>(0.0f),
             static_cast<double>(1.0f), 1, 0, 1, static_cast<double>(0.0f), static_cast<double>(1.0f),
             static_cast<double>(20.0f));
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
  gar_thermalnodeheatsourcesinternal(gar_modeldirectory(3, 3) + 2) = static_cast<double>(4.0f);
  gar_thermalnodeheatsourcesinternal(gar_modeldirectory(3, 3) + 4) = static_cast<double>(3.0f);
  gar_thermalnodeheatsourcesinternal(gar_modeldirectory(3, 3) + 6) = static_cast<double>(0.5f);
  gar_thermalnodeheatsourcesinternal(gar_modeldirectory(3, 3) + 8) = static_cast<double>(0.5f);
  if (std::fmod(GLOR.TIMEM, gar_userconstvaluesreal(gar_modeldirectory(8, 1) + 2)) >=
          gar_userconstvaluesreal(gar_modeldirectory(8, 1) + 4) &&
      std::fmod(GLOR.TIMEM, gar_userconstvaluesreal(gar_modeldirectory(8, 1) + 2)) <
          gar_userconstvaluesreal(gar_modeldirectory(8, 1) + 3)) {
    gar_thermalnodeheatsourcesinternal(gar_modeldirectory(3, 3) + 10) = static_cast<double>(6.0f);
  } else {
    gar_thermalnodeheatsourcesinternal(gar_modeldirectory(3, 3) + 10) = static_cast<double>(1.0f);
  }
  gar_thermalnodeheatsourcesinternal(gar_modeldirectory(3, 3) + 12) =
      (gar_thermalnodeheatsourcesinternal(gar_modeldirectory(3, 3) + 2) +
       gar_thermalnodeheatsourcesinternal(gar_modeldirectory(3, 3) + 4) +
       gar_thermalnodeheatsourcesinternal(gar_modeldirectory(3, 3) + 6) +
       gar_thermalnodeheatsourcesinternal(gar_modeldirectory(3, 3) + 8) +
       gar_thermalnodeheatsourcesinternal(gar_modeldirectory(3, 3) + 10)) *
      (static_cast<double>(1.0f) / gar_userconstvaluesreal(gar_modeldirectory(8, 1) + 1) - static_cast<double>(1.0f));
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
  if (!(GLOC.OUTIME == "ALL") || GLOC.MODULE == "SOLVFM") return;
  GLOC.OPBLOK = "OUTPUTS";
  for (std::int32_t i = 1; i <= FLAGS.NumThermalNodes; ++i) {
    write_formatted(kStdoutUnit, "(1X, A6, F8.1, I5, F14.6)", label, GLOR.TIMEN, i, gar_thermalnodetemps(i));
  }
  GLOC.OPBLOK = "";
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {310, 606, 0, 382, 0, 4, 0, 0, 0, 0, 2, 0, 49, 25, 16, 4, 92, 0, 0, 0, 0, 0, 0, 6576, 12, 3, 133, 400000, 1, 0, 0, 0, 0, 0, 752, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("EXAMPLE");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("EXAMPLE");
  SUCCES();
}
