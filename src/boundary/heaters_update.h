// Heater update: at VARIABLES1 every heater measures, runs its thermostat and
// adds its power to the QI of its power nodes (all cleared first); at
// VARIABLES2 the transient statistics grow or a steady solution releases the
// nodes steady mode 3 held. Steady rules under "SS", transient under "TR"/"CY".
#pragma once

#include <cstdint>

#include "boundary/heaters.h"
#include "platform/array1.h"

namespace tna {

void htr_update();
// The call of the operation blocks VARIABLES1 and VARIABLES2: htr_update.
void HEATER_UPDATE();

void UpdateTransientV1();
void UpdateTransientV2();
void UpdateSteadyV1();
void UpdateSteadyV2();

// The mean (method 1), minimum (2) or maximum (3) of the temperatures of the
// first `count` nodes of `nodes`, a tied node read as its master. A power
// node's temperature dependence reads its temperature the same way.
double CalcMeasuredTemp(std::int32_t method, std::int32_t count, const Array1<std::int32_t>& nodes);
// The fraction f of the nominal power and the thermostat state (1 ON, 0 OFF,
// in and out) at the measured temperature T.
void ThermostatTrans(double T, std::int32_t mode, double off, double on, double& fraction, std::int32_t& state);
void ThermostatSteady(double T, std::int32_t mode, double off, double on, double& fraction, std::int32_t& state);
// Add the heater's power at fraction f to the QI of its power nodes and set
// its appliedPower and nominalTotal.
void CalcPowerTrans(double fraction, Heater& h);
void CalcPowerSteady(double fraction, Heater& h);
// The net heat flow into thermal node i: its active conductors and its five
// heat loads.
double GetNodeFlux(std::int32_t i);

}  // namespace tna
