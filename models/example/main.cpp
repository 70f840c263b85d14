// The bundled example model program, in the generated form: an avionics box
// on a spacecraft panel in three submodels, EXAMPLE (the housing: six walls of
// 36 nodes, the mounting panel at 20 C and deep space at -269 C as boundary
// nodes), EXAMPLE:CARD (a circuit card of 80 nodes, those under the processor's
// heat spreader tied to its centre node) and EXAMPLE:CARD:COMPONENTS (six
// components, a case and a junction node each). VARIABLES1 sets the
// components' dissipations from the orbit time; EXECUTION solves the steady
// state and then one orbit by the Crank-Nicolson transient; OUTPUTS prints the
// node tables. The data base (EXAMPLE.MDB) holds the network itself.
#include "tna.h"

#include <cmath>

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

void EXECTN() {
  GLOR.RELXCA = static_cast<double>(0.001f);
  GLOI.NLOOP = 500;
  GLOR.INBALA = static_cast<double>(0.01f);
  SOLVFM();
  GLOR.TIMEND = gar_userconstvaluesreal(gar_modeldirectory(8, 1) + 2);
  GLOR.OUTINT = GLOR.TIMEND / 9;
  GLOR.DTIMEI = static_cast<double>(10.0f);
  GLOR.RELXCA = static_cast<double>(0.01f);
  GLOI.NLOOP = 100;
  GLOI.PRGFBK = 60;
  SLCRNC();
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
  if (!(GLOC.OUTIME == "ALL")) return;
  GLOC.OPBLOK = "OUTPUTS";
  if (GLOC.MODULE == "SOLVFM") {
    PRNDTB(" ", "L, T, QI, C", 1);
  } else {
    PRNDTB(" ", "L, T, QI, T-DEC", -3);
    double measured = 0.0, power = 0.0, on_time = 0.0, duty = 0.0;
    std::int32_t on = 0, switched_on = 0;
    htr_status("CARD_EDGE", 2, measured, on, power, switched_on, on_time, duty);
    write_formatted(kStdoutUnit, "(1X, 'HEATER CARD_EDGE', 2X, 'T', F8.2, 2X, 'ON', I2, 2X, 'POWER', F6.2, 2X, "
                    "'SWITCHED ON', I4, 2X, 'DUTY', F6.3)", measured, on, power, switched_on, duty);
    DMPTMD(" ", "NODES(L, T, QI, C), CONDUCTORS(GL, GR)", 1, "EXAMPLE");
  }
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {310, 606, 0, 382, 0, 4, 0, 0, 0, 0, 2, 0, 49, 25, 16, 4, 92, 0, 0, 0, 0, 0, 0, 6576, 12, 3, 133, 100000, 1, 0, 0, 0, 0, 0, 752, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("EXAMPLE");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("EXAMPLE");
  SUCCES();
}
