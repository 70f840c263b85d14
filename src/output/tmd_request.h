// The TMD request: what the next TMD file creation or record append writes
// (file slot, selected nodes, node columns, conductor kinds, model counts,
// job texts, time). The output drivers store it with tmvvariablesupdate; the
// writer routines read it instead of taking arguments. One request at a time.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

// Conductor kinds in the order of the request's type flags.
inline constexpr std::int32_t kTmdGL = 1;
inline constexpr std::int32_t kTmdGR = 2;
inline constexpr std::int32_t kTmdGF = 3;
inline constexpr std::int32_t kTmdGV = 4;
inline constexpr std::int32_t kTmdM = 5;
inline constexpr std::int32_t kTmdGP = 6;

struct TmvThermalModelVariables_t {
  std::int32_t fileindex = 0;
  Text<100> description;
  Text<6> mainroutine;
  std::int32_t submodelreference = 0;
  Text<255> nodegroupspec;
  Text<24> thejobname;
  Text<17> thejobdate;
  Text<8> thejobtime;
  double currenttime = 0.0;
  std::int32_t numberofthermalnodes = 0;
  std::int32_t numberoffluidnodes = 0;
  std::int32_t numberofsubmodels = 0;
  std::int32_t numberofgls = 0, numberofgrs = 0, numberofgfs = 0, numberofgvs = 0;
  std::int32_t numberofm_gps = 0;
  std::int32_t numberofrealuserconstants = 0, numberofintegeruserconstants = 0, numberofstringuserconstants = 0;
  std::int32_t numuserrealattributes = 0, numuserintegerattributes = 0, numuserstringattributes = 0;
  std::int32_t wantnodesflag = 0, wantconductorsflag = 0, wantconstantsflag = 0;
  Array1<std::int32_t> conductortypeflags{6};  // GL GR GF GV M GP
  // Codes 1 to 41, then the real, integer and character user entities.
  Array1<std::int32_t> nodeattributeflags;
  // SPRNOD names blank-padded to 32 characters: (index, kind 1 real, 2
  // integer, 3 character).
  Array2<Text<32>> userattributenames;
  // Internal indices of the selected nodes, ascending (thermal, then fluid);
  // zero beyond numselectednodes.
  Array1<std::int32_t> selectednodes;
  std::int32_t numselectednodes = 0;

  // The name of user entity p of a kind (1 real, 2 integer, 3 character);
  // blank for an entity the name table does not hold.
  Text<32> user_attribute_name(std::int64_t p, std::int64_t kind) const;
};

inline TmvThermalModelVariables_t tmv;

// Stores one TMD request and, when nodes or conductors are wanted, selects
// its nodes (all kinds, status X included) from the submodel range NSMD and
// the node selection NODESEL; a bad reference is reported by the selection
// and leaves it empty. Texts are cut or blank-padded to their fields. SPRNOD
// is the D1 x D2 name table of the user entities (SPRSIZ words 1 and 2);
// NCHAR, NINT, NREAL are SPRSIZ words 3 to 5, and NODEFLAGS holds 41 + NREAL
// + NINT + NCHAR flags.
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
                        std::string_view NODESEL);

}  // namespace tna
