// Storing a TMD request: the scalars and texts as given, fresh copies of the
// node flags and the user entity names, and the node selection of the
// request's submodel range and node selection text.
#include "output/tmd_request.h"

#include <algorithm>
#include <limits>

#include "store/node_references.h"

namespace tna {

// Fills the one shared request, tmv, that the TMD writer routines read in place of arguments.
// tmvvariablesupdate copies the scalars and texts, rebuilds the flag, name and node arrays at the
// sizes of this call, and last runs the node selection, which reads fields stored just before.
// user_attribute_name reads the name table back by entity and kind, and answers blank outside the
// table's extents, so callers need no bounds check.
Text<32> TmvThermalModelVariables_t::user_attribute_name(std::int64_t p, std::int64_t kind) const {
  if (p < 1 || kind < 1 || p > userattributenames.extent1() || kind > userattributenames.extent2()) return {};
  return userattributenames(p, kind);
}

// Replaces the previous request, so it has to run before each create or append that should see new
// values. The arrays are copied because a caller such as ParTmdBase passes flag arrays that end
// with its own call.
void tmvvariablesupdate(std::int32_t NSMD, Slice1<std::int32_t> CONDFLAGS, std::string_view description,
                        std::int32_t slot, std::string_view caller, std::string_view jobdate,
                        std::string_view jobname, std::string_view jobtime, std::int32_t NumCharUserConstants,
                        std::int32_t NumMassFlowLinks, std::int32_t NumFluidicConds, std::int32_t NumLinearConds,
                        std::int32_t NumRadiativeConds, std::int32_t NumVfacConds,
                        std::int32_t NumIntegerUserConstants, std::int32_t NumSubmodels, std::int32_t NumFluidNodes,
                        std::int32_t NumThermalNodes, Slice1<std::int32_t> NODEFLAGS,
                        std::int32_t NumRealUserConstants, Slice1<Text<18>> SPRNOD, std::int32_t D1, std::int32_t D2,
                        double TIMEN, std::int32_t NCHAR, std::int32_t NINT, std::int32_t NREAL,
                        std::int32_t WANTCONDUCTORS, std::int32_t WANTCONSTANTS, std::int32_t WANTNODES,
                        std::string_view NODESEL) {
  TmvThermalModelVariables_t& r = tmv;
  r.fileindex = slot;
  r.description = description;
  r.mainroutine = caller;
  r.submodelreference = NSMD;
  r.nodegroupspec = NODESEL;
  r.thejobname = jobname;
  r.thejobdate = jobdate;
  r.thejobtime = jobtime;
  r.currenttime = TIMEN;
  r.numberofthermalnodes = NumThermalNodes;
  r.numberoffluidnodes = NumFluidNodes;
  r.numberofsubmodels = NumSubmodels;
  r.numberofgls = NumLinearConds;
  r.numberofgrs = NumRadiativeConds;
  r.numberofgfs = NumFluidicConds;
  r.numberofgvs = NumVfacConds;
  r.numberofm_gps = NumMassFlowLinks;
  r.numberofrealuserconstants = NumRealUserConstants;
  r.numberofintegeruserconstants = NumIntegerUserConstants;
  r.numberofstringuserconstants = NumCharUserConstants;
  r.numuserrealattributes = NREAL;
  r.numuserintegerattributes = NINT;
  r.numuserstringattributes = NCHAR;
  r.wantnodesflag = WANTNODES;
  r.wantconductorsflag = WANTCONDUCTORS;
  r.wantconstantsflag = WANTCONSTANTS;
  // CONDFLAGS must hold at least six flags, in the order GL, GR, GF, GV, M, GP.
  for (std::int64_t k = 1; k <= 6; ++k) r.conductortypeflags(k) = CONDFLAGS(k);

  // The cast makes the whole sum 64-bit. With 2 character, 1 integer and 3 real entities, 47 flags
  // are copied, and NODEFLAGS must hold that many.
  const std::int64_t nflags = 41 + static_cast<std::int64_t>(NCHAR) + NINT + NREAL;
  r.nodeattributeflags.deallocate();
  r.nodeattributeflags.allocate(nflags);
  for (std::int64_t i = 1; i <= nflags; ++i) r.nodeattributeflags(i) = NODEFLAGS(i);

  r.userattributenames.deallocate();
  r.userattributenames.allocate(D1, D2);
  for (std::int64_t k = 1; k <= r.userattributenames.extent2(); ++k) {
    for (std::int64_t i = 1; i <= r.userattributenames.extent1(); ++i) {
      // The names lie column by column, D1 to a kind: with D1 = 50, entity 3 of kind 2 is element
      // 53. An element past the end of SPRNOD gives a blank name.
      const std::int64_t element = (k - 1) * D1 + i;
      r.userattributenames(i, k) = element <= SPRNOD.size() ? SPRNOD(element).view() : std::string_view("");
    }
  }

  // A negative count adds nothing, and the sum is 64-bit so that two large counts cannot overflow.
  const std::int64_t nodes = static_cast<std::int64_t>(NumThermalNodes > 0 ? NumThermalNodes : 0) +
                             (NumFluidNodes > 0 ? NumFluidNodes : 0);
  r.selectednodes.deallocate();
  r.selectednodes.allocate(nodes);
  // A request for conductors alone also needs the node selection.
  if (WANTNODES != 0 || WANTCONDUCTORS != 0) {
    std::int32_t status = 0;
    constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
    // LSCHND takes a 32-bit capacity, so a larger node total is capped before the cast.
    const auto capacity = static_cast<std::int32_t>(std::min(nodes, kMost));
    LSCHND(r.submodelreference, capacity, "BOTH", 1, r.mainroutine.view(), r.submodelreference,
           r.nodegroupspec.view(), status, r.selectednodes.all(), r.numselectednodes);
  }
}

}  // namespace tna
