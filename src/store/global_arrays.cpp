// Allocation of the global model arrays in table order, each from its extent
// in the model sizes, and the clearing of the user-defined entity values.
#include "store/global_arrays.h"

#include <cstdio>
#include <limits>
#include <new>
#include <stdexcept>
#include <string_view>

#include "platform/process.h"
#include "platform/units.h"
#include "store/model_sizes.h"

namespace tna {
namespace {

// Common end of the failed checks below: writes one line, such as " *** Allocation error: memory
// exhausted for array gar_pcsfluid", and ends the process. Since it never returns, the callers
// need no error result, and code after a failed check is not reached.
[[noreturn]] void allocation_error(std::string_view what, std::string_view array) {
  std::string line = " *** Allocation error: ";
  line += what;
  line += " ";
  line += array;
  unit_write_line(kStdoutUnit, line);
  end_process(1);
}

// Only checks, in spite of its name: nothing is reserved here. It must run before allocate,
// because it turns an impossible size or a second allocation into a message that names the array.
// T appears in none of the parameters, so callers have to spell it out.
template <class T>
void check_and_reserve(bool allocated, std::string_view name, std::int64_t extent) {
  // A negative extent must become 0 before the cast to an unsigned type below, which would turn it
  // into a huge number and report a false size error.
  if (extent < 0) extent = 0;
  // The limit is divided instead of the extent being multiplied, so the test itself cannot
  // overflow. For 8-byte elements the largest extent that passes is 1152921504606846975. The
  // second half matters where size_t is narrower than 64 bits.
  if (extent > std::numeric_limits<std::int64_t>::max() / static_cast<std::int64_t>(sizeof(T)) ||
      static_cast<std::uint64_t>(extent) > std::numeric_limits<std::size_t>::max() / sizeof(T)) {
    allocation_error("size does not fit a 64-bit size for array", name);
  }
  // An allocated array is never resized or replaced. To allocate the model a second time,
  // gar_deallocate_all has to run first.
  if (allocated) allocation_error("array already allocated:", name);
}

// Allocates one array or ends the process, so on return the array can be used without a check of
// its own. The name is passed as text because it is needed only for the message.
template <class T>
void allocate1(Array1<T>& a, std::string_view name, std::int64_t extent) {
  check_and_reserve<T>(a.allocated(), name, extent);
  try {
    // The check took the extent by value, so its own correction of a negative number does not
    // reach this copy and has to be repeated.
    a.allocate(extent < 0 ? 0 : extent);
  } catch (const std::bad_alloc&) {
    allocation_error("memory exhausted for array", name);
  } catch (const std::length_error&) {
    // Standard containers throw length_error for a size above their maximum and bad_alloc when the
    // memory cannot be had. Both end in the same message; an exception of another type passes
    // through to the caller.
    allocation_error("memory exhausted for array", name);
  }
}

// Two-dimensional counterpart of allocate1. It has one check more, because the element count is a
// product that could overflow before check_and_reserve sees it.
template <class T>
void allocate2(Array2<T>& a, std::string_view name, std::int64_t n1, std::int64_t n2) {
  // Both extents are corrected before they are multiplied: -2 times -3 would otherwise look like a
  // valid count of 6.
  if (n1 < 0) n1 = 0;
  if (n2 < 0) n2 = 0;
  // Tests the product by division, so n1 * n2 below cannot overflow. The test for 0 comes first
  // because it protects the division, and a zero extent gives a product of 0 anyway. For 18 rows
  // and 5 columns the count handed on is 90.
  if (n2 != 0 && n1 > std::numeric_limits<std::int64_t>::max() / n2) {
    allocation_error("size does not fit a 64-bit size for array", name);
  }
  // The product is known to fit 64 bits at this point; what remains to be checked is its size in
  // bytes.
  check_and_reserve<T>(a.allocated(), name, n1 * n2);
  try {
    a.allocate(n1, n2);
  } catch (const std::bad_alloc&) {
    allocation_error("memory exhausted for array", name);
  } catch (const std::length_error&) {
    allocation_error("memory exhausted for array", name);
  }
}

// Turns negative sizes into 0 on a copy, so the caller's record stays as it was. It has to happen
// before gar_allocate derives extents from the sizes: two negative factors would give a positive
// product, and a negative submodel count would spoil the directory's column count. A size added to
// GarSizes needs its own line here.
GarSizes clamp(GarSizes a) {
  if (a.LenArrayInfoList < 0) a.LenArrayInfoList = 0;
  if (a.LenDynamicCore < 0) a.LenDynamicCore = 0;
  if (a.ModelDirectoryRows < 0) a.ModelDirectoryRows = 0;
  if (a.LenPcsFluid < 0) a.LenPcsFluid = 0;
  if (a.LenPcsThermal < 0) a.LenPcsThermal = 0;
  if (a.LenPcsThermalOld < 0) a.LenPcsThermalOld = 0;
  if (a.NumAllArrays < 0) a.NumAllArrays = 0;
  if (a.NumAllControlConstants < 0) a.NumAllControlConstants = 0;
  if (a.NumAllUserConstants < 0) a.NumAllUserConstants = 0;
  if (a.NumCharArrayElements < 0) a.NumCharArrayElements = 0;
  if (a.NumCharUserConstants < 0) a.NumCharUserConstants = 0;
  if (a.NumCharUserElements < 0) a.NumCharUserElements = 0;
  if (a.NumFluidicConds < 0) a.NumFluidicConds = 0;
  if (a.NumFluidNodes < 0) a.NumFluidNodes = 0;
  if (a.NumIntegerArrayElements < 0) a.NumIntegerArrayElements = 0;
  if (a.NumIntegerUserConstants < 0) a.NumIntegerUserConstants = 0;
  if (a.NumLinearConds < 0) a.NumLinearConds = 0;
  if (a.NumMassFlowLinks < 0) a.NumMassFlowLinks = 0;
  if (a.NumNodeAliases < 0) a.NumNodeAliases = 0;
  if (a.NumRadiativeConds < 0) a.NumRadiativeConds = 0;
  if (a.NumRealArrayElements < 0) a.NumRealArrayElements = 0;
  if (a.NumRealUserConstants < 0) a.NumRealUserConstants = 0;
  // With the count at 0 or more, the directory extent NumSubmodels + 1 is at least 1.
  if (a.NumSubmodels < 0) a.NumSubmodels = 0;
  if (a.NumThermalNodes < 0) a.NumThermalNodes = 0;
  if (a.NumUserCharEntities < 0) a.NumUserCharEntities = 0;
  if (a.NumUserIntEntities < 0) a.NumUserIntEntities = 0;
  if (a.NumUserRealEntities < 0) a.NumUserRealEntities = 0;
  if (a.NumVfacConds < 0) a.NumVfacConds = 0;
  return a;
}

}  // namespace

// Positional form of the allocation, which packs its arguments into a GarSizes and passes it on.
// All parameters have the same type, so the compiler does not notice two that are exchanged; a
// caller must keep exactly this order. ModelDirectoryRows stands between the Len sizes.
void gar_allocate(std::int64_t LenArrayInfoList, std::int64_t LenDynamicCore, std::int64_t ModelDirectoryRows, std::int64_t LenPcsFluid, std::int64_t LenPcsThermal, std::int64_t LenPcsThermalOld, std::int64_t NumAllArrays, std::int64_t NumAllControlConstants, std::int64_t NumAllUserConstants, std::int64_t NumCharArrayElements, std::int64_t NumCharUserConstants, std::int64_t NumCharUserElements, std::int64_t NumFluidicConds, std::int64_t NumFluidNodes, std::int64_t NumIntegerArrayElements, std::int64_t NumIntegerUserConstants, std::int64_t NumLinearConds, std::int64_t NumMassFlowLinks, std::int64_t NumNodeAliases, std::int64_t NumRadiativeConds, std::int64_t NumRealArrayElements, std::int64_t NumRealUserConstants, std::int64_t NumSubmodels, std::int64_t NumThermalNodes, std::int64_t NumUserCharEntities, std::int64_t NumUserIntEntities, std::int64_t NumUserRealEntities, std::int64_t NumVfacConds) {
  GarSizes s;
  s.LenArrayInfoList = LenArrayInfoList;
  s.LenDynamicCore = LenDynamicCore;
  s.ModelDirectoryRows = ModelDirectoryRows;
  s.LenPcsFluid = LenPcsFluid;
  s.LenPcsThermal = LenPcsThermal;
  s.LenPcsThermalOld = LenPcsThermalOld;
  s.NumAllArrays = NumAllArrays;
  s.NumAllControlConstants = NumAllControlConstants;
  s.NumAllUserConstants = NumAllUserConstants;
  s.NumCharArrayElements = NumCharArrayElements;
  s.NumCharUserConstants = NumCharUserConstants;
  s.NumCharUserElements = NumCharUserElements;
  s.NumFluidicConds = NumFluidicConds;
  s.NumFluidNodes = NumFluidNodes;
  s.NumIntegerArrayElements = NumIntegerArrayElements;
  s.NumIntegerUserConstants = NumIntegerUserConstants;
  s.NumLinearConds = NumLinearConds;
  s.NumMassFlowLinks = NumMassFlowLinks;
  s.NumNodeAliases = NumNodeAliases;
  s.NumRadiativeConds = NumRadiativeConds;
  s.NumRealArrayElements = NumRealArrayElements;
  s.NumRealUserConstants = NumRealUserConstants;
  s.NumSubmodels = NumSubmodels;
  s.NumThermalNodes = NumThermalNodes;
  s.NumUserCharEntities = NumUserCharEntities;
  s.NumUserIntEntities = NumUserIntEntities;
  s.NumUserRealEntities = NumUserRealEntities;
  s.NumVfacConds = NumVfacConds;
  // The sizes go on as given; negative ones are corrected in the overload that takes the record.
  gar_allocate(s);
}

// Allocates the arrays one after another. The first failure ends the process, so a caller never
// gets control back with only part of them allocated. The contents are not set here explicitly;
// SPRZER does that for the user entity values. Every array added here also belongs in
// gar_deallocate_all, or the next allocation would stop on it as already allocated.
void gar_allocate(const GarSizes& sizes) {
  const GarSizes a = clamp(sizes);
  allocate1(gar_arrayinfolist, "gar_arrayinfolist", a.LenArrayInfoList);
  // Names and info pointers share one extent, an element for each array of the model, while the
  // values lie in three arrays by type, each with its own element count.
  allocate1(gar_arraynames, "gar_arraynames", a.NumAllArrays);
  allocate1(gar_arrayinfopointers, "gar_arrayinfopointers", a.NumAllArrays);
  allocate1(gar_arrayvalueschar, "gar_arrayvalueschar", a.NumCharArrayElements);
  allocate1(gar_arrayvaluesint, "gar_arrayvaluesint", a.NumIntegerArrayElements);
  allocate1(gar_arrayvaluesreal, "gar_arrayvaluesreal", a.NumRealArrayElements);
  // Node pairs are stored flat, two elements to a conductor: 40 conductors need 80 elements. The
  // same holds for the other pair arrays, including that of the mass flow links.
  allocate1(gar_fluidiccondnodepairs, "gar_fluidiccondnodepairs", 2 * a.NumFluidicConds);
  allocate1(gar_linearcondnodepairs, "gar_linearcondnodepairs", 2 * a.NumLinearConds);
  allocate1(gar_radiativecondnodepairs, "gar_radiativecondnodepairs", 2 * a.NumRadiativeConds);
  allocate1(gar_vfaccondnodepairs, "gar_vfaccondnodepairs", 2 * a.NumVfacConds);
  allocate1(gar_controlconstnames, "gar_controlconstnames", a.NumAllControlConstants);
  // The integer and the real core are separate arrays of the same length. A LenDynamicCore of 1000
  // gives 1000 integers and also 1000 reals, and CoreLoan keeps a next-free mark for each.
  allocate1(gar_dynamiccoreint, "gar_dynamiccoreint", a.LenDynamicCore);
  allocate1(gar_dynamiccorereal, "gar_dynamiccorereal", a.LenDynamicCore);
  // Conductor arrays of one type run in parallel: the same index reaches the values and the number
  // of elements is the count of that type, with only the pair array twice as long.
  allocate1(gar_fluidiccondacts, "gar_fluidiccondacts", a.NumFluidicConds);
  allocate1(gar_fluidicconds, "gar_fluidicconds", a.NumFluidicConds);
  // The fluid node arrays that follow have one element per fluid node, so one node index serves
  // all of them. The three user entity arrays are the exception.
  allocate1(gar_fluidnodecompliances, "gar_fluidnodecompliances", a.NumFluidNodes);
  allocate1(gar_fluidnodecoordsx, "gar_fluidnodecoordsx", a.NumFluidNodes);
  allocate1(gar_fluidnodecoordsy, "gar_fluidnodecoordsy", a.NumFluidNodes);
  allocate1(gar_fluidnodecoordsz, "gar_fluidnodecoordsz", a.NumFluidNodes);
  allocate1(gar_fluidnodeflowareas, "gar_fluidnodeflowareas", a.NumFluidNodes);
  allocate1(gar_fluidnodeflowregimes, "gar_fluidnodeflowregimes", a.NumFluidNodes);
  allocate1(gar_fluidnodeheatsources, "gar_fluidnodeheatsources", a.NumFluidNodes);
  allocate1(gar_fluidnodeheattransferareas, "gar_fluidnodeheattransferareas", a.NumFluidNodes);
  allocate1(gar_fluidnodehydraulicdiameters, "gar_fluidnodehydraulicdiameters", a.NumFluidNodes);
  allocate1(gar_fluidnodelabels, "gar_fluidnodelabels", a.NumFluidNodes);
  allocate1(gar_fluidnodelengths, "gar_fluidnodelengths", a.NumFluidNodes);
  allocate1(gar_fluidnodemassflowsources, "gar_fluidnodemassflowsources", a.NumFluidNodes);
  allocate1(gar_fluidnodemasssourcespecenthalpies, "gar_fluidnodemasssourcespecenthalpies", a.NumFluidNodes);
  allocate1(gar_fluidnodemasssourcespechumidities, "gar_fluidnodemasssourcespechumidities", a.NumFluidNodes);
  allocate1(gar_fluidnodemasssourcetemps, "gar_fluidnodemasssourcetemps", a.NumFluidNodes);
  allocate1(gar_fluidnodemodelnums, "gar_fluidnodemodelnums", a.NumFluidNodes);
  allocate1(gar_fluidnodenums, "gar_fluidnodenums", a.NumFluidNodes);
  allocate1(gar_fluidnodepressures, "gar_fluidnodepressures", a.NumFluidNodes);
  allocate1(gar_fluidnoderelhumidities, "gar_fluidnoderelhumidities", a.NumFluidNodes);
  allocate1(gar_fluidnodespecenthalpies, "gar_fluidnodespecenthalpies", a.NumFluidNodes);
  allocate1(gar_fluidnodespechumidities, "gar_fluidnodespechumidities", a.NumFluidNodes);
  allocate1(gar_fluidnodestatedescriptors, "gar_fluidnodestatedescriptors", a.NumFluidNodes);
  allocate1(gar_fluidnodestatuses, "gar_fluidnodestatuses", a.NumFluidNodes);
  allocate1(gar_fluidnodetemps, "gar_fluidnodetemps", a.NumFluidNodes);
  allocate1(gar_fluidnodefluidtypes, "gar_fluidnodefluidtypes", a.NumFluidNodes);
  // User entity values lie in one flat array per type, with room for each entity of that type at
  // each node: 3 character entities and 200 fluid nodes give 600 elements. If the model declares
  // none of a type, the extent is 0.
  allocate1(gar_fluidnodeuserentityvalschar, "gar_fluidnodeuserentityvalschar", a.NumUserCharEntities * a.NumFluidNodes);
  allocate1(gar_fluidnodeuserentityvalsint, "gar_fluidnodeuserentityvalsint", a.NumUserIntEntities * a.NumFluidNodes);
  allocate1(gar_fluidnodeuserentityvalsreal, "gar_fluidnodeuserentityvalsreal", a.NumUserRealEntities * a.NumFluidNodes);
  allocate1(gar_fluidnodevapourqualities, "gar_fluidnodevapourqualities", a.NumFluidNodes);
  allocate1(gar_fluidnodewatervapoursinkrates, "gar_fluidnodewatervapoursinkrates", a.NumFluidNodes);
  allocate1(gar_fluidnodevolumes, "gar_fluidnodevolumes", a.NumFluidNodes);
  allocate1(gar_fluidnodevolumechangerates, "gar_fluidnodevolumechangerates", a.NumFluidNodes);
  allocate1(gar_fluidnodevolumecontrolflags, "gar_fluidnodevolumecontrolflags", a.NumFluidNodes);
  allocate1(gar_fluidnodewallroughnesses, "gar_fluidnodewallroughnesses", a.NumFluidNodes);
  allocate1(gar_linearcondacts, "gar_linearcondacts", a.NumLinearConds);
  allocate1(gar_linearconds, "gar_linearconds", a.NumLinearConds);
  // Two values per link, but as a 2 by NumMassFlowLinks array with the link as second index. The
  // link's node pairs below hold two per link as well, yet in a flat array, so the two are indexed
  // differently.
  allocate2(gar_massflowlinkphasesepflags, "gar_massflowlinkphasesepflags", 2, a.NumMassFlowLinks);
  allocate1(gar_massflowlinkenthalpies, "gar_massflowlinkenthalpies", a.NumMassFlowLinks);
  allocate1(gar_massflowlinkevapheatfluxes, "gar_massflowlinkevapheatfluxes", a.NumMassFlowLinks);
  allocate1(gar_massflowlinkfittinglosses, "gar_massflowlinkfittinglosses", a.NumMassFlowLinks);
  allocate1(gar_massflowlinkflowrates, "gar_massflowlinkflowrates", a.NumMassFlowLinks);
  allocate1(gar_massflowlinkconds, "gar_massflowlinkconds", a.NumMassFlowLinks);
  allocate1(gar_massflowlinkcondnodepairs, "gar_massflowlinkcondnodepairs", 2 * a.NumMassFlowLinks);
  allocate1(gar_massflowlinkstatuses, "gar_massflowlinkstatuses", a.NumMassFlowLinks);
  allocate1(gar_massflowlinkpressuresources, "gar_massflowlinkpressuresources", a.NumMassFlowLinks);
  allocate1(gar_massflowlinkpsourcederivs, "gar_massflowlinkpsourcederivs", a.NumMassFlowLinks);
  allocate1(gar_massflowlinktypes, "gar_massflowlinktypes", a.NumMassFlowLinks);
  allocate1(gar_massflowlinkvapquals, "gar_massflowlinkvapquals", a.NumMassFlowLinks);
  allocate2(gar_massflowlinkphasesepvapquals, "gar_massflowlinkphasesepvapquals", 2, a.NumMassFlowLinks);
  // One column more than there are submodels: with 4 submodels and 18 rows the directory is 18 by
  // 5. Even a model without submodels has one column. Code that loops over submodels must not take
  // the column count as their number.
  allocate2(gar_modeldirectory, "gar_modeldirectory", a.ModelDirectoryRows, a.NumSubmodels + 1);
  allocate1(gar_modelnames, "gar_modelnames", a.NumSubmodels);
  allocate1(gar_modelstatuses, "gar_modelstatuses", a.NumSubmodels);
  allocate1(gar_nodealiasnames, "gar_nodealiasnames", a.NumNodeAliases);
  allocate1(gar_nodealiasnumbers, "gar_nodealiasnumbers", a.NumNodeAliases);
  // The lengths of the three pcs arrays are sizes of their own and do not follow from the node
  // counts. The pointer arrays do: one element per fluid node, six per thermal node in
  // gar_pcsptrsthermal, and one per thermal node in gar_pcsptrsthermalold.
  allocate1(gar_pcsfluid, "gar_pcsfluid", a.LenPcsFluid);
  allocate1(gar_pcsptrsfluid, "gar_pcsptrsfluid", a.NumFluidNodes);
  allocate2(gar_pcsptrsthermal, "gar_pcsptrsthermal", 6, a.NumThermalNodes);
  allocate1(gar_pcsptrsthermalold, "gar_pcsptrsthermalold", a.NumThermalNodes);
  allocate1(gar_pcsthermal, "gar_pcsthermal", a.LenPcsThermal);
  allocate1(gar_pcsthermalold, "gar_pcsthermalold", a.LenPcsThermalOld);
  allocate1(gar_radiativecondacts, "gar_radiativecondacts", a.NumRadiativeConds);
  allocate1(gar_radiativeconds, "gar_radiativeconds", a.NumRadiativeConds);
  allocate1(gar_submodelnames, "gar_submodelnames", a.NumSubmodels);
  // From here on the extent is the number of thermal nodes. Thermal and fluid nodes are indexed
  // separately, each from the start of its own arrays, so an index of one kind must not be used in
  // the arrays of the other.
  allocate1(gar_thermalnodecapacitances, "gar_thermalnodecapacitances", a.NumThermalNodes);
  allocate1(gar_thermalnodecoordsx, "gar_thermalnodecoordsx", a.NumThermalNodes);
  allocate1(gar_thermalnodecoordsy, "gar_thermalnodecoordsy", a.NumThermalNodes);
  allocate1(gar_thermalnodecoordsz, "gar_thermalnodecoordsz", a.NumThermalNodes);
  allocate1(gar_thermalnodeemissivities, "gar_thermalnodeemissivities", a.NumThermalNodes);
  allocate1(gar_thermalnodeincidentfluxesalbedo, "gar_thermalnodeincidentfluxesalbedo", a.NumThermalNodes);
  allocate1(gar_thermalnodeincidentfluxesplanet, "gar_thermalnodeincidentfluxesplanet", a.NumThermalNodes);
  allocate1(gar_thermalnodeincidentfluxessolar, "gar_thermalnodeincidentfluxessolar", a.NumThermalNodes);
  allocate1(gar_thermalnodelabels, "gar_thermalnodelabels", a.NumThermalNodes);
  allocate1(gar_thermalnodenums, "gar_thermalnodenums", a.NumThermalNodes);
  allocate1(gar_thermalnodeabsorptivities, "gar_thermalnodeabsorptivities", a.NumThermalNodes);
  allocate1(gar_thermalnodestatuses, "gar_thermalnodestatuses", a.NumThermalNodes);
  // Has the same extent as gar_thermalnodestatuses, so the statuses can be copied element by
  // element. Nothing is copied at this point.
  allocate1(gar_thermalnodestatusescopy, "gar_thermalnodestatusescopy", a.NumThermalNodes);
  allocate1(gar_thermalnodesurfaceareas, "gar_thermalnodesurfaceareas", a.NumThermalNodes);
  allocate1(gar_thermalnodetemps, "gar_thermalnodetemps", a.NumThermalNodes);
  allocate1(gar_thermalnodeheatsourcesalbedo, "gar_thermalnodeheatsourcesalbedo", a.NumThermalNodes);
  allocate1(gar_thermalnodeheatsourcesplanet, "gar_thermalnodeheatsourcesplanet", a.NumThermalNodes);
  allocate1(gar_thermalnodeheatsourcesinternal, "gar_thermalnodeheatsourcesinternal", a.NumThermalNodes);
  allocate1(gar_thermalnodeheatsourcesother, "gar_thermalnodeheatsourcesother", a.NumThermalNodes);
  allocate1(gar_thermalnodeheatsourcessolar, "gar_thermalnodeheatsourcessolar", a.NumThermalNodes);
  // Same layout rule as for the fluid nodes, with the thermal node count as the factor: 2 entities
  // and 500 nodes give 1000 elements.
  allocate1(gar_thermalnodeuserentityvalschar, "gar_thermalnodeuserentityvalschar", a.NumUserCharEntities * a.NumThermalNodes);
  allocate1(gar_thermalnodeuserentityvalsint, "gar_thermalnodeuserentityvalsint", a.NumUserIntEntities * a.NumThermalNodes);
  allocate1(gar_thermalnodeuserentityvalsreal, "gar_thermalnodeuserentityvalsreal", a.NumUserRealEntities * a.NumThermalNodes);
  // One name for each user constant of any type, while the values are split by type. Character
  // constants have two extents, one pointer per constant and a separate count of value elements,
  // and these two need not be equal.
  allocate1(gar_userconstnames, "gar_userconstnames", a.NumAllUserConstants);
  allocate1(gar_userconstpointerschar, "gar_userconstpointerschar", a.NumCharUserConstants);
  allocate1(gar_userconstvalueschar, "gar_userconstvalueschar", a.NumCharUserElements);
  allocate1(gar_userconstvaluesint, "gar_userconstvaluesint", a.NumIntegerUserConstants);
  allocate1(gar_userconstvaluesreal, "gar_userconstvaluesreal", a.NumRealUserConstants);
  allocate1(gar_vfaccondacts, "gar_vfaccondacts", a.NumVfacConds);
  allocate1(gar_vfacconds, "gar_vfacconds", a.NumVfacConds);
}

// Collects the sizes that gar_allocate needs from the model sizes and from SPRSIZ, so both must be
// filled in before the call. The result is a copy: a size changed afterwards has no effect on it.
// Negative values pass through unchanged, as gar_allocate corrects them.
GarSizes gar_sizes_from_model_sizes() {
  GarSizes s;
  s.LenArrayInfoList = gfl_getlenarrayinfolist();
  s.LenDynamicCore = gfl_getlendynamiccore();
  // The one size that is fixed here and not read from the model. Code that addresses a directory
  // row relies on it, so a smaller number would cut off rows.
  s.ModelDirectoryRows = 18;
  s.LenPcsFluid = gfl_getlenpcsfluid();
  s.LenPcsThermal = gfl_getlenpcsthermal();
  s.LenPcsThermalOld = gfl_getlenpcsthermalold();
  s.NumAllArrays = gfl_getnumallarrays();
  s.NumAllControlConstants = gfl_getnumallcontrolconstants();
  s.NumAllUserConstants = gfl_getnumalluserconstants();
  s.NumCharArrayElements = gfl_getnumchararrayelements();
  s.NumCharUserConstants = gfl_getnumcharuserconstants();
  s.NumCharUserElements = gfl_getnumcharuserelements();
  s.NumFluidicConds = gfl_getnumfluidicconds();
  s.NumFluidNodes = gfl_getnumfluidnodes();
  s.NumIntegerArrayElements = gfl_getnumintegerarrayelements();
  s.NumIntegerUserConstants = gfl_getnumintegeruserconstants();
  s.NumLinearConds = gfl_getnumlinearconds();
  s.NumMassFlowLinks = gfl_getnummassflowlinks();
  s.NumNodeAliases = gfl_getnumnodealiases();
  s.NumRadiativeConds = gfl_getnumradiativeconds();
  s.NumRealArrayElements = gfl_getnumrealarrayelements();
  s.NumRealUserConstants = gfl_getnumrealuserconstants();
  s.NumSubmodels = gfl_getnumsubmodels();
  s.NumThermalNodes = gfl_getnumthermalnodes();
  // The counts of user entities come from SPRSIZ, where SPRNAM also finds its limits, and not from
  // a gfl_ getter.
  s.NumUserCharEntities = SPRSIZ.NumUserCharEntities;
  s.NumUserIntEntities = SPRSIZ.NumUserIntEntities;
  s.NumUserRealEntities = SPRSIZ.NumUserRealEntities;
  s.NumVfacConds = gfl_getnumvfacconds();
  return s;
}

// Gives back the node pairs of the linear, radiative and fluidic conductors ahead of the other
// arrays. The pairs of the vfac conductors and of the mass flow links stay allocated. No code may
// read the three arrays after this call.
void gar_free_nodepairs() {
  gar_linearcondnodepairs.deallocate();
  gar_radiativecondnodepairs.deallocate();
  gar_fluidiccondnodepairs.deallocate();
}

// Sets the user entity values of both kinds of node to a known start: 0.0, 0 or blank text. It has
// to run after gar_allocate, since it works on whatever sizes the arrays have at that moment, and
// it wipes values that were already loaded. An array without elements is skipped, which is the
// normal case when the model declares no entity of that type.
void SPRZER() {
  if (gar_thermalnodeuserentityvalsreal.size() > 0) gar_thermalnodeuserentityvalsreal.fill(0.0);
  if (gar_fluidnodeuserentityvalsreal.size() > 0) gar_fluidnodeuserentityvalsreal.fill(0.0);
  if (gar_thermalnodeuserentityvalsint.size() > 0) gar_thermalnodeuserentityvalsint.fill(0);
  if (gar_fluidnodeuserentityvalsint.size() > 0) gar_fluidnodeuserentityvalsint.fill(0);
  // A default-constructed Text<24> is all blanks, the character counterpart of zero.
  if (gar_thermalnodeuserentityvalschar.size() > 0) gar_thermalnodeuserentityvalschar.fill(Text<24>());
  if (gar_fluidnodeuserentityvalschar.size() > 0) gar_fluidnodeuserentityvalschar.fill(Text<24>());
}

// Gives back what gar_allocate took, array for array in the same order, which makes the two lists
// easy to compare. After it gar_allocate can run again, for instance with other sizes. Pointers
// and slices into these arrays must no longer be used.
void gar_deallocate_all() {
  gar_arrayinfolist.deallocate();
  gar_arraynames.deallocate();
  gar_arrayinfopointers.deallocate();
  gar_arrayvalueschar.deallocate();
  gar_arrayvaluesint.deallocate();
  gar_arrayvaluesreal.deallocate();
  // These three pair arrays may already have been given back by gar_free_nodepairs, so deallocate
  // is then called on them a second time.
  gar_fluidiccondnodepairs.deallocate();
  gar_linearcondnodepairs.deallocate();
  gar_radiativecondnodepairs.deallocate();
  gar_vfaccondnodepairs.deallocate();
  gar_controlconstnames.deallocate();
  // No CoreLoan should be alive here, because its slices refer to these two arrays. The next-free
  // marks in FLAGS are left as they are; only the storage goes.
  gar_dynamiccoreint.deallocate();
  gar_dynamiccorereal.deallocate();
  gar_fluidiccondacts.deallocate();
  gar_fluidicconds.deallocate();
  gar_fluidnodecompliances.deallocate();
  gar_fluidnodecoordsx.deallocate();
  gar_fluidnodecoordsy.deallocate();
  gar_fluidnodecoordsz.deallocate();
  gar_fluidnodeflowareas.deallocate();
  gar_fluidnodeflowregimes.deallocate();
  gar_fluidnodeheatsources.deallocate();
  gar_fluidnodeheattransferareas.deallocate();
  gar_fluidnodehydraulicdiameters.deallocate();
  gar_fluidnodelabels.deallocate();
  gar_fluidnodelengths.deallocate();
  gar_fluidnodemassflowsources.deallocate();
  gar_fluidnodemasssourcespecenthalpies.deallocate();
  gar_fluidnodemasssourcespechumidities.deallocate();
  gar_fluidnodemasssourcetemps.deallocate();
  gar_fluidnodemodelnums.deallocate();
  gar_fluidnodenums.deallocate();
  gar_fluidnodepressures.deallocate();
  gar_fluidnoderelhumidities.deallocate();
  gar_fluidnodespecenthalpies.deallocate();
  gar_fluidnodespechumidities.deallocate();
  gar_fluidnodestatedescriptors.deallocate();
  gar_fluidnodestatuses.deallocate();
  gar_fluidnodetemps.deallocate();
  gar_fluidnodefluidtypes.deallocate();
  gar_fluidnodeuserentityvalschar.deallocate();
  gar_fluidnodeuserentityvalsint.deallocate();
  gar_fluidnodeuserentityvalsreal.deallocate();
  gar_fluidnodevapourqualities.deallocate();
  gar_fluidnodewatervapoursinkrates.deallocate();
  gar_fluidnodevolumes.deallocate();
  gar_fluidnodevolumechangerates.deallocate();
  gar_fluidnodevolumecontrolflags.deallocate();
  gar_fluidnodewallroughnesses.deallocate();
  gar_linearcondacts.deallocate();
  gar_linearconds.deallocate();
  gar_massflowlinkphasesepflags.deallocate();
  gar_massflowlinkenthalpies.deallocate();
  gar_massflowlinkevapheatfluxes.deallocate();
  gar_massflowlinkfittinglosses.deallocate();
  gar_massflowlinkflowrates.deallocate();
  gar_massflowlinkconds.deallocate();
  gar_massflowlinkcondnodepairs.deallocate();
  gar_massflowlinkstatuses.deallocate();
  gar_massflowlinkpressuresources.deallocate();
  gar_massflowlinkpsourcederivs.deallocate();
  gar_massflowlinktypes.deallocate();
  gar_massflowlinkvapquals.deallocate();
  gar_massflowlinkphasesepvapquals.deallocate();
  gar_modeldirectory.deallocate();
  gar_modelnames.deallocate();
  gar_modelstatuses.deallocate();
  gar_nodealiasnames.deallocate();
  gar_nodealiasnumbers.deallocate();
  gar_pcsfluid.deallocate();
  gar_pcsptrsfluid.deallocate();
  gar_pcsptrsthermal.deallocate();
  gar_pcsptrsthermalold.deallocate();
  gar_pcsthermal.deallocate();
  gar_pcsthermalold.deallocate();
  gar_radiativecondacts.deallocate();
  gar_radiativeconds.deallocate();
  gar_submodelnames.deallocate();
  gar_thermalnodecapacitances.deallocate();
  gar_thermalnodecoordsx.deallocate();
  gar_thermalnodecoordsy.deallocate();
  gar_thermalnodecoordsz.deallocate();
  gar_thermalnodeemissivities.deallocate();
  gar_thermalnodeincidentfluxesalbedo.deallocate();
  gar_thermalnodeincidentfluxesplanet.deallocate();
  gar_thermalnodeincidentfluxessolar.deallocate();
  gar_thermalnodelabels.deallocate();
  gar_thermalnodenums.deallocate();
  gar_thermalnodeabsorptivities.deallocate();
  gar_thermalnodestatuses.deallocate();
  gar_thermalnodestatusescopy.deallocate();
  gar_thermalnodesurfaceareas.deallocate();
  gar_thermalnodetemps.deallocate();
  gar_thermalnodeheatsourcesalbedo.deallocate();
  gar_thermalnodeheatsourcesplanet.deallocate();
  gar_thermalnodeheatsourcesinternal.deallocate();
  gar_thermalnodeheatsourcesother.deallocate();
  gar_thermalnodeheatsourcessolar.deallocate();
  gar_thermalnodeuserentityvalschar.deallocate();
  gar_thermalnodeuserentityvalsint.deallocate();
  gar_thermalnodeuserentityvalsreal.deallocate();
  gar_userconstnames.deallocate();
  gar_userconstpointerschar.deallocate();
  gar_userconstvalueschar.deallocate();
  gar_userconstvaluesint.deallocate();
  gar_userconstvaluesreal.deallocate();
  gar_vfaccondacts.deallocate();
  gar_vfacconds.deallocate();
}

}  // namespace tna
