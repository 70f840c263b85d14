// Reading start temperatures from a TMD file: the file's submodels matched
// to the model's by their paths below the main model, the time interval
// around the requested time, and one column of one or two time planes of
// each real-data dataset, set into the nodes of the range in one forward
// pass per submodel. Every rank, extent and index read from the file is
// checked first; parent rows must come before their children and the times
// must be numbers that grow.
#include "output/tmd_load.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "output/tmd_layout.h"
#include "platform/hdf5_handles.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "store/submodel_paths.h"

namespace tna {
namespace {

constexpr std::size_t kPathLength = 500;
constexpr std::size_t kModelPathLength = 2474;
constexpr const char* kModelsPath = "AnalysisSet1/models";
constexpr const char* kTimesPath = "AnalysisSet1/DataGroup1/times";

std::string file_path() { return std::string(tmdl.mtmdfilepath.trimmed()); }

[[noreturn]] void fatal(std::string_view routine, std::int32_t number, const std::string& problem,
                        const std::string& why = {}) {
  SETERX(problem + "@Reading TMD file@TMD file name: " + file_path() + "@" + why, 4, number, routine);
  ERROR(routine);  // not reached: a fatal message ends the run
}

[[noreturn]] void cannot_process(const std::string& dataset) {
  fatal("(tmdl)OpenDataset", 2, "Cannot process " + dataset + " dataset in TMD file");
}

// Opens a dataset of the open file; extent := its dimensions.
H5DataSet opendataset(const std::string& path, std::vector<hsize_t>& extent) {
  const H5QuietErrors quiet;
  H5DataSet dataset(H5Dopen2(tmdl.mfileid, path.c_str(), H5P_DEFAULT));
  if (!dataset.valid()) fatal("(tmdl)OpenDataset", 1, "Cannot find " + path + " dataset in TMD file");
  const H5Space space(H5Dget_space(dataset.get()));
  if (!space.valid()) cannot_process(path);
  const int rank = H5Sget_simple_extent_ndims(space.get());
  if (rank < 0) fatal("(tmdl)OpenDataset", 3, "Cannot process " + path + " dataset in TMD file");
  extent.assign(static_cast<std::size_t>(rank), 0);
  if (H5Sget_simple_extent_dims(space.get(), extent.data(), nullptr) < 0) {
    fatal("(tmdl)OpenDataset", 3, "Cannot process " + path + " dataset in TMD file");
  }
  return dataset;
}

bool link_exists(const char* path) {
  const H5QuietErrors quiet;
  return H5Lexists(tmdl.mfileid, "AnalysisSet1", H5P_DEFAULT) > 0 && H5Lexists(tmdl.mfileid, path, H5P_DEFAULT) > 0;
}

// Reads one member of every row of `models` through a compound holding only
// that member.
bool read_member(hid_t dataset, const char* member, hid_t type, void* out, std::size_t size) {
  const H5QuietErrors quiet;
  const H5Type row(H5Tcreate(H5T_COMPOUND, size));
  if (!row.valid() || H5Tinsert(row.get(), member, 0, type) < 0) return false;
  const H5Space space(H5Dget_space(dataset));
  const hssize_t rows = space.valid() ? H5Sget_simple_extent_npoints(space.get()) : 0;
  const H5PropertyList transfer = transfer_for(dataset, row.get(), rows > 0 ? static_cast<hsize_t>(rows) : 1);
  return H5Dread(dataset, row.get(), H5S_ALL, H5S_ALL, transfer.get(), out) >= 0;
}

void loadtmdsubmodelinfo(hid_t dataset, std::size_t rows) {
  std::string names(rows * kTmdModelNameLength, ' ');
  std::vector<int> parents(rows, 0);
  const H5Type name = hsrmakestringdatatype(kTmdModelNameLength);
  if (!read_member(dataset, kTmdModelNameMember, name.get(), names.data(), kTmdModelNameLength)) {
    fatal("(tmdl)LoadTMDSubModelInfo", 1, "Cannot read submodel information in TMD file");
  }
  if (!read_member(dataset, kTmdParentIdMember, H5T_NATIVE_INT, parents.data(), sizeof(int))) {
    fatal("(tmdl)LoadTMDSubModelInfo", 2, "Cannot read submodel information in TMD file");
  }
  // A parent must be an earlier row (0: the root): the walk up the parents
  // then always ends.
  for (std::size_t r = 0; r < rows; ++r) {
    if (parents[r] < 0 || static_cast<std::size_t>(parents[r]) > r) cannot_process(kModelsPath);
  }
  tmdl.mtmdsubmodelinfo.assign(rows, TmdSubmodelInfo{});
  for (std::size_t r = 0; r < rows; ++r) {
    tmdl.mtmdsubmodelinfo[r].modelName = std::string_view(names).substr(r * kTmdModelNameLength, kTmdModelNameLength);
    tmdl.mtmdsubmodelinfo[r].parentId = parents[r];
  }
}

void setsubmodelinfo(std::int32_t NSMD) {
  {
    std::vector<hsize_t> extent;
    const H5DataSet models = opendataset(kModelsPath, extent);
    if (extent.size() != 1) cannot_process(kModelsPath);
    loadtmdsubmodelinfo(models.get(), static_cast<std::size_t>(extent[0]));
  }
  const std::int32_t S = gfl_getnumsubmodels();
  std::int32_t first = 0, last = -1;  // NSMD outside the model: no range
  if (NSMD > 0 && NSMD <= S) {
    first = NSMD;
    last = S;
    for (std::int32_t s = NSMD + 1; s <= S; ++s) {
      if (gar_modeldirectory(kDirLevel, s) <= gar_modeldirectory(kDirLevel, NSMD)) {
        last = s - 1;
        break;
      }
    }
  } else if (NSMD < 0 && -static_cast<std::int64_t>(NSMD) <= S) {
    first = last = -NSMD;
  }
  const auto rows = static_cast<std::int32_t>(tmdl.mtmdsubmodelinfo.size());
  for (std::int32_t r = 1; r <= rows; ++r) {
    TmdSubmodelInfo& row = tmdl.mtmdsubmodelinfo[static_cast<std::size_t>(r - 1)];
    if (row.parentId == 0 && first == 1) {
      row.modelNumber = 1;
      continue;
    }
    for (std::int32_t s = first; s <= last; ++s) {
      if (row.modelName.view() == gar_modelnames(s).view() && checksubmodelmatch(r, s)) {
        row.modelNumber = s;
        break;
      }
    }
  }
}

// prefix + ":" + path, kept to 2474 characters.
void prepend(std::string& path, std::string_view name) {
  path = std::string(trim_right(name)) + ":" + path;
  if (path.size() > kModelPathLength) path.resize(kModelPathLength);
}

// The n values of column k (1-based) of plane t of a [t][n][k] dataset.
std::vector<double> loadrealdataattributeattime(hid_t dataset, hsize_t k, hsize_t t, hsize_t n) {
  std::vector<double> values(static_cast<std::size_t>(n), 0.0);
  if (n < 1) return values;
  const H5QuietErrors quiet;
  const H5Space space(H5Dget_space(dataset));
  const hsize_t start[3] = {t - 1, 0, k - 1}, count[3] = {1, n, 1};
  const H5Space memory(H5Screate_simple(1, &n, nullptr));
  if (!space.valid() || !memory.valid() ||
      H5Sselect_hyperslab(space.get(), H5S_SELECT_SET, start, nullptr, count, nullptr) < 0 ||
      H5Dread(dataset, H5T_NATIVE_DOUBLE, memory.get(), space.get(), H5P_DEFAULT, values.data()) < 0) {
    fatal("(tmdl)LoadRealDataAttributeAtTime", 1, "Cannot read TMD  nodal data dataset");
  }
  return values;
}

// The column of "Temperature" in a real attribute list (1-based).
hsize_t temperature_column(const std::string& list_path) {
  if (!link_exists(list_path.c_str())) {
    fatal("tmdl_loadtemperatures", 1, "No temperatures in " + list_path + " of TMD file");
  }
  std::vector<hsize_t> extent;
  const H5DataSet list = opendataset(list_path, extent);
  if (extent.size() != 1) cannot_process(list_path);
  std::string names(static_cast<std::size_t>(extent[0]) * kTmdColumnNameLength, ' ');
  const H5Type text = hsrmakestringdatatype(kTmdColumnNameLength);
  const H5PropertyList transfer = transfer_for(list.get(), text.get(), extent[0]);
  if (extent[0] > 0 && H5Dread(list.get(), text.get(), H5S_ALL, H5S_ALL, transfer.get(), names.data()) < 0) {
    cannot_process(list_path);
  }
  for (hsize_t k = 0; k < extent[0]; ++k) {
    if (text_equal(std::string_view(names).substr(k * kTmdColumnNameLength, kTmdColumnNameLength), "Temperature")) {
      return k + 1;
    }
  }
  fatal("tmdl_loadtemperatures", 1, "No temperatures in " + list_path + " of TMD file");
}

// Sets the nodes of one kind from the rows of its node list (user number,
// file model row). Each submodel keeps its own search position, which starts
// at its first node and only grows: a submodel's nodes are found in one
// forward pass wherever its rows stand in the file, also when the file lists
// the submodels in another order than the model.
void setrealnodeattribute(const std::vector<int>& list, const std::vector<double>& start,
                          const std::vector<double>& end, double fraction, std::size_t n, std::int32_t word,
                          const Array1<std::int32_t>& numbers, Array1<double>& target) {
  const auto rows = static_cast<std::int64_t>(tmdl.mtmdsubmodelinfo.size());
  std::vector<std::int64_t> next(static_cast<std::size_t>(gfl_getnumsubmodels()) + 1, 0);  // 0: not searched yet
  LoopGuard guard("setrealnodeattribute");
  for (std::size_t i = 0; i < n; ++i) {
    const std::int64_t row = list[2 * i + 1];
    if (row < 1 || row > rows) continue;
    const std::int32_t m = tmdl.mtmdsubmodelinfo[static_cast<std::size_t>(row - 1)].modelNumber;
    if (m <= 0) continue;
    const std::int64_t first = static_cast<std::int64_t>(gar_modeldirectory(word, m)) + 1;
    const std::int64_t last = gar_modeldirectory(word, m + 1);
    std::int64_t& p = next[static_cast<std::size_t>(m)];
    if (p < first) p = first;
    for (std::int64_t j = p; j <= last; ++j) {
      guard.tick();
      if (numbers(j) != list[2 * i]) continue;
      target(j) = fraction == 0.0 ? start[i] : (1.0 - fraction) * start[i] + fraction * end[i];
      p = j + 1;
      break;
    }
  }
}

void load_kind(const TmdNodeLayout& layout, std::int32_t word, const Array1<std::int32_t>& numbers,
               Array1<double>& target) {
  const std::string nodes_path = std::string(kTmdAnalysisSet) + "/" + layout.nodes;
  if (!link_exists(nodes_path.c_str())) return;
  std::vector<hsize_t> extent;
  std::vector<int> list;
  {
    const H5DataSet nodes = opendataset(nodes_path, extent);
    if (extent.size() != 2 || extent[1] != 2) cannot_process(nodes_path);
    list.assign(static_cast<std::size_t>(extent[0] * 2), 0);
    if (!list.empty() && H5Dread(nodes.get(), H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, list.data()) < 0) {
      cannot_process(nodes_path);
    }
  }
  const hsize_t n = extent[0];
  const std::string data_path = std::string(kTmdAnalysisSet) + "/" + kTmdDataGroup + "/" + layout.real_data;
  const H5DataSet data = opendataset(data_path, extent);
  const hsize_t k = temperature_column(std::string(kTmdAnalysisSet) + "/" + layout.real_columns);
  const auto t = static_cast<hsize_t>(tmdl.mtimestepstartindex);
  const double fraction = tmdl.mtimestepproportion;
  const hsize_t planes = fraction > 0.0 ? t + 1 : t;
  if (extent.size() != 3 || extent[0] < planes || extent[1] < n || extent[2] < k) cannot_process(data_path);
  const std::vector<double> start = loadrealdataattributeattime(data.get(), k, t, n);
  const std::vector<double> end =
      fraction > 0.0 ? loadrealdataattributeattime(data.get(), k, t + 1, n) : std::vector<double>(n, 0.0);
  setrealnodeattribute(list, start, end, fraction, static_cast<std::size_t>(n), word, numbers, target);
}

}  // namespace

bool checksubmodelmatch(std::int32_t r, std::int32_t s) {
  const std::vector<TmdSubmodelInfo>& info = tmdl.mtmdsubmodelinfo;
  const auto rows = static_cast<std::int32_t>(info.size());
  LoopGuard guard("checksubmodelmatch");
  std::string file;
  if (r >= 1 && r <= rows && info[static_cast<std::size_t>(r - 1)].parentId != 0) {
    file = std::string(info[static_cast<std::size_t>(r - 1)].modelName.view());
    std::int32_t last = r;
    LoopGuard parents("checksubmodelmatch", rows);  // a row's ancestors are fewer than the rows
    while (true) {
      parents.tick();
      const std::int32_t p = info[static_cast<std::size_t>(last - 1)].parentId;
      if (p <= 1 || p > rows) break;
      prepend(file, info[static_cast<std::size_t>(p - 1)].modelName.view());
      last = p;
    }
  }
  std::string model;
  if (s >= 2 && s <= gfl_getnumsubmodels()) {
    model = std::string(gar_modelnames(s).view());
    std::int32_t level = gar_modeldirectory(kDirLevel, s);
    for (std::int32_t k = s - 1; k >= 2; --k) {
      guard.tick();
      if (gar_modeldirectory(kDirLevel, k) != level - 1) continue;
      prepend(model, gar_modelnames(k).view());
      level = gar_modeldirectory(kDirLevel, k);
    }
  }
  return padded(file, kModelPathLength) == padded(model, kModelPathLength);
}

void tmdl_open(std::string_view PATH, std::int32_t NSMD) {
  tmdl.mfileid = -1;
  tmdl.mtmdfilepath = PATH;
  if (PATH.size() > kPathLength && !trim_right(PATH.substr(kPathLength)).empty()) {
    fatal("tmdl_open", 2, "Supplied file path is too long (limit is 500 characters)");
  }
  int refused = 0;
  {
    const H5QuietErrors quiet;
    tmdl.mfileid = hdf5_open_input(file_path(), refused);
  }
  if (tmdl.mfileid < 0) {
    fatal("tmdl_open", 1, "Cannot open TMD file", file_refusal_text(file_path(), refused, FileUse::Read));
  }
  setsubmodelinfo(NSMD);
}

void tmdl_findtimeinterval(double TIME) {
  std::vector<hsize_t> extent;
  const H5DataSet times = opendataset(kTimesPath, extent);
  if (extent.size() != 1 || extent[0] < 1) cannot_process(kTimesPath);
  std::vector<double> t(static_cast<std::size_t>(extent[0]));
  if (H5Dread(times.get(), H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, t.data()) < 0) {
    cannot_process(kTimesPath);
  }
  // Planes are picked by comparing with the times: they must be numbers that
  // grow from plane to plane.
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (!std::isfinite(t[i]) || (i > 0 && !(t[i] > t[i - 1]))) cannot_process(kTimesPath);
  }
  const std::size_t T = t.size();
  tmdl.mtimestepstartindex = 1;
  tmdl.mtimestepproportion = 0.0;
  if (std::isnan(TIME) || TIME <= t[0]) return;  // a time that is not a number takes the first plane
  if (TIME >= t[T - 1]) {
    tmdl.mtimestepstartindex = static_cast<std::int32_t>(T);
    return;
  }
  for (std::size_t i = 1; i < T; ++i) {
    if (t[i] > TIME) {
      tmdl.mtimestepstartindex = static_cast<std::int32_t>(i);
      tmdl.mtimestepproportion = (TIME - t[i - 1]) / (t[i] - t[i - 1]);
      return;
    }
  }
}

void tmdl_loadtemperatures() {
  load_kind(kTmdThermalNodes, kDirThermalNodes, gar_thermalnodenums, gar_thermalnodetemps);
  load_kind(kTmdFluidNodes, kDirFluidNodes, gar_fluidnodenums, gar_fluidnodetemps);
}

void tmdl_close() {
  if (tmdl.mfileid > 0 && H5Iis_valid(tmdl.mfileid) > 0) H5Fclose(tmdl.mfileid);
  tmdl.mtmdsubmodelinfo.clear();
}

void LOADT(std::string_view PATH, double TIME, std::int32_t NSMD) {
  // A time that is not a number (undefined, NaN, an infinity) picks no
  // plane: refused before the file is opened, the temperatures left alone.
  if (SDUNDF(TIME) || !std::isfinite(TIME)) {
    std::string shown = "undefined";
    if (!SDUNDF(TIME)) {
      std::array<char, 32> digits{};
      shown.assign(digits.data(), std::to_chars(digits.data(), digits.data() + digits.size(), TIME).ptr);
    }
    SETERX("LOADT: Time is not a number@Temperatures not loaded@Time: " + shown +
               "@TMD file name: " + std::string(trim_right(PATH.substr(0, kPathLength))),
           3, 1, "LOADT");
    return;
  }
  tmdl_open(PATH, NSMD);
  tmdl_findtimeinterval(TIME);
  tmdl_loadtemperatures();
  tmdl_close();
}

}  // namespace tna
