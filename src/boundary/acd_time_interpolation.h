// ACD dynamic update: the time mapping, interval search, time-slice cache and
// interpolating writes behind ACDDYU (declared with the manager's entries).
// Internal to boundary/ and its tests.
#pragma once

#include <cstdint>

#include "boundary/acd_model_tree.h"
#include "platform/array1.h"

namespace tna {

// Runs the update of every node of the ACD model tree for the current TIMEM.
void acds_dynamicupdate();
// The data-time interval (1 .. max(1, numberOfTimes - 1)) and the linear
// factor (0 .. 1) of TIMEM for the node's analysis-case type.
void GetTimeInterpParams(const AcdModelNode& N, std::int32_t& index, double& factor);
// The data time of an orbital-arc case for timem; warns before the first and
// after the last arc; a data time off the axis stops the run ("TIMIN1 1").
double TIMIN1(const Array2<double>& arcs, std::int32_t narcs, std::int32_t ntimes, const Array1<double>& times,
              double timem);
// Brings the node's time-slice cache to interval i: nothing when it holds i,
// one row per quantity when i moved by one, both rows otherwise.
void LoadTimeSlices(std::int32_t i, AcdModelNode& N);
void SwapArrayPtrs1DDouble(Array1<double>& a, Array1<double>& b);
void SwapArrayPtrs2DDouble(Array2<double>& a, Array2<double>& b);
// target(map(k)) := lower(k) + factor (upper(k) - lower(k)), k = 1 .. count;
// an entry whose map names no element of target is skipped.
void UpdateArrayByInterpFactorAndMap(std::int32_t count, const Array1<double>& lower, const Array1<double>& upper,
                                     double factor, const Array1<std::int32_t>& map, Array1<double>& target);
void UpdateHeatFluxesTimeDep(AcdModelNode& N, double factor);
void UpdateRadCondsTimeDep(AcdModelNode& N, double factor);

}  // namespace tna
