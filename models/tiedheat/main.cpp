// A model program in the generated form: a thermostat (on at 4, off at 6,
// 8 W into main node 20) that measures either SUB 7, tied to SUB 5, which is
// tied to main 10, or main 10 itself. EXECUTION runs SLGEAR measuring SUB 7,
// SLGEAR measuring main 10, then SLCRNC the same two ways, each from the
// data-base temperatures at time 0 with the heater redefined and its
// statistics cleared. With the integer constant POWER not 0 it first defines
// a heater that powers SUB 7. OUTPUTS prints the solution, the node measured,
// the time, the temperatures of main 10 and 20 and of SUB 5, 7 and 8, and the
// heater's status.
#include "tna.h"

#include <string_view>

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

namespace {

std::string_view measured_label = "";

void start_again() {
  gar_thermalnodetemps(gar_modeldirectory(3, 1) + 1) = static_cast<double>(0.0f);
  gar_thermalnodetemps(gar_modeldirectory(3, 1) + 2) = static_cast<double>(0.0f);
  gar_thermalnodetemps(gar_modeldirectory(3, 2) + 1) = static_cast<double>(8.0f);
  gar_thermalnodetemps(gar_modeldirectory(3, 2) + 2) = static_cast<double>(10.0f);
  gar_thermalnodetemps(gar_modeldirectory(3, 2) + 3) = static_cast<double>(0.0f);
  GLOR.TIMEO = static_cast<double>(0.0f);
}

void solve_measuring(std::string_view nodes, std::string_view label, void (*solution)()) {
  start_again();
  htr_define("THERMOSTAT", nodes, static_cast<double>(4.0f), static_cast<double>(6.0f), 1, "#20", 0, 0,
             static_cast<double>(8.0f), 0, static_cast<double>(0.0f), static_cast<double>(1.0f), 1, 0, 1,
             static_cast<double>(1.0f), static_cast<double>(1.0f), static_cast<double>(0.0f));
  htr_reset("THERMOSTAT", 1);
  measured_label = label;
  solution();
}

}  // namespace

void EXECTN() {
  if (gar_userconstvaluesint(gar_modeldirectory(9, 1) + 1) != 0) {
    htr_define("TIED", "#10", static_cast<double>(4.0f), static_cast<double>(6.0f), 1, "#SUB:7", 0, 0,
               static_cast<double>(8.0f), 0, static_cast<double>(0.0f), static_cast<double>(1.0f), 1, 0, 1,
               static_cast<double>(1.0f), static_cast<double>(1.0f), static_cast<double>(0.0f));
  }
  solve_measuring("#SUB:7", "SUB7", SLGEAR);
  solve_measuring("#10", "MAIN10", SLGEAR);
  solve_measuring("#SUB:7", "SUB7", SLCRNC);
  solve_measuring("#10", "MAIN10", SLCRNC);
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
  double measured = 0.0, power = 0.0, on_time = 0.0, duty = 0.0;
  std::int32_t on = 0, switched_on = 0;
  htr_status("THERMOSTAT", 1, measured, on, power, switched_on, on_time, duty);
  write_formatted(kStdoutUnit, "(1X, A6, 1X, A6, ' TIME', F8.1, ' T', 5F17.12, ' HEATER', F17.12, I2, F6.2, I3, 2F12.6)",
                  GLOC.MODULE, measured_label, GLOR.TIMEN, gar_thermalnodetemps(gar_modeldirectory(3, 1) + 1),
                  gar_thermalnodetemps(gar_modeldirectory(3, 1) + 2), gar_thermalnodetemps(gar_modeldirectory(3, 2) + 1),
                  gar_thermalnodetemps(gar_modeldirectory(3, 2) + 2), gar_thermalnodetemps(gar_modeldirectory(3, 2) + 3),
                  measured, on, power, switched_on, on_time, duty);
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {6, 6, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 49, 25, 16, 1, 92, 0, 0, 0, 0, 0, 0, 76, 8, 2, 133, 1000, 1, 0, 0, 0, 0, 0, 8, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("TIEDHEAT");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("TIEDHEAT");
  SUCCES();
}
