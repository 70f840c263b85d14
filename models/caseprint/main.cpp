// A model program whose blocks print as a hand-written one would, with
// std::printf and std::cout as well as through the print unit: a pipe node
// with QI 60 joined by GL 2 to a sink at 20. EXECUTION prints the case title
// and the pipe's QI three ways, then solves the steady state, whose OUTPUTS
// print the pipe's temperature three ways. A case titled 'Stop' then makes
// the kill file and solves again, which stops the run at its first
// VARIABLES1; one titled 'Fatal' solves with NLOOP undefined, a FATAL ERROR.
// Each stop follows a line printed with std::printf and not yet flushed.
#include "tna.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

namespace {
double& pipe_qi() { return gar_thermalnodeheatsourcesinternal(gar_modeldirectory(3, 1) + 1); }
double& pipe_t() { return gar_thermalnodetemps(gar_modeldirectory(3, 1) + 1); }
std::string title() { return std::string(GLOC.PARNAM.trimmed()); }
}  // namespace

void EXECTN() {
  std::printf("PRINTF START %s QI %.3f\n", title().c_str(), pipe_qi());
  std::cout << "COUT START " << title() << " QI " << pipe_qi() << '\n';
  write_formatted(kStdoutUnit, "(1X, 'UNIT START ', A, ' QI', F8.3)", title(), pipe_qi());
  SOLVFM();
  if (title() == "Stop") {
    std::ofstream("HEATPIPE.kill") << "";
    std::printf("PRINTF BEFORE THE STOP\n");
    SOLVFM();
  }
  if (title() == "Fatal") {
    std::printf("PRINTF BEFORE THE FATAL ERROR\n");
    GLOI.NLOOP = SKUNDF();
    SOLVFM();
  }
}

void IN0001() {
  GLOC.OPBLOK = "INITIAL";
  GLOI.MODEL = 1;
  std::printf("PRINTF INITIAL\n");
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
  std::printf("PRINTF OUTPUTS T %.3f\n", pipe_t());
  std::cout << "COUT OUTPUTS T " << pipe_t() << '\n';
  write_formatted(kStdoutUnit, "(1X, 'UNIT OUTPUTS T', F8.3)", pipe_t());
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {2, 1, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 49, 25, 16, 1, 92, 0, 0, 0, 0, 0, 0, 18, 2, 1, 133, 1000, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("HEATPIPE");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("HEATPIPE");
  SUCCES();
}
