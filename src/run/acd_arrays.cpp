// The ACD arrays load. The walk holds one node per model group on the path
// from the main model to the submodel being loaded, with the groups it keeps
// open; the array descriptions of one submodel live from acda_getarraydata to
// acda_updatearraypointers. Every count the file gives is checked against the
// data it describes before a value is placed.
#include "run/acd_arrays.h"

#include <hdf5.h>
#include <hdf5_hl.h>

#include <algorithm>
#include <limits>
#include <string>

#include "platform/edit.h"
#include "platform/hdf5_handles.h"
#include "store/messages.h"

namespace tna {
namespace {

struct WalkNode {
  Text<24> name;
  std::int32_t level = 0;
  hid_t group = -1;      // the model group; the main node holds the file itself
  hid_t submodels = -1;  // its open Submodels group
};

struct ArrayInfo {
  Text<19> name;
  std::int32_t type = 0;
  std::int32_t size = 0;
  std::int32_t header_length = 0;
  std::int32_t dimensions = 0;
  std::int32_t dimension[3] = {0, 0, 0};
};

hid_t mfileid = -1;
std::string mfilename;
std::string failed_before;  // the file whose open failed, and was shown, at the previous open
std::vector<WalkNode> walk;  // walk.front() the main model, walk.back() the current submodel
std::vector<ArrayInfo> marrayinfolist;

// Submodel groups deeper than this are not visited by the sizing pass: a
// file whose links loop back to an ancestor group would otherwise recurse
// without end.
constexpr int kMaxGroupDepth = 1000;

// Whether location has a link of that one-component name (case included).
bool has_link(hid_t location, std::string_view name) {
  if (location < 0 || name.empty() || name.find('/') != std::string_view::npos) return false;
  const std::string n(name);
  return H5Lexists(location, n.c_str(), H5P_DEFAULT) > 0;
}

hid_t open_group(hid_t location, std::string_view name) {
  if (!has_link(location, name)) return -1;
  const std::string n(name);
  const hid_t g = H5Gopen2(location, n.c_str(), H5P_DEFAULT);
  return g < 0 ? -1 : g;
}

void close_group(hid_t& g) {
  if (g >= 0 && H5Iis_valid(g) > 0) H5Gclose(g);
  g = -1;
}

// The int attribute `name` of the object `object` below location; 0 when absent.
std::int32_t int_attribute(hid_t location, const char* object, const char* name) {
  int value = 0;
  if (H5Aexists_by_name(location, object, name, H5P_DEFAULT) <= 0) return 0;
  if (H5LTget_attribute_int(location, object, name, &value) < 0) return 0;
  return value;
}

void release(WalkNode& node) {
  close_group(node.submodels);
  if (&node != &walk.front()) close_group(node.group);
}

void count_group(hid_t group, int depth, std::int64_t& ints, std::int64_t& reals) {
  if (const hid_t data = open_group(group, "ModelData"); data >= 0) {
    if (has_link(data, "Arrays")) {
      reals += std::max<std::int32_t>(0, int_attribute(data, "Arrays", "numberOfArrayValues"));
      ints += std::max<std::int32_t>(0, int_attribute(data, "Arrays", "numberOfArrayIndexValues"));
    }
    hid_t d = data;
    close_group(d);
  }
  if (depth >= kMaxGroupDepth) return;
  hid_t submodels = open_group(group, "Submodels");
  if (submodels < 0) return;
  H5G_info_t info{};
  if (H5Gget_info(submodels, &info) >= 0) {
    for (hsize_t i = 0; i < info.nlinks; ++i) {
      char name[25] = {};
      if (H5Lget_name_by_idx(submodels, ".", H5_INDEX_NAME, H5_ITER_INC, i, name, sizeof name, H5P_DEFAULT) < 0) {
        continue;
      }
      hid_t child = open_group(submodels, name);
      if (child < 0) continue;
      count_group(child, depth + 1, ints, reals);
      close_group(child);
    }
  }
  close_group(submodels);
}

// Opens the model group `name` inside parent's Submodels group (opened on
// first use); -1 when the parent has no group or no such member.
hid_t child_group(WalkNode& parent, std::string_view name) {
  if (parent.group < 0) return -1;
  if (parent.submodels < 0) parent.submodels = open_group(parent.group, "Submodels");
  return open_group(parent.submodels, trim_right(name));
}

std::int32_t clamp_count(std::int64_t n) {
  return static_cast<std::int32_t>(std::min<std::int64_t>(n, std::numeric_limits<std::int32_t>::max()));
}

// Reads the first `rows` values of the member `member` of a one-dimensional
// compound dataset (or of a plain one-dimensional dataset when member is
// null) as mem_type into buffer. False when the dataset holds fewer rows.
bool read_rows(hid_t group, const char* dataset, const char* member, hid_t mem_type, std::size_t element,
               hsize_t rows, void* buffer) {
  const hid_t set = H5Dopen2(group, dataset, H5P_DEFAULT);
  if (set < 0) return false;
  bool ok = false;
  const hid_t space = H5Dget_space(set);
  hsize_t extent[1] = {0};
  if (space >= 0 && H5Sget_simple_extent_ndims(space) == 1 && H5Sget_simple_extent_dims(space, extent, nullptr) == 1 &&
      extent[0] >= rows) {
    hid_t type = mem_type;
    if (member != nullptr) {
      type = H5Tcreate(H5T_COMPOUND, element);
      H5Tinsert(type, member, 0, mem_type);
    }
    const hsize_t start[1] = {0}, count[1] = {rows};
    const hid_t memory = H5Screate_simple(1, count, nullptr);
    H5Sselect_hyperslab(space, H5S_SELECT_SET, start, nullptr, count, nullptr);
    const H5PropertyList transfer = transfer_for(set, type, rows);
    ok = H5Dread(set, type, memory, space, transfer.get(), buffer) >= 0;
    H5Sclose(memory);
    if (member != nullptr) H5Tclose(type);
  }
  if (space >= 0) H5Sclose(space);
  H5Dclose(set);
  return ok;
}

bool read_information(hid_t arrays, std::int32_t na) {
  const auto rows = static_cast<hsize_t>(na);
  marrayinfolist.assign(static_cast<std::size_t>(na), ArrayInfo{});
  std::vector<char> names(static_cast<std::size_t>(na) * 19);
  const hid_t text = H5Tcopy(H5T_C_S1);
  H5Tset_size(text, 19);
  H5Tset_strpad(text, H5T_STR_NULLPAD);
  bool ok = read_rows(arrays, "ArrayInformation", "arrayName", text, 19, rows, names.data());
  H5Tclose(text);
  std::vector<std::int32_t> column(static_cast<std::size_t>(na));
  const char* members[] = {"arrayType", "size", "numberOfDimensions", "dimension1", "dimension2", "dimension3"};
  for (int k = 0; k < 6 && ok; ++k) {
    ok = read_rows(arrays, "ArrayInformation", members[k], H5T_NATIVE_INT32, 4, rows, column.data());
    for (std::size_t r = 0; ok && r < column.size(); ++r) {
      ArrayInfo& a = marrayinfolist[r];
      std::int32_t* words[] = {&a.type, &a.size, &a.dimensions, &a.dimension[0], &a.dimension[1], &a.dimension[2]};
      *words[k] = column[r];
    }
  }
  for (std::size_t r = 0; ok && r < marrayinfolist.size(); ++r) {
    std::string name(names.data() + 19 * r, 19);
    std::replace(name.begin(), name.end(), '\0', ' ');
    marrayinfolist[r].name = name;
  }
  return ok;
}

// The Table header of a, appended to ints; false when its extents are not
// positive, its values do not fit 32 bits or its reals are too few.
bool table_header(const ArrayInfo& a, std::vector<std::int64_t>& ints) {
  const std::int64_t n1 = a.dimension[0], n2 = a.dimension[1], n3 = a.dimension[2];
  if (a.dimensions == 2) {
    if (n1 < 1 || n2 < 1 || a.size < n1 * n2 + n1 + n2) return false;
    ints.insert(ints.end(), {2, 1, 2, 2, n1, n1 * n2 + 1});
    for (std::int64_t i = 1; i <= n1; ++i) ints.insert(ints.end(), {n2, n1 * n2 + n1 + 1, (i - 1) * n2 + 1});
    return true;
  }
  // Three variables: extents bounded first so that no product overflows.
  constexpr std::int64_t kBig = std::numeric_limits<std::int32_t>::max();
  if (n1 < 1 || n2 < 1 || n3 < 1 || n1 > kBig || n2 > kBig || n1 * n2 > kBig) return false;
  if (a.size < n1 * n2 * n3 + n1 + n2 + n3) return false;
  const std::int64_t points = n1 * n2 * n3;
  ints.insert(ints.end(), {3, 1, 2, 3, 3 * n1 * n2 + 2 * n1 + 2});
  for (std::int64_t i = 1; i <= n1; ++i) {
    ints.insert(ints.end(), {n2, points + n1 + 1});
    for (std::int64_t l = 1; l <= n2; ++l) {
      ints.insert(ints.end(), {n3, points + n1 + n2 + 1, ((i - 1) * n2 + (l - 1)) * n3 + 1});
    }
  }
  ints.insert(ints.end(), {n1, points + 1});
  for (std::int64_t i = 1; i <= n1; ++i) ints.push_back((i - 1) * (3 * n2 + 2) + 2);
  return true;
}

// GenerateIntegerArrayData, with the group's counts checked: the header
// words and reals of its arrays must lie within ni and nr.
bool generate_integer_array_data(std::int32_t ni, std::int32_t nr, std::vector<std::int32_t>& ints) {
  std::vector<std::int64_t> words;
  std::int64_t reals = 0;
  for (ArrayInfo& a : marrayinfolist) {
    if (a.size < 0) return false;
    reals += a.size;
    if (a.type != 4) {
      a.header_length = 0;
      continue;
    }
    if (a.dimensions != 2 && a.dimensions != 3) consistency_stop("(acda)GenerateIntegerArrayData");
    const std::size_t before = words.size();
    if (!table_header(a, words)) return false;
    if (words.size() > static_cast<std::size_t>(ni)) return false;
    a.header_length = static_cast<std::int32_t>(words.size() - before);
  }
  if (reals > nr) return false;
  constexpr std::int64_t kBig = std::numeric_limits<std::int32_t>::max();
  if (std::any_of(words.begin(), words.end(), [](std::int64_t w) { return w > kBig; })) return false;
  ints.assign(static_cast<std::size_t>(ni), 0);
  std::copy(words.begin(), words.end(), ints.begin());
  return true;
}

}  // namespace

void acda_open(std::string_view model_name, bool repeat_box) {
  acda_close();
  mfilename = std::string(trim_right(model_name)) + ".acd";
  const bool shown = !repeat_box && mfilename == failed_before;
  failed_before.clear();
  if (mfilename.size() > 500) {
    if (!shown) {
      ERRNEW("ACD file name too long@Initialising ACD Arrays Load@Maximum filename length: " + edit_I(500, 3), 1,
             1, "(acda)OpenFile");
    }
    failed_before = mfilename;
    mfilename.resize(500);
  } else {
    const H5QuietErrors quiet;
    int refused = 0;
    mfileid = hdf5_open_input(mfilename, refused);
    if (mfileid < 0) {
      mfileid = -1;
      if (!shown) {
        ERRNEW("Cannot open ACD file@Initialising ACD Arrays Load@ACD file name: " + mfilename + "@" +
                   file_refusal_text(mfilename, refused, FileUse::Read),
               1, 2, "(acda)OpenFile");
      }
      failed_before = mfilename;
    }
  }
  WalkNode main;
  main.name = model_name;
  main.group = mfileid;
  walk.assign(1, main);
}

void acda_close() {
  // Nothing open: no HDF5 call, which would start the library up again
  // after a reset closed it.
  if (walk.empty() && mfileid < 0) {
    marrayinfolist.clear();
    return;
  }
  {
    const H5QuietErrors quiet;
    while (!walk.empty()) {
      release(walk.back());
      walk.pop_back();
    }
    if (mfileid >= 0 && H5Iis_valid(mfileid) > 0) H5Fclose(mfileid);
  }
  mfileid = -1;
  marrayinfolist.clear();
}

void acda_getnumberofarrayvalues(std::int32_t& num_index_values, std::int32_t& num_real_values) {
  num_index_values = 0;
  num_real_values = 0;
  if (mfileid < 0) return;
  const H5QuietErrors quiet;
  std::int64_t ints = 0, reals = 0;
  count_group(mfileid, 0, ints, reals);
  num_index_values = clamp_count(ints);
  num_real_values = clamp_count(reals);
}

void acda_movenextsubmodel(std::string_view name, std::int32_t level) {
  if (walk.empty()) return;
  const H5QuietErrors quiet;
  // Back to the main model, or up to the parent of the new node.
  while (walk.size() > 1 && (level <= 0 || walk.back().level >= level)) {
    release(walk.back());
    walk.pop_back();
  }
  if (level <= 0) return;
  WalkNode node;
  node.name = name;
  node.level = level;
  node.group = child_group(walk.back(), name);
  walk.push_back(node);
}

void acda_getarraydata(std::int32_t& na, std::int32_t& nr, std::int32_t& ni, std::vector<double>& reals,
                       std::vector<std::int32_t>& ints, std::int32_t& status) {
  na = nr = ni = 0;
  status = 0;
  reals.clear();
  ints.clear();
  marrayinfolist.clear();
  if (walk.empty() || walk.back().group < 0) return;
  const H5QuietErrors quiet;
  hid_t data = open_group(walk.back().group, "ModelData");
  hid_t arrays = open_group(data, "Arrays");
  if (arrays >= 0) {
    const std::int32_t n_arrays = int_attribute(data, "Arrays", "numberOfArrays");
    const std::int32_t n_reals = int_attribute(data, "Arrays", "numberOfArrayValues");
    const std::int32_t n_ints = int_attribute(data, "Arrays", "numberOfArrayIndexValues");
    // A group without arrays places nothing, whatever its value counts say.
    if (n_arrays > 0) {
      bool ok = n_reals >= 0 && n_ints >= 0 && read_information(arrays, n_arrays);
      if (ok) {
        reals.assign(static_cast<std::size_t>(n_reals), 0.0);
        ok = n_reals == 0 ||
             read_rows(arrays, "ArrayData", nullptr, H5T_NATIVE_DOUBLE, 8, static_cast<hsize_t>(n_reals), reals.data());
      }
      ok = ok && generate_integer_array_data(n_ints, n_reals, ints);
      if (ok) {
        na = n_arrays;
        nr = n_reals;
        ni = n_ints;
      } else {
        status = 1;
        reals.clear();
        ints.clear();
        marrayinfolist.clear();
        ERRNEW("ACD arrays do not match their counts@Loading ACD Arrays@ACD file name: " + mfilename +
                   "@Model group: " + std::string(walk.back().name.trimmed()),
               1, 3, "(acda)GetArrayData");
      }
    }
  }
  close_group(arrays);
  close_group(data);
}

void acda_updatearraypointers(std::int32_t na, std::int32_t nint, std::int32_t nreal,
                              Slice1<std::int32_t> infopointers, Slice1<std::int32_t> info,
                              Slice1<Text<18>> names, std::int32_t infostart, std::int32_t first, std::int32_t last,
                              std::int32_t& status) {
  status = 0;
  std::int64_t r = std::int64_t{nreal} + 1;
  std::int64_t h = std::int64_t{nint} + 1;
  const std::int64_t n = std::min<std::int64_t>(na, static_cast<std::int64_t>(marrayinfolist.size()));
  for (std::int64_t k = 1; k <= n; ++k) {
    const ArrayInfo& a = marrayinfolist[static_cast<std::size_t>(k - 1)];
    // The 19th character of the ACD name must be blank; the first 18 decide.
    const bool can_match = a.name[18] == ' ';
    for (std::int64_t j = std::max<std::int64_t>(first, 0) + 1; can_match && j <= last && j <= names.size(); ++j) {
      if (std::string_view(names(j).c, 18) != std::string_view(a.name.c, 18)) continue;
      const std::int64_t p = std::int64_t{infostart} + (j <= infopointers.size() ? infopointers(j) : 0);
      const std::int64_t words = a.type == 2 ? 3 : 5;
      // The descriptor must lie in this block's part of the information list.
      if (p < std::int64_t{infostart} + 1 || p + words - 1 > info.size()) {
        status = 1;
      } else if (a.type == 2) {
        info(p + 1) = a.size;
        info(p + 2) = static_cast<std::int32_t>(r);
      } else {
        info(p + 1) = a.header_length;
        info(p + 2) = static_cast<std::int32_t>(h);
        info(p + 3) = a.size;
        info(p + 4) = static_cast<std::int32_t>(r);
      }
      break;
    }
    r += a.size;
    h += a.header_length;
  }
  marrayinfolist.clear();
}

}  // namespace tna
