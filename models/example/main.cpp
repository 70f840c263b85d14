// The bundled example model program, in the generated form: one submodel,
// three thermal nodes joined by GL, GR and GF conductors, a real user
// constant and a real user array. It grows with the run-time; EXECUTION sets
// its control constants as the generator writes them.
#include "tna.h"

namespace tna {

// EXECUTION: no solution yet; one VARIABLES1 call stands in for the first
// call a solution makes, so that the kill file is looked for.
void EXECTN() {
  GLOR.RELXCA = static_cast<double>(0.01f);
  GLOI.NLOOP = 100;
  GLOR.TIMEND = gar_userconstvaluesreal(gar_modeldirectory(8, 1) + 1);
  GLOR.DTIMEI = GLOR.TIMEND / 100;
  GLOR.OUTINT = GLOR.TIMEND / 10;
  V10001();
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
  gar_thermalnodeheatsourcesinternal(gar_modeldirectory(3, 1) + 1) = static_cast<double>(5.0f);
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
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {3, 2, 1, 1, 0, 1, 0, 0, 0, 0, 2, 0, 49, 25, 16, 1, 92, 6, 1, 6, 0, 0, 0, 36, 2, 1, 133, 1000, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("EXAMPLE");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("EXAMPLE");
  SUCCES();
}
