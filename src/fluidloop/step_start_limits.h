// Step-start limits of the fluid-loop transients: the stability limits
// CSGMIN and FCSGMN, a first hydraulic solution for consistent link flows and
// their Courant limit DTCOUR; the per-step Courant limits and link
// conductances. Write those constants and the flows; the core is given back.
#pragma once

#include <cstdint>
#include <string_view>

#include "fluidloop/fluid_ordering.h"
#include "platform/array1.h"

namespace tna {

class HydraulicLoopState;

// The fluid-loop work space the step-start routines read: the ordering of
// FPNTRS, the envelope length and the link flow modes (NL words), and the
// solution's hydraulic loop state (required with links).
struct StepStartArrays {
  FluidOrdering ordering;
  std::int64_t E = 0;
  Slice1<std::int32_t> modes;
  HydraulicLoopState* hydraulics = nullptr;
};

// FLTMTS: CSGMIN, NCSGMN over the thermal nodes; when node_kinds[1] is 'Y'
// and there are links, FCSGMN, FNCSGM over the fluid nodes that store fluid
// (not H, R or K, and of some volume), then the hydraulic solution and
// DTCOUR. Every link flow of magnitude at most MINFLO ends as 0. failure: the
// hydraulic solution's failure indicator.
void CSGHYD(const StepStartArrays& arrays, std::string_view node_kinds, std::int32_t& failure);

// FLTNTF and FLTNTS: the same with one CSGMIN over thermal and fluid nodes
// (FCSGMN untouched), the fluid nodes' ratios taken also without links (they
// limit FLTNTF's first step), and SUMFLL increased by the hydraulic passes.
void FFCSGM(const StepStartArrays& arrays, std::string_view node_kinds, std::int32_t& failure);

// The conductance sums of fluid node i: its mass source, the links that flow
// into it, its active GL, GR and GF; sumGT weighted with absolute partner
// temperatures.
void SFGSM(std::int32_t i, double& sumG, double& sumGT);

// Lowers DTCOUR to the time in which each flowing link replaces the fluid of
// its ends, densities from XRHO; links without flow are skipped.
void SGCOUR(double& DTCOUR);

// The same with the caller's fluid node densities, every flow floored at
// MINFLO.
void SGCOIM(Slice1<double> density, double MINFLO, double& DTCOUR);

// gar_massflowlinkconds(l) := |M(l)| (cp(end 1) + cp(end 2)) / 2 with the
// caller's fluid node specific heats.
void SGMCIM(Slice1<double> cp);

}  // namespace tna
