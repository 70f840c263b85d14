// The mass-flow update of a pass of the coupled fluid iteration: FMCALC gives
// every active link its new flow (link flow equation, or continuity of its
// ends when indeterminate) and leaves the largest relative change in RELXMC
// and NRLXMC. MFCHK, MFCONS, MFCONT and SMODND serve every fluid solution.
#pragma once

#include <cstdint>

#include "fluidloop/fluid_network.h"
#include "fluidloop/link_friction.h"
#include "platform/array1.h"

namespace tna {

// Keeps the largest relative flow change: the change of link LINK from OLD to
// NEW, relative to OLD when |OLD| > FLOOR, else to NEW when |NEW| > FLOOR,
// else 0; when it exceeds CHANGEMAX it and LINK replace CHANGEMAX and
// LINKMAX. A change that is not finite (a new flow that is not a number or
// infinite) counts as infinite, larger than any criterion.
void MFCHK(std::int32_t LINK, double FLOOR, double NEW, double OLD, std::int32_t& LINKMAX, double& CHANGEMAX);

// The continuity value of fluid node n for link i: FM(n) plus the flows of
// n's other active links, +M where n is end 2, -M where it is end 1; the flow
// that link i must carry away from n.
double MFCONS(const LinkFlows& links, std::int32_t n, std::int32_t i);

// MFCONS less node n's linearised mass gain over the step DT: VOL(n) (DRDH
// (HNEW - HOLD) + DRDP (PNEW - POLD)) / DT.
double MFCONT(const LinkFlows& links, std::int32_t n, std::int32_t i, Slice1<double> DRDH, Slice1<double> DRDP,
              Slice1<double> HNEW, Slice1<double> HOLD, Slice1<double> PNEW, Slice1<double> POLD,
              Slice1<double> VOL, double DT);

// The submodel that holds fluid node n (1 the main model).
std::int32_t SMODND(std::int32_t n);

// New flows of the active links from the link coefficients of this pass, the
// trial pressure and enthalpy (not yet relaxed) and DAMPM; RELXMC := the
// largest relative change, NRLXMC := its link. Reads DAMPM, MINDP, MINFLO
// and DTIMEU.
void FMCALC(const FluidNetwork& net, const FluidIterationWork& work);

}  // namespace tna
