// Heater update. Conditions the definition checks exclude are guarded by
// consistency stops with short texts; the update itself reports only the
// steady heater whose power factors sum to zero. Nothing is allocated.
#include "boundary/heaters_update.h"

#include <cmath>
#include <string>

#include "boundary/interpolation.h"
#include "boundary/interpolation_cyclic_2d.h"
#include "run/node_ties.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"

namespace tna {
namespace {

// The temperature a heater reads at thermal node i: its master's where i is
// tied. A tied node's own value is a copy made after each step (and its
// data-base value before the first), so it would lag its master.
double heater_temperature(std::int32_t i) {
  // master_of gives 0 for a node that is not tied, and the node's own temperature is then read.
  const std::int32_t master = master_of(i);
  return gar_thermalnodetemps(master != 0 ? master : i);
}

// Must run before any heater adds its power in an update. The heaters add to the node's source
// with +=, so two heaters on one node sum up, and without the clearing the power of the last
// update would be counted again.
void clear_power_nodes() {
  for (Heater& h : heater_list()) {
    for (std::int32_t i = 1; i <= h.numPowerNodes; ++i) gar_thermalnodeheatsourcesinternal(h.powerNodes(i)) = 0.0;
  }
}

// The nominal power once per update (options 0 to 2), or of power node i
// (options 3 and 4, from the node's temperature).
double common_nominal_power(const Heater& h) {
  // Options 3 and 4 also reach the default branch, but node_nominal_power does not use the value
  // for them.
  switch (h.dependenceOption) {
    case 1:
      return INTRP1(GLOR.TIMEM, h.dependenceArray, 1);
    case 2:
      return INTCY1(GLOR.TIMEM, h.dependenceArray, 1, h.cyclicPeriod, 0.0);
    default:
      return h.nominalPower;
  }
}
double node_nominal_power(const Heater& h, double common, std::int32_t node, std::string_view stop) {
  switch (h.dependenceOption) {
    case 0:
    case 1:
    case 2:
      return common;
    case 3:
      return INTRP1(heater_temperature(node), h.dependenceArray, 1);
    case 4:
      return INTRP2(GLOR.TIMEM, heater_temperature(node), h.dependenceArray, 1);
    default:
      consistency_stop(stop);
  }
}
double power_factor(const Heater& h, std::int32_t i) {
  // Factor i lies i - 1 places after the offset. Equal shares add up to 1, so the nodes together
  // get the nominal power; factors from an array are used as given and need not add up to 1.
  return h.powerFactorOffset != 0 ? gar_arrayvaluesreal(h.powerFactorOffset + i - 1) : 1.0 / h.numPowerNodes;
}

// The fraction falls linearly from 1 at the On temperature to 0 at the Off temperature. With on =
// 10 and off = 20, T = 12.5 gives (20 - 12.5) / 10 = 0.75. The state is ON whenever the fraction
// is above zero.
void proportional(double T, double off, double on, double& fraction, std::int32_t& state, std::string_view stop) {
  if (T <= on) {
    fraction = 1.0;
    state = 1;
  } else if (T >= off) {
    fraction = 0.0;
    state = 0;
  } else {
    if (!(off - on > 1.0e-37)) consistency_stop(stop);
    fraction = (off - T) / (off - on);
    state = 1;
  }
}

}  // namespace

// Entry 1 is read before the count is looked at, so the callers first stop on an empty list. For
// the mean, result gathers the sum and is divided at the end; for the minimum and maximum it holds
// the best value so far.
double CalcMeasuredTemp(std::int32_t method, std::int32_t count, const Array1<std::int32_t>& nodes) {
  if (method < 1 || method > 3) consistency_stop("(htr) CalcMeasuredTemp");
  double result = heater_temperature(nodes(1));
  for (std::int32_t i = 2; i <= count; ++i) {
    const double T = heater_temperature(nodes(i));
    if (method == 1) {
      result += T;
    } else if (method == 2) {
      result = T < result ? T : result;
    } else {
      result = T > result ? T : result;
    }
  }
  return method == 1 ? result / count : result;
}

void ThermostatTrans(double T, std::int32_t mode, double off, double on, double& fraction, std::int32_t& state) {
  if (mode == 2) {
    proportional(T, off, on, fraction, state, "(htr) ThermostatTrans 1");
  } else if (mode == 1) {
    // Inside the band the state stays as it was: the hysteresis.
    fraction = 1.0;
    if (T <= on) {
      state = 1;
    } else if (T >= off) {
      fraction = 0.0;
      state = 0;
    }
  } else {
    consistency_stop("(htr) ThermostatTrans 2");
  }
}

// Modes 1 and 3 ignore the temperature: their power comes from the duty factor or from the heat
// balance of the held nodes, so the heater counts as ON throughout.
void ThermostatSteady(double T, std::int32_t mode, double off, double on, double& fraction, std::int32_t& state) {
  if (mode == 1 || mode == 3) {
    fraction = 1.0;
    state = 1;
  } else if (mode == 2) {
    proportional(T, off, on, fraction, state, "(htr) ThermostatSteady 1");
  } else {
    consistency_stop("(htr) ThermostatSteady 2");
  }
}

void CalcPowerTrans(double fraction, Heater& h) {
  // Nothing has to be written to the nodes of a heater that is OFF, because their sources were
  // cleared at the start of the update.
  if (h.thermostatState == 0) {
    h.nominalTotal = 0.0;
    h.appliedPower = 0.0;
    return;
  }
  if (h.thermostatState != 1) consistency_stop("(htr) CalcPowerTrans 3");
  if (h.dependenceOption < 0 || h.dependenceOption > 4) consistency_stop("(htr) CalcPowerTrans 1");
  const double common = common_nominal_power(h);
  double nominal = 0.0, applied = 0.0;
  for (std::int32_t i = 1; i <= h.numPowerNodes; ++i) {
    const std::int32_t node = h.powerNodes(i);
    const double g = node_nominal_power(h, common, node, "(htr) CalcPowerTrans 2") * power_factor(h, i) *
                     h.powerMultiplier;
    // The nominal total is taken before the thermostat fraction and the applied total after it. A
    // fraction of 0.75 on a node's 40 adds 40 to the first and 30 to the second.
    const double p = fraction * g;
    gar_thermalnodeheatsourcesinternal(node) += p;
    nominal += g;
    applied += p;
  }
  h.nominalTotal = nominal;
  h.appliedPower = applied;
}

void CalcPowerSteady(double fraction, Heater& h) {
  if (h.steadyMode < 1 || h.steadyMode > 3) consistency_stop("(htr) CalcPowerSteady 3");
  // The power of the previous update is saved here because the relaxation at the end needs it and
  // appliedPower is overwritten on the way out.
  const double previous = h.appliedPower;
  double nominal = 0.0, applied = 0.0;
  if (h.steadyMode == 3) {
    // Each held node gets the power that keeps it at the set temperature.
    for (std::int32_t i = 1; i <= h.numPowerNodes; ++i) {
      const std::int32_t node = h.powerNodes(i);
      // The flux includes the internal source, so power that earlier heaters put on this node in
      // the same update is already allowed for. A net inflow of 5 gives p = -5: a held node can
      // need heat removed, and the applied power may then be negative.
      const double p = -GetNodeFlux(node);
      gar_thermalnodeheatsourcesinternal(node) += p;
      nominal += p;
      applied += p;
    }
    h.nominalTotal = nominal;
    h.appliedPower = applied;
    return;
  }
  if (h.dependenceOption < 0 || h.dependenceOption > 4) consistency_stop("(htr) CalcPowerSteady 1");
  const double common = common_nominal_power(h);
  double factors = 0.0;
  for (std::int32_t i = 1; i <= h.numPowerNodes; ++i) {
    const std::int32_t node = h.powerNodes(i);
    const double factor = power_factor(h, i);
    const double g = node_nominal_power(h, common, node, "(htr) CalcPowerSteady 2") * factor * h.powerMultiplier;
    nominal += g;
    factors += factor;
    // Mode 1 can load each node at once. Mode 2 only gathers the total here, since the relaxed
    // power and the sum of the factors are not known until the loop is done.
    if (h.steadyMode == 1) {
      const double p = h.dutyFactor * g;
      gar_thermalnodeheatsourcesinternal(node) += p;
      applied += p;
    } else {
      applied += fraction * g;
    }
  }
  h.nominalTotal = nominal;
  if (h.steadyMode == 1) {
    h.appliedPower = applied;
    return;
  }
  // Proportional with relaxation from the power of the previous update, split
  // by the power factors. Factors that sum to zero cannot split it: each
  // node then takes an equal share.
  const double P = h.relaxationFactor * (applied - previous) + previous;
  const bool equal_shares = std::fabs(factors) <= 1.0e-37;
  if (equal_shares && !h.zeroFactorsReported) {
    h.zeroFactorsReported = true;
    SETERX("Heater power factors sum to zero@Applying the heater power in a steady state solution.@The power is "
           "shared equally between the power nodes.@Heater: " +
               std::string(h.name.trimmed()),
           2, 1, "htr_Update");
  }
  for (std::int32_t i = 1; i <= h.numPowerNodes; ++i) {
    // Dividing by the sum makes the shares add up to 1, so the nodes together get P: factors 1 and
    // 3 give 0.25 and 0.75.
    const double share = equal_shares ? 1.0 / h.numPowerNodes : power_factor(h, i) / factors;
    gar_thermalnodeheatsourcesinternal(h.powerNodes(i)) += P * share;
  }
  h.appliedPower = P;
}

// Sums the heat flowing into node i through its active conductors and its five heat sources; a
// warmer partner counts as positive. The node's present temperature is used, so a held node must
// have its set temperature before the call.
double GetNodeFlux(std::int32_t i) {
  const std::int32_t NT = FLAGS.NumThermalNodes;
  const double Ti = gar_thermalnodetemps(i);
  const double TABS = GLOR.TABS;
  const auto partner_temperature = [&](std::int32_t j, double& Tj) {
    // Partner numbers above NT mean fluid nodes: with NT = 100, partner 103 is fluid node 3.
    // Thermal partners with status X are passed over together with their conductor.
    if (j > NT) {
      Tj = gar_fluidnodetemps(j - NT);
      return true;
    }
    if (gar_thermalnodestatuses(j)[0] == 'X') return false;
    Tj = gar_thermalnodetemps(j);
    return true;
  };
  double L = 0.0, R = 0.0, F = 0.0;
  const auto section = [&](std::int32_t kind, auto&& add) {
    // Each kind of conductor has a start and a count in the pointer table, kind 2 in rows 3 and 4.
    // The entries are pairs of partner and conductor number, hence the step of two.
    const std::int64_t first = gar_pcsptrsthermal(2 * kind - 1, i);
    const std::int64_t count = gar_pcsptrsthermal(2 * kind, i);
    for (std::int64_t e = 0; e < count; ++e) {
      const std::int32_t j = gar_pcsthermal(first + 2 * e);
      const std::int32_t c = gar_pcsthermal(first + 2 * e + 1);
      double Tj = 0.0;
      if (partner_temperature(j, Tj)) add(c, Tj);
    }
  };
  section(1, [&](std::int32_t c, double Tj) {
    if (gar_linearcondacts(c)[0] == 'A') L += gar_linearconds(c) * (Tj - Ti);
  });
  section(2, [&](std::int32_t c, double Tj) {
    if (gar_radiativecondacts(c)[0] == 'A') {
      // The fourth powers need absolute temperatures, so TABS is added to both. STEFAN is applied
      // once to the whole sum at the end.
      R += gar_radiativeconds(c) * (std::pow(Tj + TABS, 4) - std::pow(Ti + TABS, 4));
    }
  });
  section(3, [&](std::int32_t c, double Tj) {
    // Entries of this section whose conductor number is not positive are skipped before the number
    // is used as an index.
    if (c > 0 && gar_fluidiccondacts(c)[0] == 'A') F += gar_fluidicconds(c) * (Tj - Ti);
  });
  return GLOR.STEFAN * R + L + F +
         (gar_thermalnodeheatsourcesalbedo(i) + gar_thermalnodeheatsourcesplanet(i) +
          gar_thermalnodeheatsourcesinternal(i) + gar_thermalnodeheatsourcesother(i) +
          gar_thermalnodeheatsourcessolar(i));
}

void UpdateTransientV1() {
  clear_power_nodes();
  for (Heater& h : heater_list()) {
    if (h.numMeasuredNodes < 1) consistency_stop("(htr) UpdateTransientV1 1");
    h.measuredTemperature = CalcMeasuredTemp(h.measurementMethod, h.numMeasuredNodes, h.measuredNodes);
    double fraction = 0.0;
    ThermostatTrans(h.measuredTemperature, h.transientMode, h.offTemperature, h.onTemperature, fraction,
                    h.thermostatState);
    if (h.numPowerNodes < 1) consistency_stop("(htr) UpdateTransientV1 2");
    CalcPowerTrans(fraction, h);
    // The flag follows the power and not the thermostat state: a heater whose state is ON but
    // whose power comes out as zero counts as off in the statistics.
    h.onFlag = h.appliedPower > 0.0 ? 1 : 0;
  }
}

// Books the time step against the flags that the VARIABLES1 update left. A switch-on is counted
// when the heater is on now and was off at the previous call, so changes between two calls are not
// seen. With 30 on out of a total of 120, the duty cycle is 0.25.
void UpdateTransientV2() {
  const double dt = GLOR.DTIMEU;
  for (Heater& h : heater_list()) {
    h.totalTime = h.totalTime + dt;
    if (h.onFlag == 1) {
      h.onTime = h.onTime + dt;
      if (h.previousOnFlag == 0) ++h.switchOnCount;
    }
    h.dutyCycle = h.totalTime > 1.0e-37 ? h.onTime / h.totalTime : 0.0;
    h.previousOnFlag = h.onFlag;
  }
}

void UpdateSteadyV1() {
  clear_power_nodes();
  for (Heater& h : heater_list()) {
    if (mfirstv1 && h.steadyMode == 3) {
      // Held at the set temperature as boundary nodes; their own statuses
      // come back at the end of the solution.
      for (std::int32_t i = 1; i <= h.numPowerNodes; ++i) {
        const std::int32_t node = h.powerNodes(i);
        // A heater that is still held keeps the statuses it saved first; saving again would store
        // the B set below as the node's own status.
        if (!h.held) h.heldStatuses(i) = gar_thermalnodestatuses(node);
        gar_thermalnodestatuses(node) = "B";
        gar_thermalnodetemps(node) = h.setTemperature;
      }
      h.held = true;
    }
    if (h.numMeasuredNodes < 1) consistency_stop("(htr) UpdateSteadyV1 1");
    h.measuredTemperature = CalcMeasuredTemp(h.measurementMethod, h.numMeasuredNodes, h.measuredNodes);
    double fraction = 0.0;
    ThermostatSteady(h.measuredTemperature, h.steadyMode, h.offTemperature, h.onTemperature, fraction,
                     h.thermostatState);
    if (h.numPowerNodes < 1) consistency_stop("(htr) UpdateSteadyV1 2");
    CalcPowerSteady(fraction, h);
    h.onFlag = h.appliedPower > 0.0 ? 1 : 0;
    // In a steady state the duty cycle is the ratio of applied to nominal power, not of times, and
    // it is 0 when the nominal total is zero or negative.
    h.dutyCycle = h.nominalTotal > 1.0e-37 ? h.appliedPower / h.nominalTotal : 0.0;
  }
}

void UpdateSteadyV2() {
  // In reverse order, so that a node two heaters hold gets back the status
  // it had before the first of them.
  std::list<Heater>& list = heater_list();
  // If heater 1 and then heater 2 hold the same node, heater 2 has saved the B set by heater 1.
  // Going backwards puts that B back first and then the node's own status.
  for (auto h = list.rbegin(); h != list.rend(); ++h) {
    if (h->steadyMode != 3 || !h->held) continue;
    for (std::int32_t i = 1; i <= h->numPowerNodes; ++i) gar_thermalnodestatuses(h->powerNodes(i)) = h->heldStatuses(i);
    // Clearing the mark keeps a second call from writing the old statuses again, and lets the next
    // hold save fresh ones. The temperatures stay as they are.
    h->held = false;
  }
}

void htr_update() {
  if (heater_list().empty()) return;
  // Only the first two letters of the solver name choose the branch. For a name that matches none
  // of them the update does nothing and leaves mfirstv1 as it was.
  const std::string_view solver = GLOC.SOLVER.view().substr(0, 2);
  const bool v1 = GLOC.OPBLOK == "VARIABLES1";
  const bool v2 = GLOC.OPBLOK == "VARIABLES2";
  if (solver == "SS") {
    if (!v1 && !v2) consistency_stop("htr_Update 1");
    if (v1) {
      UpdateSteadyV1();
    } else {
      UpdateSteadyV2();
    }
  } else if (solver == "TR" || solver == "CY") {
    if (!v1 && !v2) consistency_stop("htr_Update 2");
    if (v1) {
      UpdateTransientV1();
    } else {
      UpdateTransientV2();
    }
  } else {
    return;
  }
  // Set last, because UpdateSteadyV1 must still see the old value. It turns false after a
  // VARIABLES1 update, so later iterations do not take hold again, and true after VARIABLES2.
  mfirstv1 = v2;
}

void HEATER_UPDATE() { htr_update(); }

}  // namespace tna
