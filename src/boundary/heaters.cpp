// Heater definitions, status and reset. A heater is found by its name
// (trailing blanks insignificant, case and leading blanks significant) and
// the submodel it was defined in. htr_define checks its arguments in a fixed
// order and ends the run at the first refusal; the heater list only grows.
#include "boundary/heaters.h"

#include <string>

#include "boundary/user_arrays.h"
#include "run/node_ties.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/node_references.h"

namespace tna {
namespace {

// The name limit equals the capacity of Heater::name, so a name that passes the length check is
// stored whole and a later search for it can match.
constexpr std::size_t kNameLength = 133;
constexpr std::size_t kNodeStringLength = 512;
constexpr std::int32_t kTiedPowerNode = 21;  // the message number of a tied power node

// A std::list leaves its elements in place when another is added, so references and pointers to a
// heater stay valid while the list grows.
std::list<Heater> heaters;

// "Heater: name", and the submodel's name on a line of its own for a submodel.
std::string context_of(std::string_view name, std::int32_t model) {
  std::string context = "Heater: " + std::string(trim_right(name));
  // Submodel 1 gets no model line, and the upper bound keeps a number beyond the name table from
  // being looked up.
  if (model > 1 && model <= gar_modelnames.size()) {
    context += "<NL>Model: " + std::string(gar_modelnames(model).trimmed());
  }
  // The cut at 170 leaves at least 330 of the 500 characters that report passes on for the message
  // text in front of the context.
  return context.substr(0, 170);
}

// The text is cut first and trimmed afterwards, so blanks that the cut leaves at its end go too.
void report(const std::string& text, std::int32_t severity, std::int32_t number, std::string_view routine) {
  SETERX(trim_right(std::string_view(text).substr(0, 500)), severity, number, routine);
}

std::string too_long(std::string_view what, std::size_t limit, std::string_view action) {
  return std::string(what) + " string too long, maximum " + std::to_string(limit) + " characters@" +
         std::string(action);
}

// Name and submodel must both match, so two submodels can each have a heater of the same name. The
// result points into the list, or is null when there is no match.
Heater* find_heater(std::string_view name, std::int32_t model) {
  for (Heater& h : heaters) {
    if (h.model == model && h.name.trimmed() == trim_right(name)) return &h;
  }
  return nullptr;
}

// Row 2 of the directory counts a submodel together with those below it, as htr_reset uses it, so
// the entry of submodel 1 is the highest valid model number. An empty directory gives 0, which
// makes every model reference invalid.
std::int32_t number_of_submodels() { return gar_modeldirectory.extent2() >= 1 ? gar_modeldirectory(2, 1) : 0; }

// The on flags are left alone: a heater that is on across a reset gathers on time again, but its
// switch-on count stays 0 until it has gone off and come on once more.
void clear_statistics(Heater& h) {
  h.switchOnCount = 0;
  h.onTime = 0.0;
  h.totalTime = 0.0;
  h.dutyCycle = 0.0;
}

}  // namespace

std::list<Heater>& heater_list() { return heaters; }

// Setting mfirstv1 puts the next steady VARIABLES1 update back in the position of the first one of
// a run, where steady mode 3 takes hold of its nodes.
void heaters_forget() {
  heaters.clear();
  mfirstv1 = true;
}

// Finds or adds the heater, then checks and stores the arguments group by group. The power nodes
// must be settled before the power factors, whose array is measured against their count, and
// before the measured nodes, which may copy their list. Fields are written as their checks pass
// and nothing is rolled back, so a refusal must not be survived.
void htr_define(std::string_view name, std::string_view measured_nodes, double on_temperature,
                double off_temperature, std::int32_t measurement_method, std::string_view power_nodes,
                std::int32_t power_factor_array, std::int32_t dependence_option, double nominal_power,
                std::int32_t dependence_array, double cyclic_period, double power_multiplier,
                std::int32_t transient_mode, std::int32_t initial_state, std::int32_t steady_mode,
                double duty_factor, double relaxation_factor, double set_temperature) {
  const std::int32_t model = gcc_getmodel();
  name = trim_right(name);
  measured_nodes = trim_right(measured_nodes);
  power_nodes = trim_right(power_nodes);
  const std::string context = context_of(name, model);
  // Gives the caller nothing to test: the statements after each call to refuse rely on severity 4
  // having ended the run.
  const auto refuse = [&](std::int32_t number, const std::string& text) {
    report(text + context, 4, number, "htr_Define");
  };
  constexpr std::string_view kAction = "Defining a Heater.@@";
  if (name.size() > kNameLength) refuse(1, too_long("Heater name", kNameLength, kAction));
  if (measured_nodes.size() > kNodeStringLength) {
    refuse(2, too_long("Heater temperature measurement nodes", kNodeStringLength, kAction));
  }
  if (power_nodes.size() > kNodeStringLength) refuse(3, too_long("Heater power nodes", kNodeStringLength, kAction));
  const std::int32_t NT = FLAGS.NumThermalNodes;
  const std::int32_t NA = FLAGS.NumAllArrays;

  Heater* found = find_heater(name, model);
  const bool is_new = found == nullptr;
  // The three arrays get room for every thermal node once, so any later selection fits when the
  // heater is redefined and the updates need no allocation.
  if (is_new) {
    found = &heaters.emplace_back();
    found->measuredNodes.allocate(NT);
    found->powerNodes.allocate(NT);
    found->heldStatuses.allocate(NT);
    found->name = name;
    found->model = model;
  }
  Heater& h = *found;

  if (transient_mode != 1 && transient_mode != 2) {
    refuse(4, "Invalid integer option for transient operating mode.@Defining a Heater.@@");
  }
  h.transientMode = transient_mode;
  if (steady_mode < 1 || steady_mode > 3) {
    refuse(5, "Invalid integer option for steady state operating mode.@Defining a Heater.@@");
  }
  h.steadyMode = steady_mode;

  // The nodes of the current submodel and its submodels that the selection
  // text names; status X nodes left out.
  const auto select = [&](std::string_view selection, Array1<std::int32_t>& list, std::int32_t& count) {
    std::int32_t status = 0;
    // The count starts at 0, and a search that succeeds but finds no node is treated like a failed
    // one, so an accepted list has at least one entry.
    count = 0;
    LSCHND(model, NT, "THERMAL", 0, "htr_Define", model, selection, status, list.all(), count);
    return status == 0 && count >= 1;
  };
  // The node search runs again only when the selection text has changed. The test for a new heater
  // is needed because its stored text starts empty and would equal an empty argument, leaving the
  // list unfilled.
  if (is_new || power_nodes != h.powerNodeString) {
    std::int32_t count = 0;
    if (!select(power_nodes, h.powerNodes, count)) {
      refuse(6,
             "Failed to find any thermal nodes matching power node number string.@Defining a Heater.@At least one "
             "thermal node must be given for the heat load application.<NL>Heater power cannot be applied to fluid "
             "nodes or inactive nodes.@");
    }
    for (std::int32_t i = 1; i <= count; ++i) {
      if (gar_thermalnodestatuses(h.powerNodes(i))[0] == 'B') {
        refuse(7, "Heat load application nodes cannot be boundary nodes@Defining a Heater.@@");
      }
      // A tied node's heat loads are not used (its master's are): power put
      // there would be reported applied and move nothing.
      const std::string tie = tie_text(h.powerNodes(i));
      if (!tie.empty()) {
        refuse(kTiedPowerNode, "Heat load application nodes cannot be tied nodes@Defining a Heater.@" + tie +
                                   ": a tied node's heat loads are not used; apply the power to its master.@");
      }
    }
    h.numPowerNodes = count;
    // The text is stored only after the whole list has passed, so a stored text stands for a
    // checked list.
    h.powerNodeString = power_nodes;
  }

  // Zero is the mark for equal shares, so an array is looked up only for numbers from 1 to NA. The
  // array may hold more values than there are power nodes; with 3 nodes, an array of 5 passes and
  // its first 3 values are used.
  if (power_factor_array == 0) {
    h.powerFactorOffset = 0;
  } else if (power_factor_array < 0) {
    refuse(10,
           "Invalid VARNOK Thermal array reference for node power factors.@Defining a Heater.@Cannot be a negative "
           "number.@");
  } else if (power_factor_array > NA) {
    refuse(8, "Invalid VARNOK Thermal array reference for node power factors.@Defining a Heater.@Array not defined.@");
  } else {
    UserArray a;
    std::int32_t status = 0;
    APARS(power_factor_array, a, status);
    if (status != 0 || a.type != 2 || a.dimensions != 1 || a.elements < h.numPowerNodes) {
      refuse(9,
             "Incorrect definition of power factors array.@Defining a Heater.@Must be a 1D array containing "
             "sufficient values to set the power factor at each heat load application node.@");
    }
    h.powerFactorOffset = a.value_offset;
  }

  if (dependence_option < 0 || dependence_option > 4) {
    refuse(11, "Invalid Time/Temperature dependence integer option for nominal heat load.@Defining a Heater.@@");
  }
  h.dependenceOption = dependence_option;
  // The constant power is kept only for option 0. The other options read their power from the
  // array, and the value stored here is set back to 0 further down.
  h.nominalPower = nominal_power;
  if (dependence_option == 0) {
    if (nominal_power < 0.0) {
      refuse(12,
             "A negative nominal heat load has been supplied.@Defining a Heater.@No power dependence has been "
             "selected.@");
    }
    h.dependenceArray = 0;
  } else {
    // The range is checked before APARS is asked about the array, so that a bad number and a badly
    // shaped array get different messages.
    if (dependence_array < 1 || dependence_array > NA) {
      refuse(13,
             "Invalid array reference for Time/Temperature dependent heat load.@Defining a Heater.@Must be an VARNOK "
             "Thermal array reference.@");
    }
    UserArray a;
    std::int32_t status = 0;
    APARS(dependence_array, a, status);
    if (dependence_option <= 3 && (status != 0 || a.type != 2 || a.dimensions != 2 || a.extents[0] != 2)) {
      refuse(14,
             "Incorrect array definition for Time/Temperature dependent heat load.@Defining a Heater.@Must be a (2xN) "
             "array of Nominal Power vs Time or Temperature.@");
    }
    if (dependence_option == 4 && (status != 0 || a.type != 4 || a.dimensions != 2)) {
      refuse(15,
             "Incorrect array definition for Time&Temperature dependent heat load.@Defining a Heater.@Must be a Table "
             "array with 2 independent variables.@");
    }
    h.dependenceArray = dependence_array;
    h.nominalPower = 0.0;
  }
  // Written as a negated comparison so that a NaN period is refused along with zero and negative
  // ones. The other options accept any period, because only the cyclic interpolation reads it.
  if (dependence_option == 2 && !(cyclic_period > 0.0)) {
    refuse(16,
           "Incorrect definition of Cyclic period for time dependent heat load.@Defining a Heater.@Cyclic time period "
           "must be a positive value.@");
  }
  h.cyclicPeriod = cyclic_period;
  h.powerMultiplier = power_multiplier;
  h.dutyFactor = duty_factor;
  h.relaxationFactor = relaxation_factor;

  if (measurement_method < 1 || measurement_method > 3) {
    refuse(17, "Invalid integer option for thermostat temperature measurement method.@Defining a Heater.@@");
  }
  h.measurementMethod = measurement_method;

  // The same text for both selections names the same nodes, so the power node list is copied
  // instead of searching again. This works because that list is already settled above, whether it
  // was just found or kept from an earlier definition.
  if (is_new || measured_nodes != h.measuredNodeString) {
    if (measured_nodes == power_nodes) {
      h.numMeasuredNodes = h.numPowerNodes;
      for (std::int32_t i = 1; i <= h.numPowerNodes; ++i) h.measuredNodes(i) = h.powerNodes(i);
    } else {
      std::int32_t count = 0;
      if (!select(measured_nodes, h.measuredNodes, count)) {
        refuse(18,
               "Failed to find any nodes matching measured temperature node number string.@Defining a Heater.@At "
               "least one thermal node must be given for the measured temperature.<NL>Thermostat measurement "
               "temperature cannot use fluid nodes or inactive nodes.@");
      }
      h.numMeasuredNodes = count;
    }
    h.measuredNodeString = measured_nodes;
  }

  // Equal temperatures are refused as well as reversed ones, and so is a NaN. The proportional
  // modes divide by the difference of the two, which this check makes positive.
  if (!(on_temperature < off_temperature)) {
    refuse(19, "Heater thermostat On temperature is not less than thermostat Off temperature.@Defining a Heater.@@");
  }
  h.onTemperature = on_temperature;
  h.offTemperature = off_temperature;
  h.setTemperature = set_temperature;
  // The initial state matters only for on/off control, which keeps its state inside the band.
  // Proportional control sets the state from the temperature at each update, so its initial_state
  // argument is not looked at.
  if (transient_mode == 1) {
    if (initial_state != 0 && initial_state != 1) {
      refuse(20,
             "Invalid value for Heater initial state@Defining a Heater.@A Heater state can be ON (initialState=1) or "
             "OFF (initialState=0)@");
    }
    h.thermostatState = initial_state;
  } else {
    h.thermostatState = 0;
  }
  // Clearing the flags while the statistics stay means that a heater which was on before its
  // redefinition, and is on at the next transient VARIABLES2 update, counts one more switch-on.
  h.onFlag = 0;
  h.previousOnFlag = 0;
  h.zeroFactorsReported = false;
}

void htr_status(std::string_view name, std::int32_t model, double& measured_temperature, std::int32_t& on_flag,
                double& applied_power, std::int32_t& switch_on_count, double& on_time, double& duty_cycle) {
  // The sign of the model number has no effect here; -3 and 3 both ask for submodel 3. It matters
  // only to htr_reset with a blank name.
  const std::int32_t M = model < 0 ? -model : model;
  if (M < 1 || M > number_of_submodels()) {
    report("Invalid model reference@Retrieving a Heater status.@@Heater: " + std::string(trim_right(name)), 4, 1,
           "htr_Status");
    return;
  }
  const std::string context = context_of(name, M);
  if (trim_right(name).size() > kNameLength) {
    report(too_long("Heater name", kNameLength, "Retrieving a Heater status.@@") + context, 4, 2, "htr_Status");
    return;
  }
  const Heater* h = find_heater(name, M);
  if (h == nullptr) {
    report("Requested Heater was not defined@Retrieving a Heater status.@@" + context, 3, 3, "htr_Status");
    return;
  }
  measured_temperature = h->measuredTemperature;
  on_flag = h->onFlag;
  applied_power = h->appliedPower;
  switch_on_count = h->switchOnCount;
  on_time = h->onTime;
  duty_cycle = h->dutyCycle;
}

void htr_reset(std::string_view name, std::int32_t model) {
  const std::int32_t M = model < 0 ? -model : model;
  if (M < 1 || M > number_of_submodels()) {
    report("Invalid model reference@Resetting a Heater.@@Heater: " + std::string(trim_right(name)), 4, 1,
           "htr_Reset");
    return;
  }
  if (trim_right(name).empty()) {
    // A submodel and those below it have consecutive numbers. With M = 3 and a directory count of
    // 4, a positive model clears submodels 3 to 6, while -3 gives last = 3 and clears that one
    // alone.
    const std::int32_t last = model < 0 ? M : M + gar_modeldirectory(2, M) - 1;
    for (Heater& h : heaters) {
      if (h.model >= M && h.model <= last) clear_statistics(h);
    }
    return;
  }
  if (trim_right(name).size() > kNameLength) {
    report(too_long("Heater name", kNameLength, "Resetting a Heater.@@") + context_of(name, M), 4, 2, "htr_Reset");
    return;
  }
  Heater* h = find_heater(name, M);
  if (h == nullptr) {
    report("Requested Heater was not defined@Resetting a Heater.@@" + context_of(name, M), 3, 3, "htr_Reset");
    return;
  }
  clear_statistics(*h);
}

}  // namespace tna
