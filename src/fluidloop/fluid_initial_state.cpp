// Fluid node initial state: descriptor recognition and one node's completion.
#include "fluidloop/fluid_initial_state.h"

#include <cmath>
#include <string>

#include "fluidloop/fluid_entry_checks.h"
#include "fluidloop/humid_air.h"
#include "fluidprops/density_derivatives.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "store/dynamic_core.h"
#include "store/global_arrays.h"
#include "store/control_constants.h"
#include "store/model_sizes.h"
#include "store/node_references.h"
#include "store/submodel_paths.h"
#include "store/messages.h"
#include "store/real_tests.h"
#include "store/text_services.h"

namespace tna {

// Turns the pair of state values a fluid node was given into its full thermodynamic state. FINITS
// selects the nodes and runs FGEIND on each, while complete_fluid_node redoes one node from pairs
// its caller supplies. Both reduce the descriptor to one of four canonical pairs, solve the node's
// own state, and then its mass source, which reads the pressure and temperature just solved.
// Results are written in place to the global fluid-node arrays, so the order of these steps
// matters.
void STCHEK(Text<4>& FST, std::int32_t& OK) {
  OK = 1;
  Text<24> work;
  std::int32_t inquote = 0;
  SDBLNK(FST.view(), inquote, work);
  // Each row holds an accepted spelling and its canonical form, so later code compares against
  // four pairs only: "T &P" loses its blank, matches "T&P" and becomes "P&T".
  static constexpr std::string_view kForms[][2] = {{"P&FE", "P&FE"}, {"FE&P", "P&FE"}, {"P&T", "P&T"},
                                                   {"T&P", "P&T"},   {"P&VQ", "P&VQ"}, {"VQ&P", "P&VQ"},
                                                   {"T&VQ", "T&VQ"}, {"VQ&T", "T&VQ"}};
  for (const auto& form : kForms) {
    if (work == form[0]) {
      FST = form[1];
      return;
    }
  }
  OK = 0;
}

namespace {

void warn(std::string_view what, const Text<4>& fst, std::int32_t number) {
  std::string text = std::string(what) + " FST = '" + fst.str() + "'";
  if (text.size() > 255) text.resize(255);
  // An unrecognised descriptor (number 5) is reported with code 3, an incomplete mass source (1 to
  // 4) with code 2.
  SETERX(text, number == 5 ? 3 : 2, number, "FGEIND");
}

// Humid air is decided first because its quality field holds a humidity ratio. Otherwise only a
// quality of 0 or 1, to within 1.0E-37, counts as a single phase; 0.5 gives HEM, and so does a
// value outside 0 to 1.
Text<4> regime(double vq, bool humid_air) {
  if (humid_air) return "VAP";
  if (std::fabs(vq) < 1.0E-37) return "LIQ";
  if (std::fabs(1.0 - vq) < 1.0E-37) return "VAP";
  return "HEM";
}

// The node's state from the canonical pair: the missing members of P, T,
// FE and VQ, then for humid air the humidity ratio from PHI.
void state_from_pair(std::int32_t k, std::int32_t NODE, double PABS, const Text<4>& pair, std::int32_t ft,
                     bool humid_air) {
  double& P = gar_fluidnodepressures(k);
  double& T = gar_fluidnodetemps(k);
  double& FE = gar_fluidnodespecenthalpies(k);
  double& VQ = gar_fluidnodevapourqualities(k);
  if (pair == "P&T") {
    // The quality has to come before the enthalpy, which takes it as an argument.
    VQ = XGXPT(P, T, ft, NODE);
    FE = XENTH(P, T, VQ, ft, NODE);
  } else if (pair == "P&FE") {
    VQ = XGXPH(P, FE, ft, NODE);
    T = XTEMP(P, FE, VQ, ft, NODE);
  } else if (pair == "P&VQ") {
    T = XTEMPS(P, ft, NODE);
    FE = XENTH(P, T, VQ, ft, NODE);
  } else {
    // Reached for T&VQ, the one canonical pair left: the pressure follows from the temperature
    // alone, so any earlier P is overwritten.
    P = XPRESS(T, ft, NODE);
    FE = XENTH(P, T, VQ, ft, NODE);
  }
  // Runs after the branches because it needs the final P and T. The ratio then replaces the
  // quality in VQ, which for humid air holds the same value as the humidity array.
  if (humid_air) {
    const double ps = XPRESS(T, FTYPEI("WATER"), NODE);
    const double w = humidity_ratio_from_phi(k, P, T, gar_fluidnoderelhumidities(k), ps, PABS, "FGEIND");
    gar_fluidnodespechumidities(k) = w;
    VQ = w;
  }
}

// The mass source of the node from the canonical pair, when FM is positive;
// fst is the node's own descriptor, for the warnings.
void source_from_pair(std::int32_t k, std::int32_t NODE, const Text<4>& pair, const Text<4>& fst, std::int32_t ft,
                      bool humid_air) {
  const double FM = gar_fluidnodemassflowsources(k);
  // The negated test also turns away an FM that is not a number; the source fields then stay as
  // they were.
  if (SDUNDF(FM) || !(FM > 0.0)) return;
  check_humid_air_source(k, "FGEIND");
  const double P = gar_fluidnodepressures(k);
  double& FH = gar_fluidnodemasssourcespecenthalpies(k);
  double& FR = gar_fluidnodemasssourcetemps(k);
  double& FW = gar_fluidnodemasssourcespechumidities(k);
  if (pair == "P&T") {
    if (SDUNDF(FR)) {
      warn("Initialisation of FH and FW failed@Mass-source temperature FR not defined.", fst, 1);
    } else {
      const double x = XGXPT(P, FR, ft, NODE);
      FH = XENTH(P, FR, x, ft, NODE);
      // For humid air FW is an input, the humidity ratio checked above, so the quality found here
      // must not overwrite it.
      if (!humid_air) FW = x;
    }
  } else if (pair == "P&FE") {
    if (SDUNDF(FH)) {
      warn("Initialisation of FR and FW failed@Mass-source enthalpy FH not defined.", fst, 2);
    } else {
      const double x = XGXPH(P, FH, ft, NODE);
      FR = XTEMP(P, FH, x, ft, NODE);
      if (!humid_air) FW = x;
    }
  } else if (pair == "P&VQ") {
    // Under P&VQ the source takes the node's temperature, so a user's FR is replaced even when FW
    // turns out to be undefined.
    FR = gar_fluidnodetemps(k);
    if (SDUNDF(FW)) {
      warn("Initialisation of FH failed@Mass-source quality FW not defined.", fst, 3);
    } else {
      FH = XENTH(P, FR, FW, ft, NODE);
    }
  } else {
    if (SDUNDF(FR) || SDUNDF(FW)) {
      warn("Initialisation of FH failed@Mass-source temperature FR or quality FW not defined.", fst, 4);
    } else {
      // The enthalpy is taken at the pressure belonging to FR, not at the node's own P.
      const double ps = XPRESS(FR, ft, NODE);
      FH = XENTH(ps, FR, FW, ft, NODE);
    }
  }
}

// The canonical form of pair; an unrecognised one is reported with the
// node's own descriptor fst, and false returned.
bool canonical(Text<4>& pair, const Text<4>& fst) {
  std::int32_t ok = 0;
  STCHEK(pair, ok);
  if (ok == 0) warn("Fluid state descriptor not recognised@String given:", fst, 5);
  return ok != 0;
}

}  // namespace

void FGEIND(std::int32_t k, std::int32_t NODE, double PABS) {
  const std::int32_t ft = FTYPEI(gar_fluidnodefluidtypes(k).view());
  const bool humid_air = ft == FTYPEI("AIRW");
  double& FD = gar_fluidnodehydraulicdiameters(k);
  double& FLA = gar_fluidnodeflowareas(k);
  const Text<4>& given = gar_fluidnodestatedescriptors(k);

  // Only an undefined area is derived, as a circle of the hydraulic diameter: FD = 0.02 gives
  // about 0.000314. A defined area is kept, and the volume below uses whichever results.
  if (SDUNDF(FLA)) FLA = FD * (FD * 3.1415927) / 4.0;
  gar_fluidnodevolumes(k) = FLA * gar_fluidnodelengths(k);

  // Works on a copy, so the node keeps its descriptor as the user spelled it.
  Text<4> pair = given;
  if (canonical(pair, given)) {
    state_from_pair(k, NODE, PABS, pair, ft, humid_air);
    source_from_pair(k, NODE, pair, given, ft, humid_air);
  }
  // Also runs after an unrecognised descriptor, using whatever quality the node already holds.
  gar_fluidnodeflowregimes(k) = regime(gar_fluidnodevapourqualities(k), humid_air);
}

void complete_fluid_node(std::int32_t k, std::int32_t NODE, double PABS, const Text<4>& state_pair,
                         const Text<4>& source_pair) {
  const std::int32_t ft = FTYPEI(gar_fluidnodefluidtypes(k).view());
  const bool humid_air = ft == FTYPEI("AIRW");
  const Text<4>& given = gar_fluidnodestatedescriptors(k);
  if (!state_pair.blank()) {
    Text<4> pair = state_pair;
    // Returning here skips the source too, since it would be computed from a state that was not
    // completed.
    if (!canonical(pair, given)) return;
    state_from_pair(k, NODE, PABS, pair, ft, humid_air);
    gar_fluidnodeflowregimes(k) = regime(gar_fluidnodevapourqualities(k), humid_air);
  }
  if (!source_pair.blank()) {
    Text<4> pair = source_pair;
    if (canonical(pair, given)) source_from_pair(k, NODE, pair, given, ft, humid_air);
  }
}

void FINITS(std::string_view ZLABEL, std::int32_t MODELNO) {
  CoreLoan loan;
  const std::int32_t NF = FLAGS.NumFluidNodes;
  // The sum is formed in 64 bits so that it cannot overflow: next free 9500, 800 nodes and a
  // length of 10000 give a shortage of 300.
  core_shortage_stops(static_cast<std::int64_t>(FLAGS.NextFreeIntegerCore) + NF - FLAGS.LenDynamicCore,
                      "Insufficient dynamic core", 1, "FINITS");
  Slice1<std::int32_t> list = loan.int_slice(loan.take_int(NF), NF);
  const std::int32_t m = MODELNO < 0 ? -MODELNO : MODELNO;
  // A submodel outside 1..NumSubmodels (0 too) goes straight to the list
  // search, which refuses it; the directory is read only for valid ones.
  if (m >= 1 && m <= FLAGS.NumSubmodels) {
    const std::int32_t s = MODELNO < 0 ? 1 : gar_modeldirectory(kDirSubtree, m);
    // Equal directory entries mean the selected range has no fluid nodes, so there is nothing to
    // initialise and no error is raised.
    if (gar_modeldirectory(kDirFluidNodes, m + s) <= gar_modeldirectory(kDirFluidNodes, m)) return;
  }
  std::int32_t status = 0, count = 0;
  LSCHND(MODELNO, NF, "FLUID", 1, "FINITS", MODELNO, ZLABEL, status, list, count);
  if (status != 0) SETERX("Failed to initialise fluid state@", 4, 2, "FINITS");
  const std::int32_t NT = FLAGS.NumThermalNodes;
  // The list holds internal indices, which follow the thermal nodes: with NT = 100, index 103 is
  // fluid node 3.
  for (std::int32_t j = 1; j <= count; ++j) FGEIND(list(j) - NT, list(j), GLOR.PABS);
}

}  // namespace tna
