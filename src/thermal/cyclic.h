// The cyclic solution SOLCYC: runs one transient solution over the same
// period again and again, each time from the period's start and from the
// temperatures the previous period ended with, until the end-of-period
// temperatures (and, when asked, their rates of change) repeat within the
// tolerances. Leaves the temperatures of the last cycle; TIMEO, TIMEND and
// OUTIME as they were before the call; SOLVER blank.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/array1.h"
#include "thermal/thermal_network.h"

namespace tna {

// solver: the name of the solution to cycle (compared on 6 characters);
// TOLT: the temperature tolerance; TOLD: the rate tolerance, 1e10 or more
// for none; PERIOD: the length of one cycle; MAXCYC: the most cycles (at
// least one runs); selection: the nodes tested, in the ZLABEL form (blank:
// every node); output_option: OUTIME during the cycles.
void SOLCYC(std::string_view solver, double TOLT, double TOLD, double PERIOD, std::int32_t MAXCYC,
            std::string_view selection, std::string_view output_option);

// dT/dt of thermal node i from its heat balance at the current temperatures;
// 0 for a node that is not D or has no capacitance.
double LPDTTM(const ThermalNetwork& net, std::int32_t i, double STEFAN, Slice1<double> T, Slice1<double> TF,
              double TABS);

// dT/dt of fluid node k of fluid type fluid_type from its heat balance: 1e20
// for a node without heat capacity (volume x density x specific heat), 0 for
// a node of status H, K or R. Needs the fluid services' property functions.
double LFDTTM(std::int32_t k, std::int32_t fluid_type, double STEFAN, double TABS);

}  // namespace tna
