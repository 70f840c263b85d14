// FGFITR: the passes of one step attempt with their adaptive relaxation.
#include "fluidloop/coupled_iteration.h"

#include <cmath>

#include "run/model_program.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/real_tests.h"

namespace tna {
void adapt_relaxation(double& f, double change, double previous) {
  if (std::fabs(change) < 1.0e-37) return;
  double ratio = previous / change;
  if (change * previous < 0.0) ratio = 0.8 * std::fabs(ratio);
  const double candidate = f * ratio < 0.9 ? f * ratio : 0.9;  // not a number: 0.9
  f = f + 0.5 * (candidate - f);
}

void FGFITR(const ThermalNetwork& net, FgenfiWork& w, StepControl& c) {
  c.converged = 0;
  std::int32_t fluid_converged = 1, thermal_converged = 1;
  double dH = 0.0, dP = 0.0;
  GLOR.FRLXCC = 0.0;
  GLOI.NFRLXC = 0;
  GLOI.NRLXMC = 0;
  GLOR.RELXMC = 0.0;
  GLOI.SUMFLL = 0;
  GLOI.SUMTHL = 0;
  bool first_pass = true;
  const bool group_mass = GLOC.QTRSOL == "YES";
  if (group_mass) {
    std::int32_t row = 0;
    for (std::int32_t b = 1; b <= w.NBLK; ++b) {
      double mass = 0.0;
      const std::int32_t end = w.NF > 0 ? w.index.block_end(b) : 0;
      for (++row; row <= end; ++row) {
        const std::int32_t n = w.index.row_node(row);
        mass += w.RHO0(n) * gar_fluidnodevolumes(n);
      }
      row = end;
      w.block_mass(b) = mass;
    }
  }

  const double DAMPT = defined_or(GLOR.DAMPT, 1.0);
  Slice1<double> T = gar_thermalnodetemps.all();
  Slice1<double> TF = gar_fluidnodetemps.all();
  GLOI.LOOPCT = 0;
  LoopGuard guard("FGFITR");
  do {
    guard.tick();
    ++GLOI.LOOPCT;
    std::int32_t thermal_passes = 0;
    const double dH_previous = dH, dP_previous = dP;
    dH = dP = 0.0;
    STSOLT(" ");
    V10001();
    GLOR.FRLXCC = 0.0;
    GLOI.NFRLXC = 0;
    GLOR.RELXMC = 0.0;
    GLOI.NRLXMC = 0;
    if (w.NF > 0) {
      ++GLOI.SUMFLL;
      ++GLOI.SUMTHL;
      (void)dH_previous;
      (void)dP_previous;
      (void)first_pass;
    }
    if (w.NT > 0) {
      FWBKT3(net, w.masks, DAMPT, GLOR.DTIMEU, GLOI.NLOOPT, GLOR.RELXCA, GLOI.LOOPCT > 1 && fluid_converged == 1,
             GLOR.STEFAN, GLOR.TABS, TF, T, w.thermal, thermal_converged, thermal_passes);
      GLOI.SUMTHL += thermal_passes;
    }
    c.converged = fluid_converged == 1 && thermal_passes <= 1 && thermal_converged == 1 ? 1 : 0;
  } while (c.converged == 0 && GLOI.LOOPCT < GLOI.NLOOP);
  STSOLT(" ");
}

}  // namespace tna
