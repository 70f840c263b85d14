// Heater definitions and queries: the process-wide heater list (in the order
// of first definition, kept for the whole run), htr_define, htr_status and
// htr_reset. The updates that switch the heaters and set the QI of their
// power nodes are in heaters_update.h.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>

#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

// One heater: its definition (name and model identify it), its state and its
// statistics. The node lists hold internal thermal node indices, room for
// every thermal node.
struct Heater {
  Text<133> name;
  std::int32_t model = 0;
  std::int32_t numMeasuredNodes = 0;
  std::string measuredNodeString;  // without trailing blanks
  Array1<std::int32_t> measuredNodes;
  double onTemperature = 0.0;
  double offTemperature = 0.0;
  std::int32_t measurementMethod = 0;  // 1 mean, 2 minimum, 3 maximum
  std::int32_t numPowerNodes = 0;
  std::string powerNodeString;  // without trailing blanks
  Array1<std::int32_t> powerNodes;
  std::int32_t powerFactorOffset = 0;  // 0: equal shares; else the first factor's position in the real store
  std::int32_t dependenceOption = 0;   // 0 constant, 1 time, 2 cyclic time, 3 temperature, 4 time and temperature
  double nominalPower = 0.0;
  std::int32_t dependenceArray = 0;
  double cyclicPeriod = 0.0;
  double powerMultiplier = 0.0;
  double nominalTotal = 0.0;
  std::int32_t transientMode = 0;  // 1 on/off with hysteresis, 2 proportional
  std::int32_t steadyMode = 0;     // 1 duty factor, 2 proportional with relaxation, 3 hold at setTemperature
  double dutyFactor = 0.0;
  double relaxationFactor = 0.0;
  double setTemperature = 0.0;
  double measuredTemperature = 0.0;
  std::int32_t thermostatState = 0;  // 1 ON, 0 OFF
  std::int32_t onFlag = 0;
  std::int32_t previousOnFlag = 0;
  double appliedPower = 0.0;
  std::int32_t switchOnCount = 0;
  double totalTime = 0.0;
  double onTime = 0.0;
  double dutyCycle = 0.0;
  // Steady mode 3: the statuses of the power nodes before they were held, and
  // whether they are held now (given back at the end of the solution).
  Array1<Text<1>> heldStatuses;
  bool held = false;
  // A steady mode 2 whose power factors sum to zero has been reported.
  bool zeroFactorsReported = false;
};

// Whether the next VARIABLES1 call is the first since a VARIABLES2 call (or
// since the start of the run): steady mode 3 takes hold of its nodes then.
inline bool mfirstv1 = true;

// The heaters in the order of their first definition.
std::list<Heater>& heater_list();
// Tests: empties the heater list (a run never does) and sets mfirstv1.
void heaters_forget();

// Defines heater `name` of the current submodel (MODEL), or redefines it in
// place: its statistics stay. Every refused argument is a FATAL ERROR under
// "htr_Define", the first failing check of its fixed order the only one. A
// power node may be neither a boundary node nor a tied node (the message of
// the latter names its master); a measured tied node reads its master.
void htr_define(std::string_view name, std::string_view measured_nodes, double on_temperature,
                double off_temperature, std::int32_t measurement_method, std::string_view power_nodes,
                std::int32_t power_factor_array, std::int32_t dependence_option, double nominal_power,
                std::int32_t dependence_array, double cyclic_period, double power_multiplier,
                std::int32_t transient_mode, std::int32_t initial_state, std::int32_t steady_mode,
                double duty_factor, double relaxation_factor, double set_temperature);

// The state and statistics of heater `name` of submodel |model|; the outputs
// are written only when the heater exists (a FAILURE otherwise).
void htr_status(std::string_view name, std::int32_t model, double& measured_temperature, std::int32_t& on_flag,
                double& applied_power, std::int32_t& switch_on_count, double& on_time, double& duty_cycle);

// Clears the statistics (switch-on count, on time, total time, duty cycle) of
// heater `name` of submodel |model|; a blank name clears every heater of
// submodel M alone (model < 0) or of M and its submodels (model > 0).
void htr_reset(std::string_view name, std::int32_t model);

}  // namespace tna
