// Writing an ACD file: one model group per model, the main model's at the
// root, a submodel's inside its parent's `Submodels` group. Integers are
// written as 32-bit, reals as 64-bit little-endian values, strings as
// fixed-length null-padded texts.
#include "support/acd_writer.h"

#include <hdf5.h>
#include <hdf5_hl.h>

#include <algorithm>
#include <cstring>

namespace tna::testing {
namespace {

// Counts failed HDF5 calls of one write.
struct Writer {
  // Rises by one for each failed call that passes through check or check_status; write_acd reports
  // success only when it is still 0.
  int failures = 0;
  // Hands the identifier back unchanged, so a creating call can be checked and stored in one
  // expression. HDF5 marks failure with a negative identifier.
  hid_t check(hid_t id) {
    if (id < 0) ++failures;
    return id;
  }
  void check_status(herr_t rc) {
    if (rc < 0) ++failures;
  }

  // A failed creation returns a negative id. Writing goes on with it: HDF5 refuses calls on such a
  // location, which raises the failure count further, and close_group skips it.
  hid_t group(hid_t parent, const char* name) {
    return check(H5Gcreate2(parent, name, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
  }
  void close_group(hid_t g) {
    if (g >= 0) H5Gclose(g);
  }
  // A scalar attribute `name` of the object at path `object` below `location`.
  void scalar_attribute(hid_t location, const char* object, const char* name, hid_t type, const void* value) {
    const hid_t space = H5Screate(H5S_SCALAR);
    // The attribute is attached by path, so the object must already exist under `location`. That
    // is why callers create the group or dataset first and add its attributes afterwards.
    const hid_t a = check(H5Acreate_by_name(location, object, name, type, space, H5P_DEFAULT, H5P_DEFAULT,
                                            H5P_DEFAULT));
    if (a >= 0) {
      // The memory type is chosen from the stored type: `value` must point to a 32-bit integer for
      // H5T_STD_I32LE and to a double otherwise. HDF5 converts to the stored byte order.
      check_status(H5Awrite(a, type == H5T_STD_I32LE ? H5T_NATIVE_INT32 : H5T_NATIVE_DOUBLE, value));
      H5Aclose(a);
    }
    H5Sclose(space);
  }
  void int_attribute(hid_t location, const char* object, const char* name, std::int32_t value) {
    scalar_attribute(location, object, name, H5T_STD_I32LE, &value);
  }
  void real_attribute(hid_t location, const char* object, const char* name, double value) {
    scalar_attribute(location, object, name, H5T_IEEE_F64LE, &value);
  }
  void dataset(hid_t location, const char* name, hid_t type, const std::vector<hsize_t>& shape, const void* data) {
    // The rank is the number of entries in `shape`, and as many elements as their product are read
    // from `data`.
    check_status(H5LTmake_dataset(location, name, static_cast<int>(shape.size()), shape.data(), type, data));
  }
  void ints(hid_t location, const char* name, const std::vector<std::int32_t>& v) {
    dataset(location, name, H5T_STD_I32LE, {v.size()}, v.data());
  }
  void reals(hid_t location, const char* name, const std::vector<double>& v, std::vector<hsize_t> shape = {}) {
    // Without a shape the values become a one-dimensional dataset. With one, its product must
    // equal v.size(), because the length is not compared here.
    if (shape.empty()) shape = {v.size()};
    dataset(location, name, H5T_IEEE_F64LE, shape, v.data());
  }
};

// A fixed-length string type wide enough for every text given (at least 1).
hid_t string_type(std::size_t width) {
  // H5T_C_S1 is predefined and cannot be changed, so a copy is adjusted. The caller owns that copy
  // and has to close it.
  const hid_t t = H5Tcopy(H5T_C_S1);
  // HDF5 refuses a string type of size 0.
  H5Tset_size(t, std::max<std::size_t>(width, 1));
  // With null padding a text may fill the whole width; no byte is reserved for a terminator.
  H5Tset_strpad(t, H5T_STR_NULLPAD);
  return t;
}

// A compound dataset written member by member from rows of bytes.
class CompoundTable {
 public:
  // The row count is fixed here. Declare all members next, then set values, then write, because
  // the row stride depends on the complete member list.
  explicit CompoundTable(std::size_t rows) : rows_(rows) {}
  ~CompoundTable() {
    // Closes just the string types made by text_member. Types passed to member, such as the
    // predefined native ones, stay with the caller.
    for (hid_t t : owned_) H5Tclose(t);
  }
  void member(const char* name, hid_t type) {
    // Members are packed without gaps, each starting where the one before ended. Text, integer,
    // text, integer with width 5 gives offsets 0, 5, 9 and 14 and rows of 18 bytes. The name is
    // kept as a pointer, so it must live until write.
    members_.push_back({name, type, size_});
    size_ += H5Tget_size(type);
  }
  void text_member(const char* name, std::size_t width) {
    const hid_t t = string_type(width);
    owned_.push_back(t);
    member(name, t);
  }
  void set(std::size_t row, std::size_t member, const void* value, std::size_t n) {
    // Allocates the zeroed rows on the first call and changes nothing later, as long as no member
    // is added in between.
    bytes_.resize(rows_ * size_);
    // With the 18-byte rows above, member 3 of row 1 starts at byte 18 + 14 = 32. Rows and members
    // count from 0, and `n` must not exceed the member's size.
    std::memcpy(bytes_.data() + row * size_ + members_[member].offset, value, n);
  }
  void set_text(std::size_t row, std::size_t member, const std::string& text) {
    const std::size_t width = H5Tget_size(members_[member].type);
    // Longer texts are cut to the member's width and shorter ones filled with nulls, so the whole
    // field is written.
    std::string s = text.substr(0, width);
    s.resize(width, '\0');
    set(row, member, s.data(), width);
  }
  void write(Writer& w, hid_t location, const char* name) {
    // Needed when set was never called, for instance for a table without rows.
    bytes_.resize(rows_ * size_);
    // HDF5 does not accept a compound type of size 0.
    const hid_t type = H5Tcreate(H5T_COMPOUND, std::max<std::size_t>(size_, 1));
    for (const Member& m : members_) H5Tinsert(type, m.name, m.offset, m.type);
    const hsize_t dims[1] = {rows_};
    const hid_t space = H5Screate_simple(1, dims, nullptr);
    const hid_t set = w.check(H5Dcreate2(location, name, type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
    if (set >= 0) {
      // One type describes both the file and the memory, so the packed rows go out as they lie in
      // bytes_.
      w.check_status(H5Dwrite(set, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, bytes_.data()));
      H5Dclose(set);
    }
    H5Sclose(space);
    H5Tclose(type);
  }

 private:
  struct Member {
    const char* name;
    hid_t type;
    std::size_t offset;
  };
  std::size_t rows_;
  std::size_t size_ = 0;
  std::vector<Member> members_;
  std::vector<hid_t> owned_;
  std::vector<unsigned char> bytes_;
};

void write_mission(Writer& w, hid_t g, const AcdModelGroup& m) {
  const hid_t mission = w.group(g, "Mission");
  w.int_attribute(g, "Mission", "analysisCaseType", m.case_type);
  // The time count is written even when it is 0, but the dataset is then left out.
  if (m.case_type >= 2) {
    w.int_attribute(g, "Mission", "numberOfTimes", static_cast<std::int32_t>(m.times.size()));
    if (!m.times.empty()) w.reals(mission, "Times", m.times);
  }
  if (m.case_type == 2) w.real_attribute(g, "Mission", "period", m.period);
  if (m.case_type == 3) {
    w.int_attribute(g, "Mission", "numberOfArcs", static_cast<std::int32_t>(m.arcs.size()));
    CompoundTable arcs(m.arcs.size());
    // The order of these names must match the four entries of each arc, since the loop below uses
    // the same index for both.
    for (const char* name : {"start", "startFirst", "endFirst", "endAll"}) arcs.member(name, H5T_NATIVE_DOUBLE);
    for (std::size_t r = 0; r < m.arcs.size(); ++r) {
      for (std::size_t k = 0; k < 4; ++k) arcs.set(r, k, &m.arcs[r][k], sizeof(double));
    }
    arcs.write(w, mission, "OrbitalArcTimes");
  }
  if (m.case_type == 4) {
    // Bands lie between neighbouring edges, so 4 edges make 3 bands.
    w.int_attribute(g, "Mission", "numberOfWavebands", static_cast<std::int32_t>(m.wavebands.size()) - 1);
    w.reals(mission, "Wavebands", m.wavebands);
  }
  w.close_group(mission);
}

void write_heat_load(Writer& w, hid_t parent, const char* name, const AcdHeatLoad& q, const AcdModelGroup& m) {
  const hid_t g = w.group(parent, name);
  w.int_attribute(parent, name, "count", static_cast<std::int32_t>(q.nodes.size()));
  // The group and its count are written in every case, so a quantity without data shows up as
  // count 0.
  if (m.case_type >= 2 && !q.nodes.empty()) {
    w.ints(g, "Nodes", q.nodes);
    // One row per time: 2 times and 3 nodes need 6 values, the first 3 belonging to the first
    // time.
    w.reals(g, "Values", q.values, {m.times.size(), q.nodes.size()});
  }
  w.close_group(g);
}

void write_conductors(Writer& w, hid_t parent, const AcdModelGroup& m) {
  const hid_t g = w.group(parent, "RadiativeConductors");
  const std::size_t n = m.conductors.size();
  w.int_attribute(parent, "RadiativeConductors", "count", static_cast<std::int32_t>(n));
  if (m.case_type >= 2 && n > 0) {
    std::size_t width = 1;
    // Both path columns share the longest path's width, which stays at least 1 when all paths are
    // blank.
    for (const AcdNodePair& p : m.conductors) width = std::max({width, p.path_i.size(), p.path_j.size()});
    CompoundTable pairs(n);
    pairs.text_member("relativeSubmodelPathI", width);
    pairs.member("nodeNumberI", H5T_NATIVE_INT32);
    pairs.text_member("relativeSubmodelPathJ", width);
    pairs.member("nodeNumberJ", H5T_NATIVE_INT32);
    for (std::size_t r = 0; r < n; ++r) {
      // Member numbers 0 to 3 follow the order of the declarations above.
      pairs.set_text(r, 0, m.conductors[r].path_i);
      pairs.set(r, 1, &m.conductors[r].node_i, 4);
      pairs.set_text(r, 2, m.conductors[r].path_j);
      pairs.set(r, 3, &m.conductors[r].node_j, 4);
    }
    pairs.write(w, g, "NodePairs");
    std::vector<hsize_t> shape = {m.times.size(), n};
    // Type 4 adds the band as the fastest-running index: 2 times, 3 conductors and 4 edges give 2
    // x 3 x 3 = 18 values.
    if (m.case_type == 4) shape.push_back(m.wavebands.size() - 1);
    w.reals(g, "Values", m.conductor_values, shape);
  }
  w.close_group(g);
}

void write_arrays(Writer& w, hid_t model_data, const AcdModelGroup& m) {
  const hid_t g = w.group(model_data, "Arrays");
  std::vector<double> data;
  // The values of all arrays are laid end to end in list order; an array starts after the summed
  // sizes of those before it.
  for (const AcdArray& a : m.arrays) data.insert(data.end(), a.values.begin(), a.values.end());
  w.int_attribute(model_data, "Arrays", "numberOfArrays", static_cast<std::int32_t>(m.arrays.size()));
  w.int_attribute(model_data, "Arrays", "numberOfArrayValues", static_cast<std::int32_t>(data.size()));
  // Taken from the description as given, not computed from the arrays.
  w.int_attribute(model_data, "Arrays", "numberOfArrayIndexValues", m.array_index_values);
  w.reals(g, "ArrayData", data);
  CompoundTable info(m.arrays.size());
  info.text_member("arrayName", 19);
  for (const char* name : {"arrayType", "size", "numberOfDimensions", "dimension1", "dimension2", "dimension3"}) {
    info.member(name, H5T_NATIVE_INT32);
  }
  for (std::size_t r = 0; r < m.arrays.size(); ++r) {
    const AcdArray& a = m.arrays[r];
    const std::int32_t size = static_cast<std::int32_t>(a.values.size());
    // Same order as the integer members declared above; they are members 1 to 6 because the name
    // is member 0.
    const std::int32_t words[6] = {a.type, size, a.dimensions, a.dimension1, a.dimension2, a.dimension3};
    info.set_text(r, 0, a.name);
    for (std::size_t k = 0; k < 6; ++k) info.set(r, k + 1, &words[k], 4);
  }
  info.write(w, g, "ArrayInformation");
  w.close_group(g);
}

void write_model_data(Writer& w, hid_t g, const AcdModelGroup& m) {
  // Type 0 needs ModelData only to hold arrays.
  if (m.case_type == 0 && m.arrays.empty()) return;
  const hid_t data = w.group(g, "ModelData");
  if (m.case_type >= 1) {
    // The dataset comes before its count, which is an attribute of it, and is created even for an
    // empty list.
    w.ints(data, "NodeList", m.static_nodes);
    w.int_attribute(data, "NodeList", "count", static_cast<std::int32_t>(m.static_nodes.size()));
    if (!m.static_nodes.empty()) {
      const hid_t s = w.group(data, "Static");
      w.reals(s, "AlbedoFluxes", m.static_albedo);
      w.reals(s, "PlanetFluxes", m.static_planet);
      w.reals(s, "RemainderFluxes", m.static_remainder);
      w.reals(s, "SolarFluxes", m.static_solar);
      w.close_group(s);
    }
    // Written for type 1 too, where write_heat_load and write_conductors store only the counts.
    const hid_t t = w.group(data, "TimeDependent");
    write_heat_load(w, t, "AlbedoFluxes", m.albedo, m);
    write_heat_load(w, t, "PlanetFluxes", m.planet, m);
    write_heat_load(w, t, "RemainderFluxes", m.remainder, m);
    write_heat_load(w, t, "SolarFluxes", m.solar, m);
    write_conductors(w, t, m);
    w.close_group(t);
  }
  if (!m.arrays.empty()) write_arrays(w, data, m);
  w.close_group(data);
}

void write_model_group(Writer& w, hid_t g, const AcdModelGroup& m) {
  write_mission(w, g, m);
  write_model_data(w, g, m);
  const hid_t submodels = w.group(g, "Submodels");
  for (const auto& [name, child] : m.submodels) {
    const hid_t c = w.group(submodels, name.c_str());
    // Recursion ends at a group whose submodel list is empty; its `Submodels` group is still
    // created.
    if (c >= 0) write_model_group(w, c, child);
    w.close_group(c);
  }
  w.close_group(submodels);
}

}  // namespace

std::optional<AcdModelGroup> bundled_acd(std::string_view name) {
  AcdModelGroup g;
  if (name == "badtype") {
    // Matches none of the single-type branches, but as it is at least 2 the file still gets a time
    // count of 0.
    g.case_type = 5;
    return g;
  }
  if (name != "acdramp") return std::nullopt;
  g.case_type = 2;
  g.times = {0.0, 1000.0};
  g.period = 1000.0;
  g.solar.nodes = {1};
  g.solar.values = {0.0, 1000.0};
  return g;
}

bool write_acd(const std::string& path, const AcdModelGroup& root) {
  Writer w;
  // An existing file at the path is replaced.
  const hid_t file = w.check(H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT));
  if (file < 0) return false;
  write_model_group(w, file, root);
  // Closing is checked as well, since buffered data may reach the disk only now.
  w.check_status(H5Fclose(file));
  return w.failures == 0;
}

}  // namespace tna::testing
