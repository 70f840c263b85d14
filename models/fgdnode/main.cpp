// A model program in the generated form: a node of C 1000 J/K at 400 K
// cooling through GL 10 W/K into an air node of status R at 300 K, beside a
// lone air node whose flow area follows its volume (QTRSOL "YES", INITIAL
// completes the fluid states with FINITS). EXECUTION runs FGENFI three times:
// steps of 10 s to 500 s (the trapezoidal rule gives 300 + 100 (0.95 /
// 1.05)^50); steps of 1 s to 3 s with outputs every 1.5 s; and, with one
// pass a step, a criterion no pass can meet and the lone node's volume
// growing, steps of 4 DTMIN that halve to DTMIN, after which it prints how far
// FD^2 pi / 4 stands from the flow area.
#include <cmath>

#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {
namespace {

int phase = 1;

}  // namespace

void EXECTN() {
  GLOC.QTRSOL = "YES";
  GLOR.TIMEND = 500.0;
  GLOR.OUTINT = 100.0;
  GLOR.DTIMEI = 10.0;
  FGENFI();
  write_formatted(kStdoutUnit, "(1X, 'DNODE', F18.11)", gar_thermalnodetemps(1));
  write_formatted(kStdoutUnit, "(1X, 'RNODE', F18.11)", gar_fluidnodetemps(1));

  phase = 2;
  GLOR.TIMEO = 0.0;
  GLOR.TIMEND = 3.0;
  GLOR.OUTINT = 1.5;
  GLOR.DTIMEI = 1.0;
  FGENFI();

  phase = 3;
  GLOR.TIMEO = 0.0;
  GLOR.TIMEND = 1.0;
  GLOR.OUTINT = 1.0;
  GLOR.DTMIN = 0.25;
  GLOR.DTIMEI = 1.0;
  GLOI.NLOOP = 1;
  GLOR.FRLXCA = 0.0;
  gar_fluidnodevolumechangerates(2) = 1.0e-6;
  const double volume = gar_fluidnodevolumes(2);
  FGENFI();
  const double FD = gar_fluidnodehydraulicdiameters(2);
  write_formatted(kStdoutUnit, "(1X, 'AREA', ES12.3, F10.6)",
                  FD * FD * 3.1415927 / 4.0 / gar_fluidnodeflowareas(2) - 1.0, gar_fluidnodevolumes(2) / volume);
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
  if (phase == 3 && GLOC.SOLTYP.blank()) write_formatted(kStdoutUnit, "(1X, 'TRY', F8.4)", GLOR.DTIMEU);

}

void V20001() {
  GLOC.OPBLOK = "VARIABLES2";
  GLOI.MODEL = 1;
  SSNCNT(FLAGS.LenPcsThermalOld, FLAGS.LenNodeCopyList, FLAGS.NumThermalNodes > 0 ? FLAGS.NumThermalNodes : 1,
         gar_pcsthermalold, gar_thermalnodetemps);
  GLOI.STEPCT = GLOI.STEPCT + 1;
  if (phase == 2) write_formatted(kStdoutUnit, "(1X, 'STEP', F8.4)", GLOR.TIMEN);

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
  write_formatted(kStdoutUnit, "(1X, 'OUT', I2, F9.3, F10.3)", phase, GLOR.TIMEN, GLOR.CSGMIN);
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 12, 2, 1, 133, 1000, 1, 0, 0, 2, 0, 0, 12, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("FGDNODE");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("FGDNODE");
  SUCCES();
}
