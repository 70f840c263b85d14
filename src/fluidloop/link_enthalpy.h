// Link enthalpy and phase checks: the specific enthalpy and vapour quality
// each mass-flow link carries out of its upstream node, set at the start of
// a run and, for phase-separating link ends, limited by the liquid and vapour
// the node holds over the step.
#pragma once

#include <cstdint>

#include "platform/array1.h"
#include "platform/text.h"
#include "store/global_arrays.h"

namespace tna {

// The link arrays and the fluid connection list the routines read; LINKH and
// LINKX are written.
struct LinkEnthalpyArrays {
  Slice1<std::int32_t> ends;          // 2 per link, end 1 first
  Slice1<double> M;                   // mass flow, positive from end 1 to end 2
  Slice1<std::int32_t> type;          // 1 momentum, 2 evaporative
  Slice1<Text<1>> status;             // 'A' active
  const Array2<Logical>* psflag;      // (end, link)
  const Array2<double>* psqual;       // (end, link)
  Slice1<double> LINKH, LINKX;
  Slice1<std::int32_t> fpcs, fheads;
  Slice1<Text<1>> thermal_statuses;
};

// What PHSCHT finds for one node.
struct PhaseBalance {
  double LAV = 0.0, LDEM = 0.0, VAV = 0.0, VDEM = 0.0;
  std::int32_t PSOUT = 0, LOK = 0, VOK = 0;
};

// Sets LINKH and LINKX of every link from its upstream node: FE and VQ, or
// the set quality and saturated-mixture enthalpy of a flagged momentum end.
void MHXINI(const LinkEnthalpyArrays& links, std::int32_t NF, std::int32_t NT, Slice1<double> FE,
            Slice1<double> VQ, Slice1<double> P, Slice1<Text<24>> FT);

// Balances node i's inflow over the step DT against its phase-separating
// outflows: FEI, FMI, FHI, MASSI (VOL x RHO) and STATUSI are node i's; HL and
// HV its saturated enthalpies.
void PHSCHT(const LinkEnthalpyArrays& links, std::int32_t i, double DT, double FEI, double FHI, double FMI,
            const Text<1>& STATUSI, double HL, double HV, double MASSI, PhaseBalance& result);

// Sets LINKH and LINKX of the active links leaving node i from its balance.
void MHXSET(LinkEnthalpyArrays& links, std::int32_t i, double FEI, double VQI, double HL, double HV,
            const PhaseBalance& balance);

}  // namespace tna
