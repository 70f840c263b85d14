// Waveband radiative conductors: the band values of each time-dependent GR,
// interpolated in time, recombined into one grey-body GR at the current
// temperatures of the conductor's two nodes through the blackbody fraction of
// each band. Reads the node's time-slice cache, the temperatures and TABS;
// writes GR. The blackbody table is a constant computed once from the series.
#include "boundary/acd_wavebands.h"

#include <cmath>
#include <numbers>

#include "store/control_constants.h"
#include "store/global_arrays.h"

namespace tna {
namespace {

constexpr double kSecondRadiationConstant = 1.4387752e-2;  // m K
constexpr double kTableStep = 1.0e-4;                      // m K
constexpr double kTableEnd = 0.1;                          // m K

// The band values of one conductor at the current time; grows to the largest
// waveband count met and is then reused, so an update allocates nothing.
Array1<double> wavebandconds;

double fourth_power(double x) {
  const double x2 = x * x;
  return x2 * x2;
}

// sum over i of g(i) (F(edge(i+1) T) - F(edge(i) T)).
double band_sum(double T, std::int32_t nw, const Slice1<double>& edges, const Slice1<double>& values) {
  double s = 0.0;
  for (std::int32_t i = 1; i <= nw; ++i) {
    s += values(i) * (BlackBodyFracPower(edges(i + 1) * T) - BlackBodyFracPower(edges(i) * T));
  }
  return s;
}

}  // namespace

double blackbody_fraction_series(double x) {
  if (!(x > 0.0)) return 0.0;
  const double z = kSecondRadiationConstant / x;
  double sum = 0.0;
  // The terms fall like e^(-n z); at the table's end (z = 0.144) 400 terms
  // reach below 1e-25 of the sum.
  for (int n = 1; n <= 4000; ++n) {
    const double dn = n;
    const double term = std::exp(-dn * z) / dn * (z * z * z + 3.0 * z * z / dn + 6.0 * z / (dn * dn) + 6.0 / (dn * dn * dn));
    sum += term;
    if (term < 1.0e-25 * sum) break;
  }
  return 15.0 / std::pow(std::numbers::pi, 4) * sum;
}

const std::array<double, 1001>& blackbody_fraction_table() {
  static const std::array<double, 1001> vals = [] {
    std::array<double, 1001> t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = blackbody_fraction_series(static_cast<double>(i) * kTableStep);
    return t;
  }();
  return vals;
}

double BlackBodyFracPower(double x) {
  // Band edges and absolute temperatures are not negative; a negative
  // product counts as no power, as zero does.
  if (x <= 0.0) return 0.0;
  if (!(x < kTableEnd)) return 1.0;
  const Slice1<double> vals(const_cast<double*>(blackbody_fraction_table().data()), 1001);
  const auto i = static_cast<std::int64_t>(x * 10000.0) + 1;
  const double xi = static_cast<double>(i - 1) * kTableStep;
  return vals(i) + (vals(i + 1) - vals(i)) * (x - xi) * 10000.0;
}

double RadCondPiecewiseGreyBody(double T1, double T2, std::int32_t nw, const Slice1<double>& edges,
                                const Slice1<double>& values) {
  if (std::fabs(T2 - T1) < 1.0e-6) T2 = T2 - T1 >= 0.0 ? T1 + 1.0e-6 : T1 - 1.0e-6;
  const double S1 = band_sum(T1, nw, edges, values);
  const double S2 = band_sum(T2, nw, edges, values);
  const double P1 = fourth_power(T1), P2 = fourth_power(T2);
  return (S1 * P1 - S2 * P2) / (P1 - P2);
}

void UpdateRadCondsTimeDepWaveDep(AcdModelNode& N, double factor) {
  const double tabs = gcc_gettabs();
  const std::int32_t nw = N.numberOfWavebands;
  if (wavebandconds.size() < nw) wavebandconds.allocate(nw);
  const Slice1<double> bands = wavebandconds.slice(1, nw);
  for (std::int32_t k = 1; k <= N.numberOfRadiativeConductors; ++k) {
    for (std::int32_t j = 1; j <= nw; ++j) {
      const double lower = N.radCondBandLower(j, k);
      bands(j) = N.numberOfTimes == 1 ? lower : lower + factor * (N.radCondBandUpper(j, k) - lower);
    }
    const double T1 = gar_thermalnodetemps(N.radCondNodeIMap(k)) + tabs;
    const double T2 = gar_thermalnodetemps(N.radCondNodeJMap(k)) + tabs;
    gar_radiativeconds(N.radCondMap(k)) = RadCondPiecewiseGreyBody(T1, T2, nw, N.wavebands.all(), bands);
  }
}

}  // namespace tna
