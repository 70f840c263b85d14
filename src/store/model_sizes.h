// Model sizes and model name: FLAGS (41 words of model dimensions and the two
// next-free marks of the dynamic core), SPRSIZ (user-defined nodal entities)
// and the 24-character model name. Written once by the model program before
// start-up; read by every subsystem.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

#define TNA_FLAGS_WORDS(X)                                                                          \
  X(NumThermalNodes) X(NumLinearConds) X(NumFluidicConds) X(NumRadiativeConds) X(NumVfacConds)     \
  X(NumRealUserConstants) X(NumIntegerUserConstants) X(NumCharUserElements) X(NumCharUserConstants) \
  X(NumCCLocalReal) X(NumCCLocalInt) X(NumCCLocalChar) X(NumCCGlobalReal) X(NumCCGlobalInt)        \
  X(NumCCGlobalChar) X(NumAllUserConstants) X(NumAllControlConstants) X(LenArrayInfoList)          \
  X(NumAllArrays) X(NumRealArrayElements) X(NumIntegerArrayElements) X(NumCharArrayElements)       \
  X(Spare23) X(LenPcsThermalOld) X(LenNodeCopyList) X(NumSubmodels) X(LenCharValue)                \
  X(LenDynamicCore) X(NextFreeRealCore) X(Spare30) X(Spare31) X(NumFluidNodes) X(NumMassFlowLinks) \
  X(Spare34) X(LenPcsFluid) X(NextFreeIntegerCore) X(Spare37) X(Spare38) X(Spare39)                \
  X(NumNodeAliases) X(Spare41)

struct FLAGS_t {
#define TNA_DECLARE_WORD(name) std::int32_t name = 0;
  TNA_FLAGS_WORDS(TNA_DECLARE_WORD)
#undef TNA_DECLARE_WORD
  static constexpr int kWords = 41;
  // Word i, 1 to 41.
  std::int32_t& word(int i);
  std::int32_t word(int i) const { return const_cast<FLAGS_t*>(this)->word(i); }
};

struct SPRSIZ_t {
  std::int32_t MaxUserEntities = 0;
  std::int32_t NumUserEntityKinds = 0;
  std::int32_t NumUserCharEntities = 0;
  std::int32_t NumUserIntEntities = 0;
  std::int32_t NumUserRealEntities = 0;
  static constexpr int kWords = 5;
  std::int32_t& word(int i);
};

inline FLAGS_t FLAGS;
inline SPRSIZ_t SPRSIZ;
// The 18-character names of the user-defined nodal entities, set by the model
// program beside SPRSIZ: entity i of kind k (1 real, 2 integer, 3 character)
// at element (k - 1) * MaxUserEntities + i; a blank name is not declared.
inline Array1<Text<18>> SPRNOD;

void SVMNAM(std::string_view name);

void gfl_setmodelname(std::string_view name);
void gfl_setnumrealarrayelements(std::int32_t n);
void gfl_setnumintegerarrayelements(std::int32_t n);
std::string gfl_getmodelname();           // 24 characters
std::string gfl_gettruncatedmodelname();  // 8 characters
inline std::int32_t gfl_getnumthermalnodes() { return FLAGS.NumThermalNodes; }
inline std::int32_t gfl_getnumlinearconds() { return FLAGS.NumLinearConds; }
inline std::int32_t gfl_getnumfluidicconds() { return FLAGS.NumFluidicConds; }
inline std::int32_t gfl_getnumradiativeconds() { return FLAGS.NumRadiativeConds; }
inline std::int32_t gfl_getnumvfacconds() { return FLAGS.NumVfacConds; }
inline std::int32_t gfl_getnumrealuserconstants() { return FLAGS.NumRealUserConstants; }
inline std::int32_t gfl_getnumintegeruserconstants() { return FLAGS.NumIntegerUserConstants; }
inline std::int32_t gfl_getnumcharuserelements() { return FLAGS.NumCharUserElements; }
inline std::int32_t gfl_getnumcharuserconstants() { return FLAGS.NumCharUserConstants; }
inline std::int32_t gfl_getnumcclocalreal() { return FLAGS.NumCCLocalReal; }
inline std::int32_t gfl_getnumcclocalint() { return FLAGS.NumCCLocalInt; }
inline std::int32_t gfl_getnumccglobalreal() { return FLAGS.NumCCGlobalReal; }
inline std::int32_t gfl_getnumccglobalint() { return FLAGS.NumCCGlobalInt; }
inline std::int32_t gfl_getnumalluserconstants() { return FLAGS.NumAllUserConstants; }
inline std::int32_t gfl_getnumallcontrolconstants() { return FLAGS.NumAllControlConstants; }
inline std::int32_t gfl_getlenarrayinfolist() { return FLAGS.LenArrayInfoList; }
inline std::int32_t gfl_getnumallarrays() { return FLAGS.NumAllArrays; }
inline std::int32_t gfl_getnumrealarrayelements() { return FLAGS.NumRealArrayElements; }
inline std::int32_t gfl_getnumintegerarrayelements() { return FLAGS.NumIntegerArrayElements; }
inline std::int32_t gfl_getnumchararrayelements() { return FLAGS.NumCharArrayElements; }
inline std::int32_t gfl_getlenpcsthermalold() { return FLAGS.LenPcsThermalOld; }
inline std::int32_t gfl_getnumsubmodels() { return FLAGS.NumSubmodels; }
inline std::int32_t gfl_getlendynamiccore() { return FLAGS.LenDynamicCore; }
inline std::int32_t gfl_getnumfluidnodes() { return FLAGS.NumFluidNodes; }
inline std::int32_t gfl_getnummassflowlinks() { return FLAGS.NumMassFlowLinks; }
inline std::int32_t gfl_getlenpcsfluid() { return FLAGS.LenPcsFluid; }
inline std::int32_t gfl_getnumnodealiases() { return FLAGS.NumNodeAliases; }
// 4 * (GL + GF + GR), computed on each call, summed in 64 bits.
inline std::int64_t gfl_getlenpcsthermal() {
  return 4 * (static_cast<std::int64_t>(FLAGS.NumLinearConds) + FLAGS.NumFluidicConds + FLAGS.NumRadiativeConds);
}
inline std::int32_t gfl_getnumnodalentities() { return 41; }

}  // namespace tna
