// The global model arrays: the whole model in 108 process-wide arrays,
// created once by gar_allocate from the model sizes and reached by name from
// every part of the run-time. All are indexed from 1; elements start at 0 or
// blanks.
#pragma once

#include <cstdint>

#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

using Logical = std::int32_t;  // 32-bit logical: 1 true, 0 false

// Shares the model's state across the program as inline variables, so each array is one object
// however many source files include the header. Start-up turns the model sizes into a GarSizes and
// hands it to gar_allocate; until that call the arrays have no elements to index. Once loading is
// over, gar_free_nodepairs gives back the node pairs that only loading needed. A second
// gar_allocate in the same process needs gar_deallocate_all first.
inline Array1<std::int32_t> gar_arrayinfolist;
inline Array1<Text<18>> gar_arraynames;
inline Array1<std::int32_t> gar_arrayinfopointers;
inline Array1<Text<133>> gar_arrayvalueschar;
inline Array1<std::int32_t> gar_arrayvaluesint;
inline Array1<double> gar_arrayvaluesreal;
// Three of the conductor node-pair arrays are freed by gar_free_nodepairs after loading, so code
// that runs later must not count on them still having elements.
inline Array1<std::int32_t> gar_fluidiccondnodepairs;
inline Array1<std::int32_t> gar_linearcondnodepairs;
inline Array1<std::int32_t> gar_radiativecondnodepairs;
inline Array1<std::int32_t> gar_vfaccondnodepairs;
inline Array1<Text<18>> gar_controlconstnames;
// The integer and real cores are separate arrays, and FLAGS keeps a next-free mark for each
// (NextFreeIntegerCore, NextFreeRealCore). Space taken in one does not move the mark of the other,
// although GarSizes gives a single LenDynamicCore.
inline Array1<std::int32_t> gar_dynamiccoreint;
inline Array1<double> gar_dynamiccorereal;
inline Array1<Text<1>> gar_fluidiccondacts;
inline Array1<double> gar_fluidicconds;
inline Array1<double> gar_fluidnodecompliances;
inline Array1<double> gar_fluidnodecoordsx;
inline Array1<double> gar_fluidnodecoordsy;
inline Array1<double> gar_fluidnodecoordsz;
inline Array1<double> gar_fluidnodeflowareas;
inline Array1<Text<4>> gar_fluidnodeflowregimes;
inline Array1<double> gar_fluidnodeheatsources;
inline Array1<double> gar_fluidnodeheattransferareas;
inline Array1<double> gar_fluidnodehydraulicdiameters;
inline Array1<Text<24>> gar_fluidnodelabels;
inline Array1<double> gar_fluidnodelengths;
inline Array1<double> gar_fluidnodemassflowsources;
inline Array1<double> gar_fluidnodemasssourcespecenthalpies;
inline Array1<double> gar_fluidnodemasssourcespechumidities;
inline Array1<double> gar_fluidnodemasssourcetemps;
inline Array1<std::int32_t> gar_fluidnodemodelnums;
inline Array1<std::int32_t> gar_fluidnodenums;
inline Array1<double> gar_fluidnodepressures;
inline Array1<double> gar_fluidnoderelhumidities;
inline Array1<double> gar_fluidnodespecenthalpies;
inline Array1<double> gar_fluidnodespechumidities;
inline Array1<Text<4>> gar_fluidnodestatedescriptors;
inline Array1<Text<1>> gar_fluidnodestatuses;
inline Array1<double> gar_fluidnodetemps;
inline Array1<Text<24>> gar_fluidnodefluidtypes;
// These three arrays and their three thermal counterparts are the six that SPRZER clears; a
// further value array of this kind must be added there too, or it keeps its old values.
inline Array1<Text<24>> gar_fluidnodeuserentityvalschar;
inline Array1<std::int32_t> gar_fluidnodeuserentityvalsint;
inline Array1<double> gar_fluidnodeuserentityvalsreal;
inline Array1<double> gar_fluidnodevapourqualities;
inline Array1<double> gar_fluidnodewatervapoursinkrates;
inline Array1<double> gar_fluidnodevolumes;
inline Array1<double> gar_fluidnodevolumechangerates;
inline Array1<Text<1>> gar_fluidnodevolumecontrolflags;
inline Array1<double> gar_fluidnodewallroughnesses;
inline Array1<Text<1>> gar_linearcondacts;
inline Array1<double> gar_linearconds;
// Takes two subscripts, unlike most of the link arrays around it. Elements are 32-bit integers
// holding 1 or 0, not bool, so the element size differs from a bool array.
inline Array2<Logical> gar_massflowlinkphasesepflags;
inline Array1<double> gar_massflowlinkenthalpies;
inline Array1<double> gar_massflowlinkevapheatfluxes;
inline Array1<double> gar_massflowlinkfittinglosses;
inline Array1<double> gar_massflowlinkflowrates;
inline Array1<double> gar_massflowlinkconds;
inline Array1<std::int32_t> gar_massflowlinkcondnodepairs;
inline Array1<Text<1>> gar_massflowlinkstatuses;
inline Array1<double> gar_massflowlinkpressuresources;
inline Array1<double> gar_massflowlinkpsourcederivs;
inline Array1<std::int32_t> gar_massflowlinktypes;
inline Array1<double> gar_massflowlinkvapquals;
inline Array2<double> gar_massflowlinkphasesepvapquals;
inline Array2<std::int32_t> gar_modeldirectory;
inline Array1<Text<24>> gar_modelnames;
inline Array1<Text<1>> gar_modelstatuses;
inline Array1<Text<18>> gar_nodealiasnames;
inline Array1<std::int32_t> gar_nodealiasnumbers;
inline Array1<std::int32_t> gar_pcsfluid;
inline Array1<std::int32_t> gar_pcsptrsfluid;
// Two-dimensional, while gar_pcsptrsthermalold has one dimension, so a subscript for one cannot be
// carried over to the other.
inline Array2<std::int32_t> gar_pcsptrsthermal;
inline Array1<std::int32_t> gar_pcsptrsthermalold;
inline Array1<std::int32_t> gar_pcsthermal;
inline Array1<std::int32_t> gar_pcsthermalold;
inline Array1<Text<1>> gar_radiativecondacts;
inline Array1<double> gar_radiativeconds;
inline Array1<Text<24>> gar_submodelnames;
inline Array1<double> gar_thermalnodecapacitances;
inline Array1<double> gar_thermalnodecoordsx;
inline Array1<double> gar_thermalnodecoordsy;
inline Array1<double> gar_thermalnodecoordsz;
inline Array1<double> gar_thermalnodeemissivities;
inline Array1<double> gar_thermalnodeincidentfluxesalbedo;
inline Array1<double> gar_thermalnodeincidentfluxesplanet;
inline Array1<double> gar_thermalnodeincidentfluxessolar;
inline Array1<Text<24>> gar_thermalnodelabels;
inline Array1<std::int32_t> gar_thermalnodenums;
inline Array1<double> gar_thermalnodeabsorptivities;
inline Array1<Text<1>> gar_thermalnodestatuses;
// An array of its own, not another name for gar_thermalnodestatuses: a status changed there shows
// here only after it is copied.
inline Array1<Text<1>> gar_thermalnodestatusescopy;
inline Array1<double> gar_thermalnodesurfaceareas;
inline Array1<double> gar_thermalnodetemps;
inline Array1<double> gar_thermalnodeheatsourcesalbedo;
inline Array1<double> gar_thermalnodeheatsourcesplanet;
inline Array1<double> gar_thermalnodeheatsourcesinternal;
inline Array1<double> gar_thermalnodeheatsourcesother;
inline Array1<double> gar_thermalnodeheatsourcessolar;
inline Array1<Text<24>> gar_thermalnodeuserentityvalschar;
inline Array1<std::int32_t> gar_thermalnodeuserentityvalsint;
inline Array1<double> gar_thermalnodeuserentityvalsreal;
inline Array1<Text<18>> gar_userconstnames;
inline Array1<std::int32_t> gar_userconstpointerschar;
inline Array1<Text<133>> gar_userconstvalueschar;
inline Array1<std::int32_t> gar_userconstvaluesint;
inline Array1<double> gar_userconstvaluesreal;
inline Array1<Text<1>> gar_vfaccondacts;
inline Array1<double> gar_vfacconds;

// The sizes gar_allocate reads, in its argument order (64-bit; a negative
// count counts as 0).
struct GarSizes {
  // Each count starts at 0, so a member left unset asks for no elements rather than for an
  // undefined number.
  std::int64_t LenArrayInfoList = 0;
  std::int64_t LenDynamicCore = 0;
  // Start-up passes the fixed value 18 here; it is not a word of FLAGS.
  std::int64_t ModelDirectoryRows = 0;
  std::int64_t LenPcsFluid = 0;
  // Start-up's value is computed by gfl_getlenpcsthermal, not stored: with 10 linear, 2 fluidic
  // and 3 radiative conductors it is 4 * (10 + 2 + 3) = 60. The 64-bit type matters, since
  // 600,000,000 conductors give 2,400,000,000, more than 32 signed bits hold.
  std::int64_t LenPcsThermal = 0;
  // Comes from its own word of FLAGS, so it does not follow when the conductor counts change
  // LenPcsThermal.
  std::int64_t LenPcsThermalOld = 0;
  std::int64_t NumAllArrays = 0;
  std::int64_t NumAllControlConstants = 0;
  std::int64_t NumAllUserConstants = 0;
  std::int64_t NumCharArrayElements = 0;
  std::int64_t NumCharUserConstants = 0;
  std::int64_t NumCharUserElements = 0;
  std::int64_t NumFluidicConds = 0;
  std::int64_t NumFluidNodes = 0;
  std::int64_t NumIntegerArrayElements = 0;
  std::int64_t NumIntegerUserConstants = 0;
  std::int64_t NumLinearConds = 0;
  std::int64_t NumMassFlowLinks = 0;
  std::int64_t NumNodeAliases = 0;
  std::int64_t NumRadiativeConds = 0;
  std::int64_t NumRealArrayElements = 0;
  std::int64_t NumRealUserConstants = 0;
  std::int64_t NumSubmodels = 0;
  std::int64_t NumThermalNodes = 0;
  // The character, integer and real counts come from SPRSIZ words 3, 4 and 5. That is the reverse
  // of the kind numbers in SPRNOD (1 real, 2 integer, 3 character), so a kind number cannot serve
  // as an offset here.
  std::int64_t NumUserCharEntities = 0;
  std::int64_t NumUserIntEntities = 0;
  std::int64_t NumUserRealEntities = 0;
  // Not part of the sum behind LenPcsThermal: more of these conductors leave that length as it is.
  std::int64_t NumVfacConds = 0;
};

// All parameters have the same type, so two counts given in the wrong order, such as
// NumFluidicConds and NumFluidNodes, still compile and give arrays of the wrong length. A new size
// has to go in at the same place here, in GarSizes and in each call.
void gar_allocate(std::int64_t LenArrayInfoList, std::int64_t LenDynamicCore, std::int64_t ModelDirectoryRows, std::int64_t LenPcsFluid, std::int64_t LenPcsThermal, std::int64_t LenPcsThermalOld, std::int64_t NumAllArrays, std::int64_t NumAllControlConstants, std::int64_t NumAllUserConstants, std::int64_t NumCharArrayElements, std::int64_t NumCharUserConstants, std::int64_t NumCharUserElements, std::int64_t NumFluidicConds, std::int64_t NumFluidNodes, std::int64_t NumIntegerArrayElements, std::int64_t NumIntegerUserConstants, std::int64_t NumLinearConds, std::int64_t NumMassFlowLinks, std::int64_t NumNodeAliases, std::int64_t NumRadiativeConds, std::int64_t NumRealArrayElements, std::int64_t NumRealUserConstants, std::int64_t NumSubmodels, std::int64_t NumThermalNodes, std::int64_t NumUserCharEntities, std::int64_t NumUserIntEntities, std::int64_t NumUserRealEntities, std::int64_t NumVfacConds);
// Takes the sizes by member name, which avoids the ordering risk of the long form.
void gar_allocate(const GarSizes& sizes);
// The sizes start-up passes: the model-size getters, 18 model-directory rows
// and SPRSIZ words 3 to 5.
GarSizes gar_sizes_from_model_sizes();
// Frees the three conductor node-pair arrays that only loading needs.
void gar_free_nodepairs();
// Clears the six user-defined nodal entity value arrays.
void SPRZER();
// Tests: frees every array so that gar_allocate may run again.
void gar_deallocate_all();

}  // namespace tna
