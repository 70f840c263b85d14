// A model program in the generated form: a condensing AIRW channel, F nodes
// 1 to 5 and the R outlet 6 (TABS = PABS = 0), fed by a mass source at node
// 1, whose nodes 3 to 5 lose heat to an arithmetic wall 103 below their dew
// point (FINITS in INITIAL). The real user constant SOLN names the solution
// EXECUTION runs: 1 FLTMTS, 2 FLTNTS, 3 FLTNTF, 4 FGENFI, 5 and 6 FLTNTS and
// FLTMTS cycled by SOLCYC (period 40 s, TOLT 1e-5, at most 12 cycles).
// OUTPUTS prints each fluid
// node's T, P and FE, its humidity ratio, relative humidity and VQ, the
// wall's temperature and the link flows; EXECUTION prints END when the
// solution returns. SOLN 11 to 14 runs solution SOLN - 10 with node 2's mass
// source switched on by VARIABLES1 (FM2 := 1e-4 kg/s once TIMEM > 10 s),
// SOLN 21 to 24 solution SOLN - 20 with the FW of node 1's source made -0.01
// once TIMEM > 10 s.
#include <cmath>

#include "tna.h"

#include "platform/format.h"
#include "platform/units.h"

namespace tna {
namespace {

double soln() { return gar_userconstvaluesreal(gar_modeldirectory(8, 1) + 1); }

}  // namespace

void EXECTN() {
  const double solution = std::fmod(soln(), 10.0);
  if (solution == 1.0) {
    FLTMTS();
  } else if (solution == 3.0) {
    FLTNTF();
  } else if (solution == 4.0) {
    FGENFI();
  } else if (solution == 5.0 || solution == 6.0) {
    SOLCYC(solution == 5.0 ? "FLTNTS" : "FLTMTS", 1.0e-5, 1.0e10, 40.0, 12, " ", "NONE");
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
  write_formatted(kStdoutUnit, "(1X, 'TIME', F9.3, 2X, 'STEPCT', I6)", GLOR.TIMEN, GLOI.STEPCT);
  for (std::int32_t k = 1; k <= FLAGS.NumFluidNodes; ++k) {
    write_formatted(kStdoutUnit, "(1X, 'NODE', F9.3, I3, 3ES24.15)", GLOR.TIMEN, gar_fluidnodenums(k),
                    gar_fluidnodetemps(k), gar_fluidnodepressures(k), gar_fluidnodespecenthalpies(k));
    write_formatted(kStdoutUnit, "(1X, 'HUMID', F9.3, I3, 3ES24.15)", GLOR.TIMEN, gar_fluidnodenums(k),
                    gar_fluidnodespechumidities(k), gar_fluidnoderelhumidities(k), gar_fluidnodevapourqualities(k));
  }
  write_formatted(kStdoutUnit, "(1X, 'WALL', F9.3, ES24.15)", GLOR.TIMEN, gar_thermalnodetemps(3));
  for (std::int32_t j = 1; j <= FLAGS.NumMassFlowLinks; ++j) {
    write_formatted(kStdoutUnit, "(1X, 'LINK', F9.3, I3, ES24.15)", GLOR.TIMEN, j, gar_massflowlinkflowrates(j));
  }
  GLOC.OPBLOK = "";
  PARWRT("OUTPUTS");
}

void GM0001(bool /*thermal_or_humid*/) {
  if (!(GLOR.TIMEM > 10.0)) return;
  const double change = soln() - std::fmod(soln(), 10.0);
  if (change == 10.0) gar_fluidnodemassflowsources(2) = 1.0e-4;
  if (change == 20.0) gar_fluidnodemasssourcespechumidities(1) = -0.01;
}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {4, 6, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 49, 25, 16, 1, 92, 0, 0, 0, 0, 0, 0, 50, 2, 1, 133, 1000, 1, 0, 0, 6, 5, 0, 60, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("HUMIDCOND");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("HUMIDCOND");
  SUCCES();
}
