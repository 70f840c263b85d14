// A model program in the generated form: three networks of links whose loss
// grows with the flow (an AIR pipe of fitting losses, two AIR reservoirs
// joined directly by two links, three rough WATER pipes; TABS = PABS = 0,
// FINITS in INITIAL). EXECUTION runs FLTNTS, FLTNTF and FLTMTS, each from rest
// (every flow 0, the free nodes at their data-base pressures, TIMEO 0) with
// DAMPM 0.5 and again with DAMPM 1, and prints every link's flow after each
// run, after the flows the air networks must carry.
#include "tna.h"

#include <cmath>
#include <vector>

#include "platform/format.h"
#include "platform/units.h"

namespace tna {

// The flows the air networks must carry: the pipe's three fitting losses of
// GP 1 share its 100 Pa, M = FLA sqrt(2 GP rho dP / 3) at the mean pressure;
// a link of fitting loss GP between the two reservoirs meets dP = M^2 (1 /
// (2 GP rho1 A^2) + (1 / rho2 - 1 / rho1) / A^2), the second term being the
// momentum flux from reservoir to reservoir.
void print_expected_flows() {
  const std::int32_t air = FTYPEI("AIR");
  const double A = 3.14159265358979323846 * 0.02 * 0.02 / 4.0;
  const double pipe = A * std::sqrt(2.0 * XRHO(100050.0, 300.0, 1.0, air, 0) * 100.0 / 3.0);
  const double rho1 = XRHO(100100.0, 300.0, 1.0, air, 0), rho2 = XRHO(1.0e5, 300.0, 1.0, air, 0);
  auto reservoirs = [&](double GP) {
    return std::sqrt(100.0 / (1.0 / (2.0 * GP * rho1 * A * A) + (1.0 / rho2 - 1.0 / rho1) / (A * A)));
  };
  write_formatted(kStdoutUnit, "(1X, 'EXPECTED', 1X, A, ES16.8)", "PIPE", pipe);
  write_formatted(kStdoutUnit, "(1X, 'EXPECTED', 1X, A, ES16.8)", "GP1", reservoirs(1.0));
  write_formatted(kStdoutUnit, "(1X, 'EXPECTED', 1X, A, ES16.8)", "GP4", reservoirs(4.0));
}

void EXECTN() {
  print_expected_flows();
  // Every run lasts as long as the data base (or the parameter case) says.
  const double end = GLOR.TIMEND;
  std::vector<double> start(static_cast<std::size_t>(FLAGS.NumFluidNodes) + 1);
  for (std::int32_t k = 1; k <= FLAGS.NumFluidNodes; ++k) start[k] = gar_fluidnodepressures(k);
  const struct {
    void (*solution)();
    const char* name;
  } runs[] = {{FLTNTS, "FLTNTS"}, {FLTNTF, "FLTNTF"}, {FLTMTS, "FLTMTS"}};
  for (const auto& run : runs) {
    for (const double dampm : {0.5, 1.0}) {
      for (std::int32_t k = 1; k <= FLAGS.NumFluidNodes; ++k) {
        gar_fluidnodepressures(k) = start[k];
        gar_fluidnodetemps(k) = 300.0;
      }
      for (std::int32_t j = 1; j <= FLAGS.NumMassFlowLinks; ++j) gar_massflowlinkflowrates(j) = 0.0;
      GLOR.DAMPM = dampm;
      GLOR.TIMEO = 0.0;
      GLOR.TIMEND = end;
      GLOR.DTIMEI = 0.5;
      GLOR.RLCOUR = 1.0;  // FLTNTF's steps: at most one transit time
      run.solution();
      for (std::int32_t j = 1; j <= FLAGS.NumMassFlowLinks; ++j) {
        write_formatted(kStdoutUnit, "(1X, 'FLOW', 1X, A, F5.1, I3, ES16.8)", run.name, dampm, j,
                        gar_massflowlinkflowrates(j));
      }
    }
  }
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

void OUTPUT() {}

void GM0001(bool /*thermal_or_humid*/) {}

}  // namespace tna

int main() {
  using namespace tna;
  const std::int32_t flags[41] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 49, 25, 16, 0, 92, 0, 0, 0, 0, 0, 0, 2, 2, 1, 133, 1000, 1, 0, 0, 18, 14, 0, 146, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  SVMNAM("FLTLOSS");
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
  MAINA("FLTLOSS");
  SUCCES();
}
