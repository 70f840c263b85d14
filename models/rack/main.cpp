// A model program in the generated form: an air-cooled electronics rack
// (TABS = PABS = 0). Three boards on a chassis lose their heat to the rack
// air, which a fan of 30 Pa (a pressure source on the first link, set in
// VARIABLES1) draws from a reservoir at 300 K through a coil cooled by chilled
// water (a pump of 20 kPa); a 25 W heater on a pad beside board 1, measured
// at board 1, keeps it between 285 K and 290 K. EXECUTION starts every thermal
// node but the room at the real user constant TSTART (the air at 300 K, the
// water at 280 K); SOLN names the solution (1 FLTMTS,
// 2 FLTNTS); EVERY 1 prints the state after every step as well. OUTPUTS
// prints the air and water nodes' T, humidity ratio and PHI, the thermal
// nodes' T and the heater's state.
#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {
namespace {

double constant(std::int32_t k) { return gar_userconstvaluesreal(gar_modeldirectory(8, 1) + k); }

void print_state(const char* what) {
  for (std::int32_t k = 2; k <= 5; ++k) {
    write_formatted(kStdoutUnit, "(1X, A, F10.3, I3, F12.5, 2ES14.6)", what, GLOR.TIMEN, gar_fluidnodenums(k),
                    gar_fluidnodetemps(k), gar_fluidnodespechumidities(k), gar_fluidnoderelhumidities(k));
  }
  for (std::int32_t k = 8; k <= 9; ++k) {
    write_formatted(kStdoutUnit, "(1X, A, F10.3, I3, F12.5)", what, GLOR.TIMEN, gar_fluidnodenums(k),
                    gar_fluidnodetemps(k));
  }
  for (std::int32_t k = 1; k <= 6; ++k) {
    write_formatted(kStdoutUnit, "(1X, A, F10.3, I3, F12.5)", what == std::string_view("NODE") ? "WALL" : "WSTEP",
                    GLOR.TIMEN, gar_thermalnodenums(k), gar_thermalnodetemps(k));
  }
}

}  // namespace

void EXECTN() {
  // The start temperature, here so that a parameter case's TSTART counts.
  for (std::int32_t k = 1; k <= 6; ++k) gar_thermalnodetemps(k) = constant(3);
  if (constant(2) == 1.0) {
    FLTMTS();
  } else {
    FLTNTS();
  }
  write_formatted(kStdoutUnit, "(1X, 'END', F10.3, 2X, 'STEPCT', I8)", GLOR.TIMEO, GLOI.STEPCT);
}

void IN0001() {
  GLOC.OPBLOK = "INITIAL";
  GLOI.MODEL = 1;
  FINITS(" ", 1);
  htr_define("PAD", "#1", static_cast<double>(285.0f), static_cast<double>(290.0f), 1, "#5", 0, 0,
             static_cast<double>(25.0f), 0, static_cast<double>(0.0f), static_cast<double>(1.0f), 1, 1, 1,
             static_cast<double>(1.0f), static_cast<double>(1.0f), static_cast<double>(0.0f));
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
  gar_massflowlinkpressuresources(1) = 30.0;
  gar_massflowlinkpressuresources(6) = 2.0e4;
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
  if (constant(1) == 1.0) print_state("STEP");
  GLOC.OPBLOK = "";
  PARWRT("VARIABLES2");
}

void OUTPUT() {
  GLOC.OPBLOK = "OUTPUTS";
  GLOI.MODEL = 1;
  write_formatted(kStdoutUnit, "(1X, 'TIME', F10.3, 2X, 'STEPCT', I8)", GLOR.TIMEN, GLOI.STEPCT);
  print_state("NODE");
  double T = 0.0, power = 0.0, on_time = 0.0, duty = 0.0;
  std::int32_t on = 0, switched = 0;
  htr_status("PAD", 1, T, on, power, switched, on_time, duty);
  write_formatted(kStdoutUnit, "(1X, 'HEATER', F10.3, I3, F8.2, I5)", GLOR.TIMEN, on, power, switched);
  write_formatted(kStdoutUnit, "(1X, 'LINK', F10.3, 2ES16.8)", GLOR.TIMEN, gar_massflowlinkflowrates(1),
                  gar_massflowlinkflowrates(6));
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {7, 10, 0, 0, 0, 3, 0, 0, 0, 0, 2, 0, 49, 25, 16, 3, 92, 0, 0, 0, 0, 0, 0, 84, 2, 1, 133, 1000, 1, 0, 0, 10, 8, 0, 92, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("RACK");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("RACK");
  SUCCES();
}
