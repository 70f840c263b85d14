#include "fluidloop/humid_air.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "fluidloop/loop_model.h"
#include "fluidloop/pass_limits.h"
#include "fluids/error_stop.h"
#include "fluids/fluid_types.h"
#include "store/control_constants.h"
#include "store/real_tests.h"
#include "support/captured_messages.h"
#include "support/run_state.h"

namespace tna {
namespace {

using testing::LoopModel;

// Saturation pressures of water and its latent heat at 20 C (IAPWS-IF97, by
// the iapws package).
constexpr double kPs293 = 2339.2148;  // Pa at 293.15 K
constexpr double kPs283 = 1228.1839;  // Pa at 283.15 K
constexpr double kLatent293 = 2453.5496e3;  // J/kg at 293.15 K
constexpr double kAtmosphere = 101325.0;

class HumidAir : public testing::LoopKernelTest {
 protected:
  // The humid-air arrays of a built model, every fluid node AIRW at the
  // given temperature and 1 atm, its volume FL x FLA and its density at its
  // state.
  HumidAirBalance humid(double T) {
    const std::int32_t NF = FLAGS.NumFluidNodes, NT = FLAGS.NumThermalNodes;
    for (Array1<double>* a : {&gar_fluidnodespechumidities, &gar_fluidnoderelhumidities,
                              &gar_fluidnodemasssourcespechumidities, &gar_fluidnodewatervapoursinkrates,
                              &gar_fluidnodevolumes}) {
      a->allocate(NF);
    }
    for (Array1<double>* a : {&rates, &rho, &Vd, &x0, &x}) a->allocate(NF);
    heats.allocate(NT);
    for (std::int32_t k = 1; k <= NF; ++k) {
      gar_fluidnodefluidtypes(k) = "AIRW";
      gar_fluidnodetemps(k) = T;
      gar_fluidnodepressures(k) = kAtmosphere;
      gar_fluidnodevapourqualities(k) = 0.0;
      gar_fluidnodevolumes(k) = gar_fluidnodelengths(k) * gar_fluidnodeflowareas(k);
    }
    return humid_air_balance(rates.all(), heats.all(), rho.all(), Vd.all(), x0.all(), x.all());
  }
  // Densities at the nodes' states.
  void densities() {
    for (std::int32_t k = 1; k <= FLAGS.NumFluidNodes; ++k) {
      rho(k) = XRHO(gar_fluidnodepressures(k), gar_fluidnodetemps(k), gar_fluidnodespechumidities(k), airw(),
                    FLAGS.NumThermalNodes + k);
    }
  }
  // R node 1 -> F node 2 (-> J node 3 when there are 3) of AIRW at 20 C,
  // each link 0.01 kg/s, F joined by GL 1 W/K to boundary wall 1 at `wall`;
  // the R node at inlet_phi, every other node dry; densities at that state.
  HumidAirBalance walled_channel(std::int32_t nodes, double wall, double inlet_phi) {
    LoopModel m(1, nodes);
    for (std::int32_t k = 1; k < nodes; ++k) m.link(LoopModel::fl(k), LoopModel::fl(k + 1), 0.01, 0.0);
    m.gl(LoopModel::fl(2), LoopModel::th(1), 1.0);
    m.build();
    HumidAirBalance h = humid(293.15);
    gar_thermalnodestatuses(1) = "B";
    gar_thermalnodetemps(1) = wall;
    gar_fluidnodestatuses(1) = "R";
    if (nodes > 2) gar_fluidnodestatuses(nodes) = "J";
    gar_fluidnoderelhumidities(1) = inlet_phi;
    humidity_ratios();
    densities();
    return h;
  }
  // R node 1 -> F node 2 -> J node 3 of AIRW at 20 C, each link M, each
  // node of density 1.2 kg/m3.
  HumidAirBalance chain(double M) {
    LoopModel m(0, 3);
    m.link(LoopModel::fl(1), LoopModel::fl(2), M, 0.0);
    m.link(LoopModel::fl(2), LoopModel::fl(3), M, 0.0);
    m.build();
    HumidAirBalance h = humid(293.15);
    gar_fluidnodestatuses(1) = "R";
    gar_fluidnodestatuses(3) = "J";
    for (std::int32_t k = 1; k <= 3; ++k) rho(k) = 1.2;
    return h;
  }
  static std::int32_t airw() { return FTYPEI("AIRW"); }
  static void humidity_ratios() {
    HUMRSP(gar_fluidnodepressures.all(), gar_fluidnodefluidtypes.all(), FLAGS.NumFluidNodes, FLAGS.NumThermalNodes,
           GLOR.PABS, 1, gar_fluidnodetemps.all(), gar_fluidnoderelhumidities.all(),
           gar_fluidnodespechumidities.all());
  }

  Array1<double> rates, heats, rho, Vd, x0, x;
};

// PHI 1 at 20 C and 1 atm gives w = 0.6221 ps / (P - ps) in absolute
// pressures, also when the model's pressures are gauge (PABS 1 atm); mode 0
// gives PHI back. A node of another fluid is not touched.
TEST_F(HumidAir, SaturatedAirHasTheSaturationHumidityRatio) {
  for (const double PABS : {0.0, kAtmosphere}) {
    SCOPED_TRACE(PABS);
    LoopModel m(0, 2);
    m.build();
    humid(293.15);
    GLOR.PABS = PABS;
    gar_fluidnodepressures(1) = kAtmosphere - PABS;
    gar_fluidnodefluidtypes(2) = "AIR";
    gar_fluidnoderelhumidities(1) = gar_fluidnoderelhumidities(2) = 1.0;
    humidity_ratios();
    const double w = kVapourMassRatio * kPs293 / (kAtmosphere - kPs293);
    EXPECT_NEAR(w, 0.014701, 1e-6);
    EXPECT_NEAR(gar_fluidnodespechumidities(1), w, 0.002 * w);
    EXPECT_EQ(gar_fluidnodespechumidities(2), 0.0);
    gar_fluidnoderelhumidities(1) = 0.0;
    HUMRSP(gar_fluidnodepressures.all(), gar_fluidnodefluidtypes.all(), 2, 0, PABS, 0, gar_fluidnodetemps.all(),
           gar_fluidnoderelhumidities.all(), gar_fluidnodespechumidities.all());
    EXPECT_NEAR(gar_fluidnoderelhumidities(1), 1.0, 1e-12);
    restart();
  }
}

TEST_F(HumidAir, MassFractionsAndHumidityRatiosConvert) {
  Array1<double> x, w;
  x.allocate(5);
  w.allocate(5);
  const double xs[] = {0.2, 0.0, -0.1, 1.0, 1.5};
  const double ws[] = {0.25, 0.0, 0.0, 1.0e15, 1.0e15};
  for (std::int32_t k = 1; k <= 5; ++k) x(k) = xs[k - 1];
  HUMFSP(5, 1, x.all(), w.all());
  for (std::int32_t k = 1; k <= 5; ++k) EXPECT_EQ(w(k), ws[k - 1]) << k;
  HUMFSP(1, 0, x.all(), w.all());
  EXPECT_DOUBLE_EQ(x(1), 0.2);
}

// Mode 2 before the hydraulic layer takes the condensing and sinking vapour
// out of an AIRW node's mass source, mode 3 after it puts it back; modes 1
// and 2 hand the humidity ratio to the quality. Other fluids are untouched.
TEST_F(HumidAir, MassSourceCarriesCondensationThroughTheHydraulicLayer) {
  LoopModel m(0, 2);
  m.build();
  HumidAirBalance h = humid(293.15);
  gar_fluidnodefluidtypes(2) = "AIR";
  for (std::int32_t k = 1; k <= 2; ++k) {
    gar_fluidnodemassflowsources(k) = 0.5;
    rates(k) = 0.125;
    gar_fluidnodewatervapoursinkrates(k) = 0.25;
    gar_fluidnodespechumidities(k) = 0.01;
  }
  SFMCON(h.net.fluid, rates.all(), 2, 2, h.w, h.sinks, h.net.FM, h.net.VQ);
  EXPECT_EQ(gar_fluidnodemassflowsources(1), 0.125);
  EXPECT_EQ(gar_fluidnodevapourqualities(1), 0.01);
  SFMCON(h.net.fluid, rates.all(), 2, 3, h.w, h.sinks, h.net.FM, h.net.VQ);
  EXPECT_EQ(gar_fluidnodemassflowsources(1), 0.5);
  EXPECT_EQ(gar_fluidnodemassflowsources(2), 0.5);
  EXPECT_EQ(gar_fluidnodevapourqualities(2), 0.0);
}

// Air at 20 C with GL 1 W/K to a wall. Saturated: on a wall above the dew
// point nothing condenses; on one at 10 C vapour condenses at (pv - ps(wall))
// GL / (P cp), and the wall receives the latent heat at 20 C with it. With a
// vapour pressure of about 300 Pa, below water's triple point (611 Pa), the
// dew point lies near -9 C although the saturation temperature lookup stops
// at 0.19 C: a wall at -3 C takes no vapour (nor gives any: condensation
// never runs backwards), a wall at -20 C condenses.
TEST_F(HumidAir, VapourCondensesOnAWallBelowTheDewPoint) {
  struct Case {
    double wall, phi;
    bool condenses;
  };
  for (const Case c : {Case{293.65, 1.0, false}, Case{283.15, 1.0, true}, Case{270.15, 300.0 / kPs293, false},
                       Case{253.15, 300.0 / kPs293, true}}) {
    SCOPED_TRACE(c.wall);
    LoopModel m(1, 1);
    m.gl(LoopModel::fl(1), LoopModel::th(1), 1.0);
    m.build();
    HumidAirBalance h = humid(293.15);
    gar_thermalnodestatuses(1) = "B";
    gar_thermalnodetemps(1) = c.wall;
    gar_fluidnoderelhumidities(1) = c.phi;
    humidity_ratios();
    rates(1) = 7.0;  // replaced: no blending with r = 1
    heats(1) = 7.0;
    CNDNSE(1.0, h);
    if (!c.condenses) {
      EXPECT_EQ(rates(1), 0.0);
      EXPECT_EQ(heats(1), 0.0);
    } else if (c.phi == 1.0) {
      const double cp = XCP(kAtmosphere, 293.15, gar_fluidnodespechumidities(1), airw(), 2);
      const double rate = (kPs293 - kPs283) * 1.0 / (kAtmosphere * cp);
      EXPECT_NEAR(rates(1), rate, 0.005 * rate);
      EXPECT_NEAR(heats(1) / rates(1), kLatent293, 0.005 * kLatent293);
    } else {
      EXPECT_GT(rates(1), 0.0);
      EXPECT_GT(heats(1), 0.0);
    }
    restart();
  }
}

// R node 1 (x_R) -> F node 2 -> J node 3, each link M, each node of mass m:
// an F node at x_R loses only what condenses or sinks, dt c / m (explicit)
// or dt c / (m + dt M / 2) (semi-implicit); an R node keeps its fraction; a
// J node's condensation and sink rates do not enter its balance.
TEST_F(HumidAir, VapourBalanceOfEachKindOfNode) {
  for (const std::int32_t semi : {0, 1}) {
    SCOPED_TRACE(semi);
    const double M = 0.01;
    HumidAirBalance h = chain(M);
    for (std::int32_t k = 1; k <= 3; ++k) x0(k) = x(k) = 0.01;
    const double mass = 1.2 * gar_fluidnodevolumes(2), dt = 5.0, c = 1.0e-5;
    rates(2) = 0.6 * c;
    gar_fluidnodewatervapoursinkrates(2) = 0.4 * c;
    rates(3) = gar_fluidnodewatervapoursinkrates(3) = 1.0;
    WVMCON(h, dt, semi);
    EXPECT_EQ(x(1), 0.01);
    EXPECT_NEAR(x(2), 0.01 - dt * c / (mass + (semi != 0 ? dt * M / 2.0 : 0.0)), 1e-15);
    if (semi == 0) {
      EXPECT_NEAR(x(3), 0.01, 1e-15);
    }
    restart();
  }
}

// The channel of the balance test in humid air (PHI 0.5 at 20 C) with a
// wall above the dew point on the F node: the iterated balance blends the
// condensation rates towards 0 by 1 - DAMPM^2 per pass; the explicit pass
// sets them to 0 at once. SOLTYP is "HUMID" afterwards.
TEST_F(HumidAir, RatesDecayWhenEveryWallIsAboveTheDewPoint) {
  for (const bool iterated : {true, false}) {
    SCOPED_TRACE(iterated);
    HumidAirBalance h = walled_channel(3, 300.0, 0.5);
    for (std::int32_t k = 1; k <= 3; ++k) rates(k) = 1.0e-6 * k;
    GLOI.NLOOP = 200;
    const double DAMPM = 0.5;
    if (iterated) {
      HMDIPT(DAMPM, 1.0, h, gar_fluidnodetemps.all());
    } else {
      HMDNTF(1.0, h, gar_fluidnodetemps.all());
    }
    EXPECT_EQ(variables1 > 1, iterated) << variables1;
    const double factor = iterated ? std::pow(1.0 - DAMPM * DAMPM, variables1) : 0.0;
    for (std::int32_t k = 1; k <= 3; ++k) EXPECT_NEAR(rates(k), 1.0e-6 * k * factor, 1e-20) << k;
    EXPECT_EQ(heats(1), 0.0);
    EXPECT_EQ(GLOC.SOLTYP, "HUMID");
    EXPECT_GT(gar_fluidnoderelhumidities(2), 0.0);
    restart();
  }
}

// The explicit pass condenses at the walls' step-end temperatures (wall_end)
// from the air of the step's start, and its vapour balance takes out the
// vapour of those rates, not of the rates the pass before left: the latent
// heat the walls were given over the step is that of the vapour the air lost.
TEST_F(HumidAir, ExplicitPassTakesOutTheVapourItsWallsCondense) {
  HumidAirBalance h = walled_channel(2, 300.0, 1.0);
  gar_thermalnodestatuses(1) = "D";
  gar_fluidnoderelhumidities(2) = 1.0;
  humidity_ratios();
  densities();
  Array1<double> wall_end;
  wall_end.allocate(1);
  wall_end(1) = 283.15;
  h.wall_end = wall_end.all();
  rates(2) = 0.0;
  const double w = gar_fluidnodespechumidities(2), x_start = w / (w + 1.0), dt = 0.5;
  HMDNTF(dt, h, gar_fluidnodetemps.all());
  const double rate = (kPs293 - kPs283) / (kAtmosphere * XCP(kAtmosphere, 293.15, w, airw(), 3));
  EXPECT_NEAR(rates(2), rate, 0.005 * rate);
  EXPECT_NEAR(heats(1), kLatent293 * rates(2), 0.005 * heats(1));
  // Node 2 receives 0.01 kg/s of air at its own fraction and has no outflow.
  const double m = rho(2) * gar_fluidnodevolumes(2);
  EXPECT_NEAR(x(2), x_start + dt * (0.01 * x_start - rates(2)) / m, 1e-12 * x_start);
}

// Without vapour anywhere the sum of the fractions is zero after the first
// pass, which ends the iteration.
TEST_F(HumidAir, DryLoopStopsAfterOnePass) {
  HumidAirBalance h = walled_channel(2, 283.15, 0.0);
  HMDIPT(0.5, 1.0, h, gar_fluidnodetemps.all());
  EXPECT_EQ(variables1, 1);
  EXPECT_EQ(gar_fluidnodespechumidities(2), 0.0);
  EXPECT_EQ(rates(2), 0.0);
}

// A fraction that is not a number (here from a density that is not one)
// never settles: the iteration gives up after that pass.
TEST_F(HumidAir, BalanceThatIsNotANumberDoesNotSettle) {
  LoopModel m(0, 2);
  m.link(LoopModel::fl(1), LoopModel::fl(2), 0.01, 0.0);
  m.build();
  HumidAirBalance h = humid(293.15);
  gar_fluidnodestatuses(1) = "R";
  gar_fluidnoderelhumidities(1) = 0.5;
  humidity_ratios();
  densities();
  rho(2) = std::numeric_limits<double>::quiet_NaN();
  GLOI.NLOOP = 200;
  EXPECT_EQ(HMDIPT(0.5, 1.0, h, gar_fluidnodetemps.all()).end, HumidBalanceEnd::kNotFinite);
  EXPECT_EQ(variables1, 1);
}

// A balance that never settles (VARIABLES1 switching node 2's vapour sink on
// and off at every pass) stops unsettled at the pass limit: NLOOP, but never
// fewer than 100 passes, nor than 30 / DAMPM^2 (within 1e6); with the sink
// held on it settles at once.
TEST_F(HumidAir, IterationStopsUnsettledAtThePassLimit) {
  struct Case {
    std::int32_t NLOOP;
    double DAMPM;
    std::int32_t limit;
  };
  const double undefined = undefined_real();
  for (const Case c : {Case{1, 1.0, 100}, Case{7, 0.5, 120}, Case{150, 0.5, 150}, Case{1, 0.2, 750},
                       Case{1, undefined, 100}, Case{1, 0.0, 100}, Case{1, 1.0e-4, 1000000}}) {
    SCOPED_TRACE(c.NLOOP);
    SCOPED_TRACE(c.DAMPM);
    GLOI.NLOOP = c.NLOOP;
    GLOR.DAMPM = c.DAMPM;
    EXPECT_EQ(humid_air_pass_limit(), c.limit);
  }
  for (const bool switching : {true, false}) {
    SCOPED_TRACE(switching);
    HumidAirBalance h = walled_channel(3, 300.0, 1.0);
    GLOI.NLOOP = 150;
    GLOR.DAMPM = 0.5;
    on_variables1 = [&] {
      gar_fluidnodewatervapoursinkrates(2) = !switching || variables1 % 2 == 1 ? 1.0e-4 : 0.0;
    };
    const HumidBalanceResult r = HMDIPT(0.5, 1.0, h, gar_fluidnodetemps.all());
    EXPECT_EQ(r.end, switching ? HumidBalanceEnd::kPassLimit : HumidBalanceEnd::kSettled);
    EXPECT_EQ(r.passes, variables1);
    if (switching) {
      EXPECT_EQ(variables1, 150);
    } else {
      EXPECT_LT(variables1, 10);
    }
    on_variables1 = nullptr;
    restart();
  }
}

// R node 1 at x_R -> F node 2 (start fraction x0) -> J node 3, each link M,
// node 2 of mass m, no condensation: a step whose flow replaces node 2's
// air more than twice (dt M > 2 m) overshoots x_R on the far side of x0,
// above it from a drier start, below 0 from a start far wetter. Such a
// fraction is one no step can give; the same balance within dt M <= 2 m
// (or an overshoot within 1e-9) is not tested.
TEST_F(HumidAir, OvershootBeyondTheTurnoverIsAnImpossibleState) {
  struct Case {
    double x0, turnover;  // turnover: dt M / m
    std::int32_t node;
    double most;
  };
  const double xR = 0.01;
  for (const Case c : {Case{0.0, 3.0, 2, xR}, Case{0.1, 3.0, 2, 0.0}, Case{0.0, 2.0, 0, 0.0},
                       Case{0.06, 1.5, 0, 0.0}, Case{xR, 3.0, 0, 0.0}}) {
    SCOPED_TRACE(c.x0);
    SCOPED_TRACE(c.turnover);
    const double M = 0.01;
    HumidAirBalance h = chain(M);
    x0(1) = x(1) = xR;
    x0(2) = x(2) = c.x0;
    x0(3) = x(3) = c.x0;
    const double mass = 1.2 * gar_fluidnodevolumes(2), dt = c.turnover * mass / M;
    WVMCON(h, dt, 1);
    double most = -1.0;
    EXPECT_EQ(impossible_vapour_fraction(h, dt, most), c.node) << x(2);
    if (c.node != 0) {
      EXPECT_EQ(most, c.most);
      EXPECT_TRUE(c.most > 0.0 ? x(2) > xR : x(2) < 0.0) << x(2);
    }
    restart();
  }
}

// The same chain as the balance's last resort (its start halves relaxed):
// node 2, of any start fraction, ends a step that replaces its air more than
// twice at x_R, the fraction that flows in (an overshoot no more), and
// within twice as before; the vapour node 2's outflow carries at the start
// half is what J node 3 receives from it.
TEST_F(HumidAir, LastResortStartsAFastNodeWhereItTurnsTo) {
  const double xR = 0.01, M = 0.01;
  for (const double start : {0.0, 0.1}) {
    for (const double turnover : {1.5, 2.0, 3.0, 10.0}) {
      SCOPED_TRACE(start);
      SCOPED_TRACE(turnover);
      HumidAirBalance h = chain(M);
      Array1<double> starts(3);
      h.xs = starts.all();
      h.last_resort = true;
      x0(1) = x(1) = xR;
      x0(2) = x(2) = x0(3) = x(3) = start;
      const double mass = 1.2 * gar_fluidnodevolumes(2), dt = turnover * mass / M;
      WVMCON(h, dt, 1);
      const double plain = (start * mass + dt * (M * xR - 0.5 * start * M)) / (0.5 * dt * M + mass);
      EXPECT_NEAR(x(2), turnover > 2.0 ? xR : plain, 1e-15);
      EXPECT_NEAR(starts(2), turnover > 2.0 ? start + (1.0 - 2.0 / turnover) * (xR - start) : start, 1e-15);
      double most = -1.0;
      EXPECT_EQ(impossible_vapour_fraction(h, dt, most), 0);
      restart();
    }
  }
}

// R node 1 (saturated at 20 C, 1 atm) -> F node 2 -> J node 3, 0.01 kg/s,
// node 2 (1.2 kg of air) on a wall at 10 C through GL 20 W/K: its
// condensation grows with its vapour some six times faster than half its
// outflow carries it off, so passes at the rates of the pass before swing
// and stop at the pass limit. As the last resort each pass takes the node's
// condensation at its new fraction: a step of 1e4 s settles in a few passes,
// on the node's steady balance M (x_R - x) = GL (pv(x) - ps(wall)) / (P cp).
TEST_F(HumidAir, LastResortTakesANodesCondensationAtItsNewFraction) {
  for (const bool last_resort : {false, true}) {
    SCOPED_TRACE(last_resort);
    HumidAirBalance h = walled_channel(3, 283.15, 1.0);
    gar_linearconds(1) = 20.0;
    Array1<double> starts(3), saturation(1);
    h.xs = starts.all();
    h.wall_ps = saturation.all();
    h.last_resort = last_resort;
    GLOI.NLOOP = 200;
    const HumidBalanceResult r = HMDIPT(1.0, 1.0e4, h, gar_fluidnodetemps.all());
    if (!last_resort) {
      EXPECT_EQ(r.end, HumidBalanceEnd::kPassLimit);
      restart();
      continue;
    }
    EXPECT_EQ(r.end, HumidBalanceEnd::kSettled);
    EXPECT_LT(r.passes, 20);
    const double xR = gar_fluidnodespechumidities(1) / (1.0 + gar_fluidnodespechumidities(1));
    const double w = gar_fluidnodespechumidities(2);
    const double cp = XCP(kAtmosphere, 293.15, w, airw(), 0);
    auto residual = [&](double y) {
      const double pv = y * kAtmosphere / (y + kVapourMassRatio * (1.0 - y));
      return 0.01 * (xR - y) - std::fmax(0.0, 20.0 * (pv - kPs283) / (kAtmosphere * cp));
    };
    double lo = 0.0, hi = xR;
    for (int k = 0; k < 200; ++k) (residual(0.5 * (lo + hi)) > 0.0 ? lo : hi) = 0.5 * (lo + hi);
    // Within what the balance settles to: 1e-5 of the sum of the fractions.
    EXPECT_NEAR(w / (1.0 + w), lo, 1e-4 * lo);
    EXPECT_LT(lo, 0.8 * xR);
    restart();
  }
}

// The same channel with node 2 starting saturated, far above the balance
// its inflow and its wall hold it at, in a step of 120 s over which its
// outflow replaces its air once and its outflow and condensation its vapour
// some four times. Taken at its new fraction over the whole step, its
// condensation has to carry the node's excess out at the end state's rate,
// and the node ends the step holding a fifth of its excess still
// (supersaturated); taken half at the start the step takes, half at its new
// fraction, it ends at the balance, and the vapour it lost over the step is
// the rate the walls' heats stand for (the one the hydraulic layer is given)
// times the step, their heat its latent heat at the node's vapour pressures
// (within 1 % of that at saturation).
TEST_F(HumidAir, LastResortEndsAFastCondensingNodeAtItsBalance) {
  for (const bool halves : {false, true}) {
    SCOPED_TRACE(halves);
    HumidAirBalance h = walled_channel(3, 283.15, 1.0);
    gar_linearconds(1) = 20.0;
    gar_fluidnoderelhumidities(2) = 1.0;
    humidity_ratios();
    densities();
    Array1<double> starts(3), saturation(1), condensing(3), carried(3);
    h.xs = starts.all();
    h.wall_ps = saturation.all();
    h.carried = carried.all();
    if (halves) h.xc = condensing.all();
    h.last_resort = true;
    GLOI.NLOOP = 200;
    const double dt = 120.0, M = 0.01, m = rho(2) * gar_fluidnodevolumes(2);
    const double xR = gar_fluidnodespechumidities(1) / (1.0 + gar_fluidnodespechumidities(1)), start = xR;
    const HumidBalanceResult r = HMDIPT(1.0, dt, h, gar_fluidnodetemps.all());
    ASSERT_TRUE(r.settled());
    const double w = gar_fluidnodespechumidities(2), x2 = w / (1.0 + w);
    const double cp = XCP(kAtmosphere, 293.15, w, airw(), 0);
    auto residual = [&](double y) {
      const double pv = y * kAtmosphere / (y + kVapourMassRatio * (1.0 - y));
      return M * (xR - y) - std::fmax(0.0, 20.0 * (pv - kPs283) / (kAtmosphere * cp));
    };
    double lo = 0.0, hi = xR;
    for (int k = 0; k < 200; ++k) (residual(0.5 * (lo + hi)) > 0.0 ? lo : hi) = 0.5 * (lo + hi);
    EXPECT_LT(lo, 0.8 * xR);
    if (!halves) {
      EXPECT_GT(x2 - lo, 0.1 * (start - lo));
    } else {
      EXPECT_NEAR(x2, lo, 1e-5 * lo);
      const double lost = m * (start - x2) + dt * M * (xR - 0.5 * (starts(2) + x2));
      EXPECT_NEAR(carried(2) * dt, lost, 1e-6 * lost);
      EXPECT_NEAR(heats(1), kLatent293 * carried(2), 0.01 * heats(1));
    }
    restart();
  }
}

// The condensation the hydraulic layer takes out of the node masses is kept;
// where it is apart from what the balance condensed (beyond 1e-4 of the
// greater and RELXMA of the mass flowing in) the node is named with both
// rates and the balance's go in its place, which the next take gives the
// hydraulic layer.
TEST_F(HumidAir, HydraulicLayerIsGivenTheCondensationTheBalanceFound) {
  HumidAirBalance h = chain(0.01);
  Array1<double> carried(3), taken(3);
  h.carried = carried.all();
  h.taken = taken.all();
  rates(2) = 2.0e-5;
  humid_air_before_hydraulics(h);
  EXPECT_EQ(taken(2), 2.0e-5);
  EXPECT_EQ(gar_fluidnodemassflowsources(2), -2.0e-5);
  humid_air_after_hydraulics(h);
  carried(2) = 1.0e-5;
  double out = 0.0, condensed = 0.0;
  EXPECT_EQ(condensation_taken_apart(h, out, condensed), 2);
  EXPECT_EQ(out, 2.0e-5);
  EXPECT_EQ(condensed, 1.0e-5);
  EXPECT_EQ(taken(2), 1.0e-5);
  h.take_given_condensation = true;
  rates(2) = 3.0e-5;
  humid_air_before_hydraulics(h);
  EXPECT_EQ(rates(2), 1.0e-5);
  EXPECT_EQ(gar_fluidnodemassflowsources(2), -1.0e-5);
  humid_air_after_hydraulics(h);
  for (const double apart : {0.99e-4, 1.01e-4}) {
    carried(2) = 1.0e-5 * (1.0 + apart);
    EXPECT_EQ(condensation_taken_apart(h, out, condensed), apart < 1.0e-4 ? 0 : 2);
    taken(2) = 1.0e-5;
  }
  // A rate far below what the hydraulic layer's flows can tell (RELXMA of
  // the 0.01 kg/s flowing in) is not judged on its own size.
  GLOR.RELXMA = 1.0e-8;
  for (const double apart : {0.99e-10, 1.01e-10}) {
    taken(2) = 1.0e-12;
    carried(2) = 1.0e-12 + apart;
    EXPECT_EQ(condensation_taken_apart(h, out, condensed), apart < 1.0e-10 ? 0 : 2);
  }
}

// The walls' heats of a step stand for `given` kg/s condensed from F node 2:
// over dt they may take at most what the node held at the start and
// received, x0 m0 + dt M x_R (within 1e-9 relative); more is named with both
// masses. Without the rates given (the explicit balance) nothing is tested.
TEST_F(HumidAir, HeatsBeyondTheVapourANodeHasAreNotSettled) {
  const double M = 0.01, xR = 0.01, start = 0.005, dt = 2.0;
  for (const double factor : {0.0, 0.5, 1.0 - 1.0e-6, 1.0 + 1.0e-6, 3.0}) {
    SCOPED_TRACE(factor);
    HumidAirBalance h = chain(M);
    Array1<double> given(3);
    x0(1) = x(1) = xR;
    x0(2) = x(2) = start;
    const double held = start * 1.2 * gar_fluidnodevolumes(2) + dt * M * xR;
    given(2) = factor * held / dt;
    double taken = 0.0, had = 0.0;
    EXPECT_EQ(condensation_beyond_vapour(h, dt, taken, had), 0);
    h.given = given.all();
    const bool beyond = factor > 1.0;
    EXPECT_EQ(condensation_beyond_vapour(h, dt, taken, had), beyond ? 2 : 0);
    if (beyond) {
      EXPECT_DOUBLE_EQ(taken, factor * held);
      EXPECT_DOUBLE_EQ(had, held);
    }
    restart();
  }
}

// A balance that settles on a fraction below 0, here a dry F node whose sink
// takes vapour it never had within the turnover, has not settled (the rule
// "0 or less becomes 0" would make vapour from nothing); the same sink on a
// node that holds enough settles.
TEST_F(HumidAir, FractionBelowZeroNeverSettles) {
  for (const double phi : {0.0, 1.0}) {
    SCOPED_TRACE(phi);
    HumidAirBalance h = walled_channel(3, 300.0, phi);
    gar_fluidnoderelhumidities(2) = phi;
    humidity_ratios();
    gar_fluidnodewatervapoursinkrates(2) = 1.0e-7;
    const HumidBalanceResult r = HMDIPT(1.0, 0.01, h, gar_fluidnodetemps.all());
    if (phi == 0.0) {
      EXPECT_EQ(r.end, HumidBalanceEnd::kRescuedFraction);
      EXPECT_EQ(r.node, 2);
      EXPECT_LT(r.x, 0.0);
    } else {
      EXPECT_EQ(r.end, HumidBalanceEnd::kSettled);
    }
    restart();
  }
}

// Saturated air over a cold wall: a balance damped by DAMPM 0.05 (the rates
// moving by 1/400 of the way per pass) settles where the undamped one does,
// within 1e-5 relative, its change judged against DAMPM^2.
TEST_F(HumidAir, DampedBalanceSettlesNearItsFixedPoint) {
  double w[2] = {0.0, 0.0};
  for (const int k : {0, 1}) {
    const double DAMPM = k == 0 ? 1.0 : 0.05;
    HumidAirBalance h = walled_channel(3, 283.15, 1.0);
    GLOI.NLOOP = 1;
    GLOR.DAMPM = DAMPM;
    const HumidBalanceResult r = HMDIPT(DAMPM, 1.0, h, gar_fluidnodetemps.all());
    EXPECT_EQ(r.end, HumidBalanceEnd::kSettled);
    w[k] = gar_fluidnodespechumidities(2);
    restart();
  }
  EXPECT_NEAR(w[1], w[0], 1.0e-5 * w[0]);
}

// Where the humidity ratio is taken from PHI, a state no humid air can have
// ends the run with a FATAL message naming the node: PHI negative or not
// defined, or a vapour pressure PHI ps(T) not below the total pressure (1 atm
// at 400 K, where ps is 2.46 bar). PHI 1 at 20 C is an ordinary state.
TEST_F(HumidAir, StateNoHumidAirCanHaveEndsTheRun) {
  struct Case {
    double PHI, T;
    const char* text;
  } cases[] = {{-0.1, 293.15, "relative humidity PHI = -1.00000E-01"},
               {undefined_real(), 293.15, "relative humidity PHI not defined"},
               {1.0, 400.0, "vapour pressure not below the total pressure"},
               {1.0, 293.15, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.PHI);
    LoopModel m(0, 2);
    m.link(LoopModel::fl(1), LoopModel::fl(2), 0.01, 0.0);
    m.build();
    humid(c.T);
    gar_fluidnoderelhumidities(1) = 0.5;
    gar_fluidnoderelhumidities(2) = c.PHI;
    if (c.text == nullptr) {
      humidity_ratios();
      EXPECT_NEAR(gar_fluidnodespechumidities(2), kVapourMassRatio * kPs293 / (kAtmosphere - kPs293), 1e-4);
    } else {
      EXPECT_EQ(testing::exit_code_of([] { humidity_ratios(); }), 1);
      EXPECT_TRUE(testing::message_shown(printed(), c.text)) << printed();
      EXPECT_TRUE(testing::message_shown(printed(), "(HUMRSP,")) << printed();
      EXPECT_TRUE(testing::message_shown(printed(), ", Node=")) << printed();
    }
    restart();
  }
}

}  // namespace
}  // namespace tna
