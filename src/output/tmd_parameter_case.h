// The TMD files of parameter cases: PARTMD appends one record of the whole
// model to the file of the running case (slot 100), named from the case file
// base name: <base>.TMD, then <base>.TMD2, ... when the time of a case does
// not increase. Keeps the last case number, time, file name and suffix.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

inline constexpr std::int32_t kTmdParameterCaseSlot = 100;

// ENTS is the entity string (blank: everything), BASENAME the case file base
// name, NCASE the case number (0 for the base case). Takes the case title
// PARNAM, TIMEN, the job texts, the model counts and the user entity names
// from the process-wide records.
void PARTMD(std::string_view ENTS, std::string_view BASENAME, std::int32_t NCASE);

void ParTmdBase(std::string_view ENTS, std::string_view BASENAME, std::int32_t NCASE, std::string_view PARNAM,
                double TIMEN, std::string_view jobdate, std::string_view jobtime, std::string_view jobname,
                std::string_view caller, std::int32_t NumCharUserConstants, std::int32_t NumMassFlowLinks,
                std::int32_t NumLinearConds, std::int32_t NumFluidicConds, std::int32_t NumRadiativeConds,
                std::int32_t NumVfacConds, std::int32_t NumIntegerUserConstants, std::int32_t NumSubmodels,
                std::int32_t NumFluidNodes, std::int32_t NumThermalNodes, std::int32_t NumRealUserConstants,
                Slice1<Text<18>> SPRNOD, std::int32_t D1, std::int32_t D2, std::int32_t NCHAR, std::int32_t NINT,
                std::int32_t NREAL);

// Tests: forgets the file of the last case (a run never does).
void partmd_reset();

}  // namespace tna
