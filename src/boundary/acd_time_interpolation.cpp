// ACD dynamic update: at every VARIABLES1 call each ACD model node maps TIMEM
// onto its data time axis (periodic orbit, orbital arcs, or unchanged), finds
// the data-time interval and factor, keeps the interval's two Values rows in
// its time-slice cache (one row read per quantity when time moves on by one
// interval) and writes the interpolated heat loads and GR through its maps.
// Reads the ACD model tree and TIMEM; writes QA, QE, QR, QS and GR.
#include "boundary/acd_time_interpolation.h"

#include <cmath>
#include <utility>

#include "boundary/acd_model_tree.h"
#include "boundary/acd_readers.h"
#include "boundary/acd_solution.h"
#include "boundary/acd_wavebands.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/real_tests.h"

namespace tna {
namespace {

// Closeness used when a time is matched against an arc end or a tabulated data time; the interval
// search itself compares exactly.
constexpr double kTimeTolerance = 1.0e-7;

bool equal(double a, double b) { return SEQTOL(a, b, kTimeTolerance); }

// The smallest k with times(k) >= t; n when there is none.
std::int32_t first_at_or_after(std::int32_t n, const Array1<double>& times, double t) {
  // The scan takes the first hit, so the times must ascend. The fallback n may name a time before
  // t, which is why TIMIN1 tests the returned entry with equal before relying on it.
  for (std::int32_t k = 1; k <= n; ++k) {
    if (times(k) >= t) return k;
  }
  return n;
}

// Updates the node itself, then its children depth first. Targets are overwritten, so where a
// parent and a child map the same node the child's value stands.
void DynamicUpdateTree(AcdModelNode& N) {
  const std::int32_t type = N.analysisCaseType;
  if (type != 0) {
    std::int32_t index = 1;
    double factor = 0.0;
    // For a solver name beginning with SS only type 4 does any work, and then only its conductors;
    // heat loads keep the values they already have.
    if (gcc_getsolver().compare(0, 2, "SS") == 0) {
      if (type == 4) {
        GetTimeInterpParams(N, index, factor);
        LoadTimeSlices(index, N);
        UpdateRadCondsTimeDepWaveDep(N, factor);
      }
    } else if (type != 1) {
      GetTimeInterpParams(N, index, factor);
      LoadTimeSlices(index, N);
      UpdateHeatFluxesTimeDep(N, factor);
      if (type == 2 || type == 3) {
        UpdateRadCondsTimeDep(N, factor);
      } else if (type == 4) {
        UpdateRadCondsTimeDepWaveDep(N, factor);
      } else {
        consistency_stop("(acds)DynamicUpdateTree");
      }
    }
  }
  for (AcdModelNode* child = N.firstChild.get(); child != nullptr; child = child->nextSibling.get()) {
    DynamicUpdateTree(*child);
  }
}

// Row i (1-based, the row of data time times(i)) of every Values dataset into
// the Lower or the Upper arrays.
void read_rows(AcdModelNode& N, std::int32_t row, bool upper) {
  // Data rows count from 1 here, while the readers take 0-based offsets.
  const std::int64_t r = row - 1;
  const std::pair<hid_t, Array1<double>*> loads[4] = {
      {N.albedoValuesId, upper ? &N.albedoUpper : &N.albedoLower},
      {N.planetValuesId, upper ? &N.planetUpper : &N.planetLower},
      {N.remainderValuesId, upper ? &N.remainderUpper : &N.remainderLower},
      {N.solarValuesId, upper ? &N.solarUpper : &N.solarLower}};
  for (const auto& [dataset, slice] : loads) {
    // The slice size is the count set-up allocated. With a count of 0 the reader returns at once,
    // so the dataset that set-up never opened is not touched.
    Load2DDatasetRowDble(dataset, r, static_cast<std::int32_t>(slice->size()), slice->all());
  }
  if (N.analysisCaseType == 4) {
    Array2<double>& band = upper ? N.radCondBandUpper : N.radCondBandLower;
    // The dataset runs over conductors, then wavebands, so the buffer receives all wavebands of
    // one conductor next to each other.
    Load3DDatasetRowDble(N.radCondValuesId, r, N.numberOfRadiativeConductors, N.numberOfWavebands,
                         Slice1<double>(band.data(), band.extent1() * band.extent2()));
  } else if (N.analysisCaseType == 2 || N.analysisCaseType == 3) {
    Array1<double>& slice = upper ? N.radCondUpper : N.radCondLower;
    Load2DDatasetRowDble(N.radCondValuesId, r, N.numberOfRadiativeConductors, slice.all());
  } else {
    consistency_stop("(acds)LoadTimeSlices");
  }
}

// Both slices of a quantity have the same size, so after the exchange either one can take a new
// row without being reallocated.
void swap_slices(AcdModelNode& N) {
  SwapArrayPtrs1DDouble(N.albedoLower, N.albedoUpper);
  SwapArrayPtrs1DDouble(N.planetLower, N.planetUpper);
  SwapArrayPtrs1DDouble(N.remainderLower, N.remainderUpper);
  SwapArrayPtrs1DDouble(N.solarLower, N.solarUpper);
  if (N.analysisCaseType == 4) {
    SwapArrayPtrs2DDouble(N.radCondBandLower, N.radCondBandUpper);
  } else if (N.analysisCaseType == 2 || N.analysisCaseType == 3) {
    SwapArrayPtrs1DDouble(N.radCondLower, N.radCondUpper);
  } else {
    consistency_stop("(acds)LoadTimeSlices");
  }
}

}  // namespace

void ACDDYU() { acds_dynamicupdate(); }

void acds_dynamicupdate() {
  if (acds::mmainmodel) DynamicUpdateTree(*acds::mmainmodel);
}

// Gives the interval's lower row and the weight of its upper row. With times 0, 10, 20 and d = 15,
// k is 3, so index = 2 and factor = 0.5.
void GetTimeInterpParams(const AcdModelNode& N, std::int32_t& index, double& factor) {
  const double t = gcc_gettimem();
  const std::int32_t n = N.numberOfTimes;
  const double t0 = N.times(1), tn = N.times(n);
  double d = t;
  switch (N.analysisCaseType) {
    case 2: {
      const double P = N.period;
      // Times outside the first period are folded into it. With t0 = 0 and P = 100, t = -30
      // becomes 100 - 30 = 70 and t = 230 becomes 30; t = 100 is left as it is.
      if (t < t0) {
        d = t0 + P - std::fmod(t0 - t, P);
      } else if (t > t0 + P) {
        d = t0 + std::fmod(t - t0, P);
      }
      break;
    }
    case 3:
      d = TIMIN1(N.orbitalArcTimes, N.numberOfArcs, n, N.times, t);
      break;
    case 4:
      break;
    default:
      consistency_stop("(acds)GetTimeInterpParams");
  }
  // Factor 0 holds the first row. Taking n == 1 here also keeps the branches below from forming an
  // interval that needs two times.
  if (n == 1 || d <= t0) {
    index = 1;
    factor = 0.0;
  } else if (d > tn) {
    // Past the table the last row is held as the upper end of the last interval, so index + 1
    // remains a valid row.
    index = n - 1;
    factor = 1.0;
  } else {
    // times(1) < d here, so k >= 2.
    const std::int32_t k = first_at_or_after(n, N.times, d);
    // A d equal to a tabulated time belongs to the interval ending there: with times 0, 10, 20, d
    // = 10 gives index 1 and factor 1.
    index = k - 1;
    factor = (d - N.times(k - 1)) / (N.times(k) - N.times(k - 1));
  }
}

// Walks the arcs in order and stops at the first one whose start, first orbit or end accounts for
// t. The branches depend on that order, as each relies on the earlier tests having failed.
double TIMIN1(const Array2<double>& arcs, std::int32_t narcs, std::int32_t ntimes, const Array1<double>& times,
              double timem) {
  const double t = timem;
  double d = -1.0e20;
  const auto S = [&](std::int32_t a) { return arcs(1, a); };
  const auto SF = [&](std::int32_t a) { return arcs(2, a); };
  const auto EF = [&](std::int32_t a) { return arcs(3, a); };
  const auto E = [&](std::int32_t a) { return arcs(4, a); };
  for (std::int32_t a = 1; a <= narcs; ++a) {
    if (t < S(a)) {
      if (a == 1) {
        SETERX("TIMINT: TIMEM before start of first arc.", 2, 1, "TIMIN1");
        d = times(1);
      } else {
        // The gap between arcs is stretched linearly over the data from the previous first orbit's
        // end to this start. With EF = 100, E = 500 and S = 600, t = 550 gives 100 + 50 * 500 /
        // 100 = 350.
        d = EF(a - 1) + (t - E(a - 1)) * (S(a) - EF(a - 1)) / (S(a) - E(a - 1));
      }
      break;
    }
    if (t < SF(a)) {
      if (a == 1) {
        // Before the first orbit of the first arc there is no earlier arc to
        // map from: the first data row is held.
        d = times(1);
      } else {
        // Data tabulated at the previous arc's end means real time can be used directly; otherwise
        // the stretch up to this arc's first orbit is mapped linearly.
        const std::int32_t k = first_at_or_after(ntimes, times, E(a - 1));
        if (equal(E(a - 1), times(k))) {
          d = t;
        } else {
          d = EF(a - 1) + (t - E(a - 1)) * (SF(a) - EF(a - 1)) / (SF(a) - E(a - 1));
        }
      }
      break;
    }
    if (t < E(a)) {
      // Later orbits reuse the first orbit's data. With SF = 100 and EF = 200, t = 350 gives 100 +
      // fmod(250, 100) = 150.
      d = SF(a) + std::fmod(t - SF(a), EF(a) - SF(a));
      break;
    }
    if (equal(t, E(a))) {
      if (a == narcs) {
        d = equal(EF(a), E(a)) ? EF(a) : S(a) + (EF(a) - SF(a));
      } else if (S(a + 1) > E(a)) {
        d = S(a) + (EF(a) - SF(a));
      } else {
        // The next arc starts no later than this one ends, so t is kept if the data has a row
        // there; otherwise the data of this arc's first orbit is used.
        const std::int32_t k = first_at_or_after(ntimes, times, t);
        d = equal(t, times(k)) ? t : S(a) + (EF(a) - SF(a));
      }
      break;
    }
  }
  if (t > E(narcs)) {
    SETERX("TIMINT: TIMEM exceeded end time of last orbit arc.", 2, 2, "TIMIN1");
    d = times(ntimes);
  }
  // Also catches a time that no arc accounted for, since d then still has its large negative start
  // value.
  if (d < times(1) || d > times(ntimes)) consistency_stop("TIMIN1 1");
  return d;
}

// Keeps Lower at row currentTimeIndex and Upper at the row after it, reading only what that pair
// lacks. An index below 1 counts as nothing loaded.
void LoadTimeSlices(std::int32_t i, AcdModelNode& N) {
  const std::int32_t current = N.currentTimeIndex;
  if (i == current) return;
  // A single data time has no following row, so both slices get row 1.
  const std::int32_t upper_row = N.numberOfTimes == 1 ? 1 : i + 1;
  if (current >= 1 && i == current + 1) {
    // Moving from 4 to 5, row 5 passes from Upper to Lower, and row 6 is then read over the old
    // row 4.
    swap_slices(N);
    read_rows(N, upper_row, true);
  } else if (current >= 1 && current == i + 1) {
    // Stepping back from 5 to 4, row 5 becomes Upper and only row 4 is read.
    swap_slices(N);
    read_rows(N, i, false);
  } else {
    // First use or a jump, such as a periodic time wrapping to its start, needs both rows.
    read_rows(N, i, false);
    read_rows(N, upper_row, true);
  }
  N.currentTimeIndex = i;
}

void SwapArrayPtrs1DDouble(Array1<double>& a, Array1<double>& b) { std::swap(a, b); }

void SwapArrayPtrs2DDouble(Array2<double>& a, Array2<double>& b) { std::swap(a, b); }

// Replaces the target value rather than adding to it, so the last of duplicate map entries wins.
// Lower 10, upper 20 and factor 0.25 give 12.5.
void UpdateArrayByInterpFactorAndMap(std::int32_t count, const Array1<double>& lower, const Array1<double>& upper,
                                     double factor, const Array1<std::int32_t>& map, Array1<double>& target) {
  const std::int64_t extent = target.size();
  for (std::int32_t k = 1; k <= count; ++k) {
    // An entry without a thermal node (INTNOD warned at set-up) is skipped.
    const std::int32_t i = map(k);
    if (i >= 1 && i <= extent) target(i) = lower(k) + factor * (upper(k) - lower(k));
  }
}

void UpdateHeatFluxesTimeDep(AcdModelNode& N, double factor) {
  UpdateArrayByInterpFactorAndMap(N.numberOfAlbedoNodes, N.albedoLower, N.albedoUpper, factor, N.albedoNodeMap,
                                  gar_thermalnodeheatsourcesalbedo);
  UpdateArrayByInterpFactorAndMap(N.numberOfPlanetNodes, N.planetLower, N.planetUpper, factor, N.planetNodeMap,
                                  gar_thermalnodeheatsourcesplanet);
  UpdateArrayByInterpFactorAndMap(N.numberOfRemainderNodes, N.remainderLower, N.remainderUpper, factor,
                                  N.remainderNodeMap, gar_thermalnodeheatsourcesother);
  UpdateArrayByInterpFactorAndMap(N.numberOfSolarNodes, N.solarLower, N.solarUpper, factor, N.solarNodeMap,
                                  gar_thermalnodeheatsourcessolar);
}

// The map holds conductor numbers here, and set-up stops on a node pair without a conductor, so no
// entry is 0.
void UpdateRadCondsTimeDep(AcdModelNode& N, double factor) {
  UpdateArrayByInterpFactorAndMap(N.numberOfRadiativeConductors, N.radCondLower, N.radCondUpper, factor,
                                  N.radCondMap, gar_radiativeconds);
}

}  // namespace tna
