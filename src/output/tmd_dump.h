// DMPTMD, the user routine that writes TMD result files from OUTPUTS: one
// record per call to the file of a basename, a new numbered file (<base>.TMD,
// <base>.TMD2, ...) whenever the time does not increase. Keeps the table of
// up to 99 basenames, their solution numbers and last times for the run.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

inline constexpr std::int32_t kTmdBasenames = 99;

// NODESEL selects the nodes of the range NSMD (a ZLABEL; blank: all), ENTS is
// the entity string, BASENAME names the files (blank: the current submodel's
// name).
void DMPTMD(std::string_view NODESEL, std::string_view ENTS, std::int32_t NSMD, std::string_view BASENAME);

void DmptmdReal(std::int32_t NSMD, std::string_view ENTS, std::string_view jobdate, std::string_view jobname,
                std::string_view jobtime, std::int32_t NumCharUserConstants, std::int32_t NumMassFlowLinks,
                std::int32_t NumLinearConds, std::int32_t NumFluidicConds, std::int32_t NumRadiativeConds,
                std::int32_t NumVfacConds, std::int32_t NumIntegerUserConstants, std::int32_t NumSubmodels,
                std::int32_t NumFluidNodes, std::int32_t NumThermalNodes, std::int32_t NumRealUserConstants,
                std::string_view BASENAME, Slice1<Text<18>> SPRNOD, std::int32_t D1, std::int32_t D2,
                std::string_view caller, double TIMEN, std::int32_t NCHAR, std::int32_t NINT, std::int32_t NREAL,
                std::string_view NODESEL);

// Tests: forgets every basename (a run never does).
void dmptmd_reset();

}  // namespace tna
