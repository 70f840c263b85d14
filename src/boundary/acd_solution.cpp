// ACD solution manager, set-up and close: opens the ACD file, builds the ACD
// model tree (one node per model group, bound to a model of the directory),
// turns node numbers and node pairs into internal node and GR conductor maps,
// opens the datasets read again at every update, allocates the time-slice
// cache, writes the static heat loads into QA, QE, QR and QS once, and frees
// it all at the close. Every count and index the file gives is checked here.
#include "boundary/acd_solution.h"

#include <hdf5.h>
#include <hdf5_hl.h>

#include <cmath>
#include <string>

#include "boundary/acd_model_tree.h"
#include "boundary/acd_readers.h"
#include "platform/hdf5_handles.h"
#include "platform/process.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/node_references.h"
#include "store/submodel_paths.h"

namespace tna {
namespace {

constexpr std::size_t kPathLength = 2475;

using acds::mfileid;
using acds::mfilename;
using acds::mmainmodel;

// A value of the file that set-up cannot use: a FATAL ERROR naming the item.
[[noreturn]] void refuse(std::string_view routine, std::string_view item, const std::string& value) {
  SETERX("Invalid ACD data@Initialising ACD Solution Manager@ACD file name: " + mfilename + "<NL>Item: " +
             std::string(item) + " = " + value + "@",
         4, 4, routine);
  end_process(1);  // not reached: a FATAL ERROR ends the run
}

std::string attribute_path(hid_t location, const char* object, const char* name) {
  return acd_item_path(location, object) + " attribute " + name;
}

std::int32_t int_attribute(hid_t location, const char* object, const char* name, std::string_view routine) {
  int value = 0;
  if (H5Aexists_by_name(location, object, name, H5P_DEFAULT) <= 0 ||
      H5LTget_attribute_int(location, object, name, &value) < 0) {
    acd_read_failure(routine, "attribute", attribute_path(location, object, name));
  }
  return value;
}

double real_attribute(hid_t location, const char* object, const char* name, std::string_view routine) {
  double value = 0.0;
  if (H5Aexists_by_name(location, object, name, H5P_DEFAULT) <= 0 ||
      H5LTget_attribute_double(location, object, name, &value) < 0) {
    acd_read_failure(routine, "attribute", attribute_path(location, object, name));
  }
  return value;
}

// A count attribute: 0 or more.
std::int32_t count_attribute(hid_t location, const char* object, const char* name, std::string_view routine) {
  const std::int32_t n = int_attribute(location, object, name, routine);
  if (n < 0) refuse(routine, attribute_path(location, object, name), std::to_string(n));
  return n;
}

hid_t open_dataset(hid_t location, const char* path, std::string_view routine) {
  const hid_t set = H5Dopen2(location, path, H5P_DEFAULT);
  if (set < 0) acd_read_failure(routine, "dataset", acd_item_path(location, path));
  return set;
}

// Identifiers the library dropped when a stop closed it are not closed again.
void close_dataset(hid_t& id) {
  if (id >= 0 && H5Iis_valid(id) > 0) H5Dclose(id);
  id = -1;
}

// The heat-load quantities of a node in the order QA, QE, QR, QS.
struct Quantity {
  const char* group;
  std::int32_t AcdModelNode::*count;
  Array1<std::int32_t> AcdModelNode::*map;
  hid_t AcdModelNode::*values;
  Array1<double> AcdModelNode::*lower;
  Array1<double> AcdModelNode::*upper;
};
constexpr Quantity kQuantities[4] = {
    {"ModelData/TimeDependent/AlbedoFluxes", &AcdModelNode::numberOfAlbedoNodes, &AcdModelNode::albedoNodeMap,
     &AcdModelNode::albedoValuesId, &AcdModelNode::albedoLower, &AcdModelNode::albedoUpper},
    {"ModelData/TimeDependent/PlanetFluxes", &AcdModelNode::numberOfPlanetNodes, &AcdModelNode::planetNodeMap,
     &AcdModelNode::planetValuesId, &AcdModelNode::planetLower, &AcdModelNode::planetUpper},
    {"ModelData/TimeDependent/RemainderFluxes", &AcdModelNode::numberOfRemainderNodes,
     &AcdModelNode::remainderNodeMap, &AcdModelNode::remainderValuesId, &AcdModelNode::remainderLower,
     &AcdModelNode::remainderUpper},
    {"ModelData/TimeDependent/SolarFluxes", &AcdModelNode::numberOfSolarNodes, &AcdModelNode::solarNodeMap,
     &AcdModelNode::solarValuesId, &AcdModelNode::solarLower, &AcdModelNode::solarUpper},
};
constexpr const char* kRadiativeConductors = "ModelData/TimeDependent/RadiativeConductors";

void SetMissionData(hid_t G, AcdModelNode& N) {
  const char* routine = "(acds)SetMissionData";
  N.analysisCaseType = int_attribute(G, "Mission", "analysisCaseType", routine);
  if (N.analysisCaseType < 0 || N.analysisCaseType > 4) consistency_stop("(acds)SetMissionData");
  if (N.analysisCaseType < 2) return;
  N.numberOfTimes = int_attribute(G, "Mission", "numberOfTimes", routine);
  if (N.numberOfTimes < 1) {
    refuse(routine, attribute_path(G, "Mission", "numberOfTimes"), std::to_string(N.numberOfTimes));
  }
  acd_require_rows(G, "Mission/Times", N.numberOfTimes, routine);
  N.times.allocate(N.numberOfTimes);
  Load1DDatasetByNameDble(G, "Mission/Times", N.numberOfTimes, N.times.all());
  switch (N.analysisCaseType) {
    case 2:
      N.period = real_attribute(G, "Mission", "period", routine);
      if (!(N.period > 0.0) || !std::isfinite(N.period)) {
        refuse(routine, attribute_path(G, "Mission", "period"), std::to_string(N.period));
      }
      break;
    case 3: {
      N.numberOfArcs = int_attribute(G, "Mission", "numberOfArcs", routine);
      if (N.numberOfArcs < 1) {
        refuse(routine, attribute_path(G, "Mission", "numberOfArcs"), std::to_string(N.numberOfArcs));
      }
      acd_require_rows(G, "Mission/OrbitalArcTimes", N.numberOfArcs, routine);
      N.orbitalArcTimes.allocate(4, N.numberOfArcs);
      Array1<double> column(N.numberOfArcs);
      const char* members[4] = {"start", "startFirst", "endFirst", "endAll"};
      for (int row = 1; row <= 4; ++row) {
        Load2DCompoundDatasetColDble(G, "Mission/OrbitalArcTimes", members[row - 1], N.numberOfArcs, column.all());
        for (std::int32_t a = 1; a <= N.numberOfArcs; ++a) N.orbitalArcTimes(row, a) = column(a);
      }
      break;
    }
    default:
      N.numberOfWavebands = int_attribute(G, "Mission", "numberOfWavebands", routine);
      if (N.numberOfWavebands < 1) {
        refuse(routine, attribute_path(G, "Mission", "numberOfWavebands"), std::to_string(N.numberOfWavebands));
      }
      acd_require_rows(G, "Mission/Wavebands", std::int64_t{N.numberOfWavebands} + 1, routine);
      N.wavebands.allocate(std::int64_t{N.numberOfWavebands} + 1);
      Load1DDatasetByNameDble(G, "Mission/Wavebands", N.numberOfWavebands + 1, N.wavebands.all());
      break;
  }
}

// The static count always; the five time-dependent counts for the types that
// use them (a static case, type 1, takes 0).
void SetNodeAndConductorCounts(hid_t G, AcdModelNode& N) {
  const char* routine = "(acds)SetNodeAndConductorCounts";
  N.numberOfStaticNodes = count_attribute(G, "ModelData/NodeList", "count", routine);
  if (N.analysisCaseType < 2) return;
  for (const Quantity& q : kQuantities) N.*q.count = count_attribute(G, q.group, "count", routine);
  N.numberOfRadiativeConductors = count_attribute(G, kRadiativeConductors, "count", routine);
}

void SetStaticHandles(hid_t G, AcdModelNode& N) {
  if (N.numberOfStaticNodes <= 0) return;
  const char* routine = "(acds)SetStaticHandles";
  N.staticAlbedoId = open_dataset(G, "ModelData/Static/AlbedoFluxes", routine);
  N.staticPlanetId = open_dataset(G, "ModelData/Static/PlanetFluxes", routine);
  N.staticRemainderId = open_dataset(G, "ModelData/Static/RemainderFluxes", routine);
  N.staticSolarId = open_dataset(G, "ModelData/Static/SolarFluxes", routine);
}

void SetTimeDepHandles(hid_t G, AcdModelNode& N) {
  const char* routine = "(acds)SetTimeDepHandles";
  for (const Quantity& q : kQuantities) {
    if (N.*q.count > 0) N.*q.values = open_dataset(G, (std::string(q.group) + "/Values").c_str(), routine);
  }
  if (N.numberOfRadiativeConductors > 0) {
    N.radCondValuesId = open_dataset(G, (std::string(kRadiativeConductors) + "/Values").c_str(), routine);
  }
}

void CreateNodeMap(hid_t G, const std::string& path, std::int32_t count, std::int32_t m, Array1<std::int32_t>& map) {
  acd_require_rows(G, path, count, "(acds)CreateNodeMap");
  Array1<std::int32_t> numbers(count);
  Load1DDatasetByNameInt(G, path, count, numbers.all());
  map.allocate(count);
  for (std::int32_t r = 1; r <= count; ++r) map(r) = INTNOD(m, numbers(r));
}

// The static loads are written into thermal nodes only: an entry of the
// static node list that names a fluid node is told once, with the node and
// the group, and then skipped by the static load.
void warn_fluid_static_nodes(hid_t G, const AcdModelNode& N) {
  const std::int32_t nt = gfl_getnumthermalnodes();
  for (std::int32_t r = 1; r <= N.numberOfStaticNodes; ++r) {
    const std::int32_t node = N.staticNodeMap(r);
    if (node <= nt) continue;
    SETERX("Static heat load of a fluid node not applied@Initialising ACD Solution Manager@ACD file name: " +
               mfilename + "<NL>Group: " + acd_item_path(G, "ModelData/NodeList") + "@" + node_reference(node),
           2, 1, "(acds)SetupModelTree");
  }
}

std::int32_t GetModelReference(std::int32_t m, std::string_view path) {
  const std::string_view name = trim_right(path);
  if (name.empty()) return m;
  const std::string text = std::string(name) + ":";
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t position = 1, result = m, status = 0;
  LSMINT(gar_modeldirectory, kDirWords, gar_modeldirectory(kDirSubtree, 1), 0, m, gar_modelnames, text, length,
         position, result, status);
  // The whole path must be resolved: a name LSMINT does not take as a level
  // name leaves the position short of the end.
  if (status != 0 || position != length + 1) consistency_stop("(acds)GetModelReference");
  return result;
}

// The first GR entry of thermal node nI's connection list that joins it to
// nJ through a GR conductor of model m itself; 0 when there is none.
std::int32_t own_conductor(std::int32_t nI, std::int32_t nJ, std::int32_t m) {
  const std::int32_t nt = gfl_getnumthermalnodes();
  if (nI < 1 || nI > nt || nJ < 1 || nJ > nt) return 0;
  const std::int32_t first = gar_modeldirectory(kDirRadiativeConds, m);
  const std::int32_t last = gar_modeldirectory(kDirRadiativeConds, m + 1);
  const std::int64_t start = gar_pcsptrsthermal(3, nI);
  const std::int64_t entries = gar_pcsptrsthermal(4, nI);
  for (std::int64_t e = 0; e < entries; ++e) {
    const std::int32_t partner = gar_pcsthermal(start + 2 * e);
    const std::int32_t g = gar_pcsthermal(start + 2 * e + 1);
    if (partner == nJ && g > first && g <= last) return g;
  }
  return 0;
}

void CreateRadiativeConductorMaps(hid_t G, std::int32_t count, std::int32_t m, Array1<std::int32_t>& conductors,
                                  Array1<std::int32_t>& nodesI, Array1<std::int32_t>& nodesJ) {
  const std::string pairs = std::string(kRadiativeConductors) + "/NodePairs";
  acd_require_rows(G, pairs, count, "(acds)CreateRadiativeConductorMaps");
  std::string pathsI, pathsJ;
  Array1<std::int32_t> numbersI(count), numbersJ(count);
  Load2DCompoundDatasetColChar(G, pairs, "relativeSubmodelPathI", count, kPathLength, pathsI);
  Load2DCompoundDatasetColChar(G, pairs, "relativeSubmodelPathJ", count, kPathLength, pathsJ);
  Load2DCompoundDatasetColInt(G, pairs, "nodeNumberI", count, numbersI.all());
  Load2DCompoundDatasetColInt(G, pairs, "nodeNumberJ", count, numbersJ.all());
  conductors.allocate(count);
  nodesI.allocate(count);
  nodesJ.allocate(count);
  for (std::int32_t r = 1; r <= count; ++r) {
    const std::size_t at = static_cast<std::size_t>(r - 1) * kPathLength;
    const std::int32_t mI = GetModelReference(m, std::string_view(pathsI).substr(at, kPathLength));
    const std::int32_t nI = INTNOD(mI, numbersI(r));
    const std::int32_t mJ = GetModelReference(m, std::string_view(pathsJ).substr(at, kPathLength));
    const std::int32_t nJ = INTNOD(mJ, numbersJ(r));
    const std::int32_t g = own_conductor(nI, nJ, m);
    if (g == 0) consistency_stop("(acds)CreateRadiativeConductorMaps");
    conductors(r) = g;
    nodesI(r) = nI;
    nodesJ(r) = nJ;
  }
}

void AllocateTimeSlices(AcdModelNode& N) {
  for (const Quantity& q : kQuantities) {
    (N.*q.lower).allocate(N.*q.count);
    (N.*q.upper).allocate(N.*q.count);
  }
  if (N.analysisCaseType == 4) {
    N.radCondBandLower.allocate(N.numberOfWavebands, N.numberOfRadiativeConductors);
    N.radCondBandUpper.allocate(N.numberOfWavebands, N.numberOfRadiativeConductors);
  } else {
    N.radCondLower.allocate(N.numberOfRadiativeConductors);
    N.radCondUpper.allocate(N.numberOfRadiativeConductors);
  }
}

H5Group open_group(hid_t location, const std::string& name, std::string_view routine) {
  H5Group g(H5Gopen2(location, name.c_str(), H5P_DEFAULT));
  if (!g.valid()) acd_read_failure(routine, "group", acd_item_path(location, name));
  return g;
}

// The name of member i (name order) of group, whole whatever its length.
std::string member_name(hid_t group, hsize_t i) {
  const ssize_t n = H5Lget_name_by_idx(group, ".", H5_INDEX_NAME, H5_ITER_INC, i, nullptr, 0, H5P_DEFAULT);
  std::string name(n > 0 ? static_cast<std::size_t>(n) + 1 : 1, '\0');
  if (n <= 0 || H5Lget_name_by_idx(group, ".", H5_INDEX_NAME, H5_ITER_INC, i, name.data(), name.size(),
                                    H5P_DEFAULT) < 0) {
    acd_read_failure("(acds)SetupModelTree", "group", acd_item_path(group, "member " + std::to_string(i + 1)));
  }
  name.resize(static_cast<std::size_t>(n));
  return name;
}

void SetupModelTree(hid_t G, std::int32_t m, AcdModelNode& N, int depth) {
  SetMissionData(G, N);
  if (N.analysisCaseType != 0) {
    SetNodeAndConductorCounts(G, N);
    CreateNodeMap(G, "ModelData/NodeList", N.numberOfStaticNodes, m, N.staticNodeMap);
    warn_fluid_static_nodes(G, N);
    SetStaticHandles(G, N);
    if (N.analysisCaseType != 1) {
      for (const Quantity& q : kQuantities) CreateNodeMap(G, std::string(q.group) + "/Nodes", N.*q.count, m, N.*q.map);
      CreateRadiativeConductorMaps(G, N.numberOfRadiativeConductors, m, N.radCondMap, N.radCondNodeIMap,
                                   N.radCondNodeJMap);
      SetTimeDepHandles(G, N);
      AllocateTimeSlices(N);
    }
  }
  // Owned, so that a failure deeper in the tree leaves no group open.
  const H5Group submodels = open_group(G, "Submodels", "(acds)SetupModelTree");
  H5G_info_t info{};
  if (H5Gget_info(submodels.get(), &info) < 0) {
    acd_read_failure("(acds)SetupModelTree", "group", acd_item_path(G, "Submodels"));
  }
  // The model tree is finite, so a group tree deeper than it (links that
  // lead back to an ancestor group) cannot match it.
  if (info.nlinks > 0 && depth >= gar_modeldirectory(kDirSubtree, 1)) consistency_stop("(acds)GetModelReference");
  AcdModelNode* previous = nullptr;
  LoopGuard guard("(acds)SetupModelTree");
  for (hsize_t i = 0; i < info.nlinks; ++i) {
    guard.tick();
    const std::string name = member_name(submodels.get(), i);
    const H5Group K = open_group(submodels.get(), name, "(acds)SetupModelTree");
    auto node = std::make_unique<AcdModelNode>();
    node->name = name;
    AcdModelNode* created = node.get();
    (previous == nullptr ? N.firstChild : previous->nextSibling) = std::move(node);
    previous = created;
    // A name longer than 24 characters is no submodel name: it is refused
    // by the path resolution rather than cut to a sibling's name.
    const std::int32_t mk = GetModelReference(m, name);
    SetupModelTree(K.get(), mk, *created, depth + 1);
  }
}

void StaticLoadTree(const AcdModelNode& N) {
  const std::int32_t count = N.numberOfStaticNodes;
  if (count > 0) {
    Array1<double> values(count);
    const std::int32_t nt = gfl_getnumthermalnodes();
    const std::pair<hid_t, Array1<double>*> loads[4] = {{N.staticAlbedoId, &gar_thermalnodeheatsourcesalbedo},
                                                        {N.staticPlanetId, &gar_thermalnodeheatsourcesplanet},
                                                        {N.staticRemainderId, &gar_thermalnodeheatsourcesother},
                                                        {N.staticSolarId, &gar_thermalnodeheatsourcessolar}};
    for (const auto& [dataset, target] : loads) {
      Load1DDatasetDble(dataset, count, values.all());
      for (std::int32_t r = 1; r <= count; ++r) {
        // An entry without a thermal node (INTNOD warned) is skipped.
        const std::int32_t node = N.staticNodeMap(r);
        if (node >= 1 && node <= nt) (*target)(node) = values(r);
      }
    }
  }
  for (const AcdModelNode* child = N.firstChild.get(); child != nullptr; child = child->nextSibling.get()) {
    StaticLoadTree(*child);
  }
}

void DestroyModelTree(std::unique_ptr<AcdModelNode>& ref) {
  if (!ref) return;
  std::unique_ptr<AcdModelNode> child = std::move(ref->firstChild);
  while (child) {
    std::unique_ptr<AcdModelNode> next = std::move(child->nextSibling);
    DestroyModelTree(child);
    child = std::move(next);
  }
  AcdModelNode& N = *ref;
  for (hid_t* id : {&N.staticAlbedoId, &N.staticPlanetId, &N.staticRemainderId, &N.staticSolarId,
                    &N.albedoValuesId, &N.planetValuesId, &N.remainderValuesId, &N.solarValuesId,
                    &N.radCondValuesId}) {
    close_dataset(*id);
  }
  ref.reset();
}

}  // namespace

void acds_open(std::string_view model_name) {
  mfilename = std::string(trim_right(model_name)) + ".acd";
  if (mfilename.size() > 500) mfilename.resize(500);
  int refused = 0;
  mfileid = hdf5_open_input(mfilename, refused);
  if (mfileid < 0) {
    mfileid = -1;
    SETERX("Cannot open ACD file@Initialising ACD Solution Manager@ACD file name: " + mfilename + "@" +
               file_refusal_text(mfilename, refused, FileUse::Read),
           4, 2, "(acds)OpenFile");
    return;
  }
  mmainmodel = std::make_unique<AcdModelNode>();
  mmainmodel->name = model_name;
  SetupModelTree(mfileid, 1, *mmainmodel, 0);
}

void acds_staticload() {
  if (mmainmodel) StaticLoadTree(*mmainmodel);
}

void acds_close() {
  DestroyModelTree(mmainmodel);
  if (mfileid >= 0 && H5Iis_valid(mfileid) > 0) H5Fclose(mfileid);
  mfileid = -1;
}

}  // namespace tna
