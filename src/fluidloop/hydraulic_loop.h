// The hydraulic layer of the fluid-loop transients: passes of VARIABLES1,
// link momentum equations, the pressure matrix in FPNTRS's envelope, its
// solution, compliant volumes and new link flows until the flows settle.
// Rewrites fluid node pressures and geometry, link flows, RELXMC, NRLXMC.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fluidloop/fluid_network.h"
#include "fluidloop/fluid_ordering.h"
#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

// What the caller lends the hydraulic solution besides its work space.
struct HydraulicArrays {
  FluidOrdering ordering;
  std::int64_t E = 0;             // envelope length
  Slice1<std::int32_t> modes;     // NL: 1 momentum equation, 0 closed, -1 balance flow
  Slice1<double> density;         // NF, written
  Slice1<double> viscosity;       // NF, written
  Slice1<double> volume_rates;    // NF, read and increased by the compliant volume change
};

// The word offsets FHDYAR carves: each sub-array's first word is the word
// after its offset in gar_dynamiccorereal.
struct HydraulicOffsets {
  std::int64_t matrix = 0, pressures = 0, offsets = 0, coefficients = 0, rhs = 0;
};

// The hydraulic work space as views of the real dynamic core.
struct HydraulicWorkSpace {
  Slice1<double> matrix;        // E words, zero between passes
  Slice1<double> pressures;     // NF, by fluid node: the solved pressures
  Slice1<double> offsets;       // NL: flow at zero pressure difference
  Slice1<double> coefficients;  // NL: flow per unit P(end 1) - P(end 2)
  Slice1<double> rhs;           // NF, by position
};

// Carves the work space from the real dynamic core at next_free (advanced by
// E + 2 NF + 2 NL); saved := next_free before carving. Not compared with the
// store size: the caller has done so.
void FHDYAR(std::int32_t NL, std::int32_t NF, std::int64_t E, std::int32_t& next_free, HydraulicOffsets& offsets,
            std::int32_t& saved);
HydraulicWorkSpace hydraulic_work_space(const HydraulicOffsets& offsets, std::int32_t NF, std::int32_t NL,
                                        std::int64_t E);

// The hydraulic solution: properties at the current state, then the pass
// loop. volume_flag 1 adds the compliant volume change over `step` to the
// volume rates and makes at least two passes. converged := RELXMC < RELXMA;
// passes := the passes made; failure := 1 after a zero pivot (which ends the
// run), else 0. NT gives the property functions their node indices.
void FLHYSL(const HydraulicArrays& a, const HydraulicWorkSpace& w, std::int32_t NT, std::int32_t volume_flag,
            double step, std::int32_t& converged, std::int32_t& passes, std::int32_t& failure);

// The pass loop of FLHYSL.
void FLHYAS(const HydraulicArrays& a, const HydraulicWorkSpace& w, std::int32_t NT, std::int32_t volume_flag,
            double step, std::int32_t& passes, std::int32_t& failure);

// One pass's link coefficients, offsets and modes, assembled with the node
// rows into the matrix and right-hand side.
void FLHYCF(const HydraulicArrays& a, const HydraulicWorkSpace& w, std::int32_t volume_flag);

// The momentum-flux terms of link j of the fluid loop `net` between e1 and
// e2 (flow areas A1, A2, densities rho1, rho2) for its current flow.
struct MomentumFlux {
  double phi1 = 0.0, psi1 = 0.0, phi2 = 0.0, psi2 = 0.0;
};
MomentumFlux SFMOFL(const FluidNetwork& net, std::int32_t j, std::int32_t e1, std::int32_t e2, double A1, double A2,
                    double rho1, double rho2);

// Adds link j (coefficient k, offset o, its mode) to the matrix and
// right-hand side; J and R ends hold their pressures.
void FAMATY(const FluidNetwork& net, const HydraulicArrays& a, const HydraulicWorkSpace& w, std::int32_t j, double k,
            double o, std::int32_t mode);

// Factorises and solves the pressure matrix; the solution goes into
// `solved` by fluid node. On a zero pivot failing_node := the fluid node of
// its row and routine := "FHSFCT" or "FHSSUB" (solved untouched); else
// failing_node := 0. The matrix is zero afterwards in every case.
void FHSKSV(const FluidOrdering& ordering, std::int32_t NF, std::int64_t E, Slice1<double> matrix,
            Slice1<double> rhs, Slice1<double> solved, std::int32_t& failing_node, std::string& routine);

// New link flows from the solved pressures now in P, each moved the loop's
// relaxation of the way: DAMPM, halved for the rest of the loop (not below
// DAMPM / 8) whenever a link's flow swings back by nearly all of its last
// change three passes in a row, by shares that repeat. RELXMC and NRLXMC :=
// the largest relative change and its link.
void FLMSFL(const HydraulicArrays& a, const HydraulicWorkSpace& w);

// True when the last hydraulic loop ended without meeting RELXMA with flows
// that had not settled: the largest relative change of one of its last four
// passes (of one pass per step: of the last four steps) above 1e-4 or not a
// number.
bool hydraulic_flows_unsettled();

// The FAILURE (number 10 of `routine`) that closes a fluid-loop transient
// in `steps` of whose time steps the hydraulic loop ended with unsettled
// flows; nothing when there were none. The flows of those steps are those
// of their last pass. Also ends the relaxation carried from step to step.
void report_unsettled_hydraulics(std::string_view driver, std::string_view routine, std::int64_t steps);

// The zero-pivot message: MODULE, the failing routine, the submodel name
// and user number of the failing fluid node; 170 characters.
std::string hydraulic_zero_pivot_text(std::string_view routine, std::int32_t node);

}  // namespace tna
