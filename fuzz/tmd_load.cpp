// Fuzz target: LOADT, the start temperatures read from a TMD file. HDF5's own
// bytes are not the subject: each input chooses the content of a well-formed
// file (the models table with its parent ids and paths, the node tables, the
// column names, the times and the data planes), written here with HDF5; the
// bundled example model (three nested submodels) is loaded once and takes the
// temperatures at a time and submodel choice of the input.
#include <hdf5.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "output/tmd_load.h"
#include "platform/hdf5_handles.h"
#include "platform/units.h"
#include "store/messages.h"
#include "support/mdb_models.h"
#include "support/run_state.h"

using namespace tna;

namespace {

// About 78% of draws (200 of 256) come from the pool and the rest are raw bit patterns, NaN and
// infinities included. An input that has run out yields zero bytes, hence 0.0.
double value(fuzz::Choices& c) {
  const double pool[] = {0.0, 10.0, -5.0, 1e38, 300.0, 1e-300};
  return c.byte() < 200 ? pool[c.below(6)] : c.real();
}

// The pool must not be empty, since below takes a remainder by its size. The other branch gives 0
// to 39 arbitrary bytes, which can exceed the 24-character names and 32-character columns; the
// writers cut them there.
std::string text(fuzz::Choices& c, const std::vector<std::string>& pool) {
  if (c.byte() < 220) return pool[c.below(static_cast<std::uint32_t>(pool.size()))];
  std::string s;
  for (std::uint32_t n = c.below(40); n > 0; --n) s += static_cast<char>(c.byte());
  return s;
}

// The product of dims must equal v.size(), because H5S_ALL makes HDF5 read that many values from
// the vector. Values are in row order, the last dimension running fastest.
void write_ints(hid_t loc, const char* name, const std::vector<std::int32_t>& v, std::vector<hsize_t> dims) {
  const hid_t space = H5Screate_simple(static_cast<int>(dims.size()), dims.data(), nullptr);
  const hid_t d = H5Dcreate2(loc, name, H5T_STD_I32LE, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
  // With no values the dataset is still created with a zero extent, so the reader meets an empty
  // table and not a missing one.
  if (!v.empty()) H5Dwrite(d, H5T_NATIVE_INT32, H5S_ALL, H5S_ALL, H5P_DEFAULT, v.data());
  H5Dclose(d);
  H5Sclose(space);
}

void write_reals(hid_t loc, const char* name, const std::vector<double>& v, std::vector<hsize_t> dims) {
  const hid_t space = H5Screate_simple(static_cast<int>(dims.size()), dims.data(), nullptr);
  const hid_t d = H5Dcreate2(loc, name, H5T_IEEE_F64LE, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
  if (!v.empty()) H5Dwrite(d, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, v.data());
  H5Dclose(d);
  H5Sclose(space);
}

// Each text fills a field of exactly width bytes, padded with blanks and cut when longer:
// "Temperature" in a 32-byte field is 11 letters and 21 blanks. The same type describes memory and
// file, so the bytes are stored as laid out here.
void write_texts(hid_t loc, const char* name, const std::vector<std::string>& v, std::size_t width) {
  std::vector<char> bytes(v.size() * width, ' ');
  for (std::size_t i = 0; i < v.size(); ++i) std::memcpy(&bytes[i * width], v[i].data(), std::min(width, v[i].size()));
  const hid_t type = H5Tcopy(H5T_C_S1);
  H5Tset_size(type, width);
  const hsize_t n = v.size();
  const hid_t space = H5Screate_simple(1, &n, nullptr);
  const hid_t d = H5Dcreate2(loc, name, type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
  if (!v.empty()) H5Dwrite(d, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, bytes.data());
  H5Dclose(d);
  H5Sclose(space);
  H5Tclose(type);
}

// The models table: modelName (24 characters), parentId, modelPath (2474).
void write_models(hid_t loc, const std::vector<std::string>& names, const std::vector<std::int32_t>& parents,
                  const std::vector<std::string>& paths) {
  // 24 + 4 + 2474 bytes, packed without padding. The offsets used for copying below must agree
  // with those given to H5Tinsert.
  constexpr std::size_t kRow = 2502;
  std::vector<char> rows(names.size() * kRow, ' ');
  for (std::size_t r = 0; r < names.size(); ++r) {
    char* row = &rows[r * kRow];
    std::memcpy(row, names[r].data(), std::min<std::size_t>(24, names[r].size()));
    // Copied bytewise because rows of 2502 bytes leave the id unaligned in every other row. The
    // rows are written with the file's own type, so this relies on a little-endian host.
    std::memcpy(row + 24, &parents[r], 4);
    std::memcpy(row + 28, paths[r].data(), std::min<std::size_t>(2474, paths[r].size()));
  }
  const hid_t type = H5Tcreate(H5T_COMPOUND, kRow);
  const hid_t s24 = H5Tcopy(H5T_C_S1), s2474 = H5Tcopy(H5T_C_S1);
  H5Tset_size(s24, 24);
  H5Tset_size(s2474, 2474);
  H5Tinsert(type, "modelName", 0, s24);
  H5Tinsert(type, "parentId", 24, H5T_STD_I32LE);
  H5Tinsert(type, "modelPath", 28, s2474);
  const hsize_t n = names.size();
  const hid_t space = H5Screate_simple(1, &n, nullptr);
  const hid_t d = H5Dcreate2(loc, "models", type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
  if (n > 0) H5Dwrite(d, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, rows.data());
  H5Dclose(d);
  H5Sclose(space);
  H5Tclose(s24);
  H5Tclose(s2474);
  H5Tclose(type);
}

// The order of the draws from c is in effect the format of the corpus: adding or moving one
// changes what every stored input means from that point on.
bool write_tmd(fuzz::Choices& c, const char* path) {
  const hid_t f = H5Fcreate(path, H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
  if (f < 0) return false;
  const hid_t a = H5Gcreate2(f, "AnalysisSet1", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
  const hid_t d = H5Gcreate2(a, "DataGroup1", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);

  const std::vector<std::string> names = {"EXAMPLE", "CARD", "COMPONENTS", "OTHER", "card"};
  const std::size_t nm = 1 + c.below(5);
  std::vector<std::string> model_names, paths;
  std::vector<std::int32_t> parents;
  for (std::size_t r = 0; r < nm; ++r) {
    model_names.push_back(text(c, names));
    // Mostly a tree in file order; sometimes any id, the row's own among them.
    const std::int32_t parent = c.byte() < 200 ? static_cast<std::int32_t>(r == 0 ? 0 : 1 + c.below(static_cast<std::uint32_t>(r)))
                                               : static_cast<std::int32_t>(c.below(static_cast<std::uint32_t>(nm + 3))) - 1;
    parents.push_back(parent);
    std::string p = model_names.back();
    // Parent ids are 1-based, so only ids 1 to r name a row whose path already exists. CARD in row
    // 1 with parent 1 becomes "EXAMPLE:CARD" when row 0 is EXAMPLE; ids of 0, -1, the row itself
    // or a later row leave the bare name.
    if (parent >= 1 && static_cast<std::size_t>(parent) <= r) p = paths[static_cast<std::size_t>(parent) - 1] + ":" + p;
    paths.push_back(c.byte() < 220 ? p : text(c, {"EXAMPLE:CARD", "EXAMPLE:CARD:COMPONENTS", "OTHER"}));
  }
  write_models(a, model_names, parents, paths);

  // Returns n pairs flattened for an {n, 2} dataset: a node number, mostly 1 to 120, and a model
  // id, mostly 1 to nm. The rarer model ids run from -1 to nm + 1, just outside the table at both
  // ends.
  const auto nodes = [&](std::size_t n) {
    std::vector<std::int32_t> v;
    for (std::size_t i = 0; i < n; ++i) {
      v.push_back(c.byte() < 220 ? static_cast<std::int32_t>(1 + c.below(120)) : static_cast<std::int32_t>(c.below(0xFFFFFFFFu)));
      v.push_back(c.byte() < 220 ? static_cast<std::int32_t>(1 + c.below(static_cast<std::uint32_t>(nm)))
                                 : static_cast<std::int32_t>(c.below(static_cast<std::uint32_t>(nm + 3))) - 1);
    }
    return v;
  };
  // Zero times and zero nodes are both possible, and at least half of the leading-byte values
  // leave the file without fluid nodes.
  const std::size_t nt = c.below(4), nn = c.below(12), nf = c.byte() < 128 ? c.below(4) : 0;
  write_ints(a, "thermalNodes", nodes(nn), {nn, 2});
  if (nf > 0) write_ints(a, "fluidNodes", nodes(nf), {nf, 2});
  std::vector<std::string> columns;
  // One to three columns, in which the temperature may be repeated, spelled in lower case or
  // absent.
  for (std::size_t k = 1 + c.below(3); k > 0; --k) columns.push_back(text(c, {"Temperature", "Capacitance", "temperature"}));
  write_texts(a, "thermalNodesRealAttributes", columns, 32);
  write_texts(a, "fluidNodesRealAttributes", columns, 32);

  std::vector<double> times;
  double t = value(c);
  for (std::size_t i = 0; i < nt; ++i) {
    times.push_back(t);
    // Times normally rise by 1 to 100, but a fresh value can make them fall or be NaN. Starting
    // from 1e38 the step is lost in rounding, so equal times occur as well.
    t = c.byte() < 220 ? t + 1 + c.below(100) : value(c);
  }
  // One byte value in sixteen leaves the dataset out.
  if (c.byte() < 240) write_reals(d, "times", times, {nt});
  const std::size_t nc = columns.size();
  std::vector<double> plane;
  // The order is time, node, column. With 3 nodes and 2 columns, the first column of node 1 at
  // time 1 (counting from 0) is value (1*3 + 1)*2 = 8.
  for (std::size_t i = nt * nn * nc; i > 0; --i) plane.push_back(value(c));
  if (c.byte() < 240) write_reals(d, "thermalNodesRealData", plane, {nt, nn, nc});
  // Without this the thermal values would stay in front and be written as the fluid ones.
  plane.clear();
  for (std::size_t i = nt * nf * nc; i > 0; --i) plane.push_back(value(c));
  if (nf > 0) write_reals(d, "fluidNodesRealData", plane, {nt, nf, nc});

  // The groups are closed before the file, since HDF5 by default keeps a file open while objects
  // in it are.
  H5Gclose(d);
  H5Gclose(a);
  return H5Fclose(f) >= 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_scratch_folder("tmd_load");
  unit_capture(kStdoutUnit);
  if (!testing::load_model(*testing::bundled_model("example"))) {
    std::fprintf(stderr, "tmd_load: the model could not be loaded\n");
    std::abort();
  }
  unit_captured(kStdoutUnit);
  return 0;
}

// The model is loaded only once, so this does not go through guarded, which resets the run-time
// state after each pass.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Choices c(data, size);
  if (!write_tmd(c, "FUZZ.TMD")) return 0;
  // Drawn after the file's content, so a short input asks for time 0.0 with nsmd 0.
  const double time = value(c);
  const std::int32_t nsmd = static_cast<std::int32_t>(c.below(2));
  unit_capture(kStdoutUnit);
  const int code = testing::exit_code_of([&] { LOADT("FUZZ.TMD", time, nsmd); });
  // A run ended inside the reader leaves its file open: close it and
  // whatever else the reader held, as the reset of the run-time does.
  tmdl_close();
  // Follows the close, which still needs the state being replaced here.
  tmdl = TmdlState{};
  // A code of -1 means LOADT returned by itself; the sweep over remaining HDF5 objects is for runs
  // that were ended midway.
  if (code != -1 && hdf5_holds_objects()) hdf5_close_objects();
  unit_captured(kStdoutUnit);
  message_counters_reset();
  return 0;
}
