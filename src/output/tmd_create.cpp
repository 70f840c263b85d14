// Creating a TMD file and its fixed content in the layout the appender and
// the reader share: attributes, the model table, node lists, column lists,
// conductor lists and the empty record datasets. Reads the TMD request, the
// model directory, node numbers and control constants STEFAN and TABS;
// leaves the slot's file, groups and record datasets open.
#include "output/tmd_create.h"

#include <cstring>
#include <string>
#include <vector>

#include "output/tmd_conductor_lists.h"
#include "output/tmd_layout.h"
#include "output/tmd_request.h"
#include "output/tmd_slots.h"
#include "platform/hdf5_handles.h"
#include "platform/text.h"
#include "platform/units.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/submodel_paths.h"

namespace tna {
namespace {

// Builds a TMD file up to the point where records can be appended. tmdcreatefile resets the slot
// and makes the file, its two groups and two constants; tmdcreatedatasets then works from the
// request stored in tmv, writing attributes, tables and lists in full and making the record
// datasets with zero records. The request must be stored between the two calls, because the second
// finds its slot through tmv.fileindex. Each node or conductor list is made before the record
// datasets that go with it, since its row count fixes their size. Ids and counts pass between the
// steps through the slot, and a nonzero status stops the rest.
TmdSlot& request_slot() { return tmd_slot(tmv.fileindex); }

// Overwrites status without reading it, so a caller with an earlier failure must test that first,
// as tmdcreatefile does between the two constants.
void double_attribute(hid_t location, const char* name, double value, std::int32_t& status) {
  const H5Space scalar(H5Screate(H5S_SCALAR));
  if ((status = hdf5_status(scalar.get())) != 0) return;
  const H5Attribute attribute(H5Acreate2(location, name, H5T_NATIVE_DOUBLE, scalar.get(), H5P_DEFAULT, H5P_DEFAULT));
  if ((status = hdf5_status(attribute.get())) != 0) return;
  status = hdf5_status(H5Awrite(attribute.get(), H5T_NATIVE_DOUBLE, &value));
}

// Writes a fully built dataset once and releases it.
void write_whole(hid_t location, const char* name, hid_t type, int rank, const hsize_t* shape,
                 const hsize_t* chunk, const void* data, std::int32_t& status) {
  // hsrdatasetcreate leaves the id alone when it fails early, so it starts as an invalid one. The
  // handle takes it before the status is tested, which also releases the dataset when the write
  // below fails.
  hid_t id = -1;
  // The shape serves as the maximum shape too, so a dataset written this way cannot grow later.
  hsrdatasetcreate(location, chunk, rank, shape, shape, name, type, id, status);
  const H5DataSet dataset(id);
  if (status != 0) return;
  status = hdf5_status(H5Dwrite(dataset.get(), type, H5S_ALL, H5S_ALL, H5P_DEFAULT, data));
}

// The node list of one kind: (user number, model row) of every selected node
// of the kind, in selection order.
void node_list_create(hid_t location, bool thermal, std::int32_t& rows, std::int32_t& status) {
  const TmvThermalModelVariables_t& r = tmv;
  const std::int32_t NT = r.numberofthermalnodes;
  rows = 0;
  std::vector<std::int32_t> list;
  std::vector<std::int32_t>& listed = request_slot().listed_nodes[thermal ? 0 : 1];
  // The slot keeps the model node numbers beside the file's list, so a list left from an earlier
  // request must go first.
  listed.clear();
  for (std::int32_t i = 1; i <= r.numselectednodes; ++i) {
    const std::int32_t node = r.selectednodes(i);
    // Thermal nodes are numbered 1 to NT and fluid nodes follow. Stopping at the first fluid node
    // relies on the selection holding its thermal nodes first. With NT = 10 and the selection 3,
    // 7, 12, the thermal list takes 3 and 7 and stops at 12; the fluid list skips 3 and 7 and
    // looks up 12 as fluid node 2.
    if (thermal && node > NT) break;
    if (!thermal && node <= NT) continue;
    list.push_back(thermal ? gar_thermalnodenums(node) : gar_fluidnodenums(node - NT));
    // The two numbers of a node lie side by side, which is the row order that the shape [rows][2]
    // makes H5Dwrite read.
    list.push_back(NDSSMD(node));
    listed.push_back(node);
    ++rows;
  }
  // With no node of the kind selected there is no dataset and status stays as it came in;
  // node_objects_create sees the zero and makes nothing more for the kind.
  if (rows <= 0) return;
  const hsize_t shape[2] = {static_cast<hsize_t>(rows), 2};
  const hsize_t chunk[2] = {tmd_row_chunk(shape[0]), 2};
  write_whole(location, thermal ? kTmdThermalNodes.nodes : kTmdFluidNodes.nodes, H5T_NATIVE_INT, 2, shape, chunk,
              list.data(), status);
}

// The codes of the columns of one list of a kind of node that the request
// selects.
std::vector<std::int32_t> request_column_codes(const TmdNodeLayout& layout, TmdList list) {
  // Flags and user attribute counts come from the stored request, so the codes are those of the
  // request in force at the time of the call.
  const TmvThermalModelVariables_t& r = tmv;
  return tmd_column_codes(layout, list, r.nodeattributeflags, r.numuserrealattributes, r.numuserintegerattributes,
                          r.numuserstringattributes);
}

// A column list: the names of the selected columns of one list; length :=
// its K when the status is 0.
void column_list_create(hid_t location, const char* name, const TmdNodeLayout& layout, TmdList list,
                        std::int32_t& length, std::int32_t& status) {
  const TmvThermalModelVariables_t& r = tmv;
  const std::vector<std::int32_t> codes = request_column_codes(layout, list);
  const std::span<const TmdColumn> fixed = list == TmdList::kReal ? layout.fixed_real : layout.fixed_string;
  std::string names;
  for (const std::int32_t code : codes) {
    // Codes from 100 up pack two numbers for a user attribute: code 302 gives 302 % 100 = 2 and
    // 302 / 100 = 3, passed in that order. Codes below 100 are looked up in the layout's fixed
    // columns.
    if (code >= 100) {
      names += r.user_attribute_name(code % 100, code / 100).view();
      continue;
    }
    for (const TmdColumn& c : fixed) {
      // The names form one run of cells, each kTmdColumnNameLength wide, so cell i starts at i
      // times that width. A fixed name is padded to fit; a user name is added as it stands and so
      // must already have that width. K counts codes, not names, so each code below 100 needs
      // exactly one match here, or the buffer and the shape disagree.
      if (c.code == code) names += padded(c.name, kTmdColumnNameLength);
    }
  }
  const auto K = static_cast<std::int32_t>(codes.size());
  // An empty list makes no dataset, but its length is still set to 0 below, and datacreate then
  // skips the matching record dataset.
  if (K > 0) {
    const H5Type text = hsrmakestringdatatype(kTmdColumnNameLength);
    const hsize_t shape[1] = {static_cast<hsize_t>(K)};
    write_whole(location, name, text.get(), 1, shape, shape, names.data(), status);
  }
  // After a failure the caller's count keeps its old value, so it must not be used before status
  // is tested.
  if (status == 0) length = K;
}

void real_columns_create(hid_t location, const TmdNodeLayout& layout, std::int32_t& length, std::int32_t& status) {
  column_list_create(location, layout.real_columns, layout, TmdList::kReal, length, status);
}

void string_columns_create(hid_t location, const TmdNodeLayout& layout, std::int32_t& length,
                           std::int32_t& status) {
  column_list_create(location, layout.string_columns, layout, TmdList::kString, length, status);
}

// The node list, column lists and empty record datasets of one kind of node.
void node_objects_create(bool thermal, std::int32_t& status) {
  // The references below point into the slot that the create routines reach through
  // request_slot(). Those calls fill rows, reals, strings and integers behind this function's
  // back, so each value may be read only after the call that sets it: first the node list, then a
  // column list, then the record dataset sized by both.
  TmdSlot& s = request_slot();
  const hid_t set = s.analysisset1id;
  const hid_t group = s.datagroup1id;
  const TmdNodeLayout& layout = thermal ? kTmdThermalNodes : kTmdFluidNodes;
  std::int32_t& rows = thermal ? s.numselectedthermalnodes : s.numselectedfluidnodes;
  std::int32_t& reals = thermal ? s.numrealthermalattributes : s.numrealfluidattributes;
  std::int32_t& strings = thermal ? s.numstringthermalattributes : s.numstringfluidattributes;
  std::int32_t& integers = thermal ? s.numintegerthermalattributes : s.numintegerfluidattributes;
  hid_t& real_data = thermal ? s.thermalnodesrealdatasetid : s.fluidnodesrealdatasetid;
  hid_t& string_data = thermal ? s.thermalnodesstringdatasetid : s.fluidnodesstringdatasetid;
  hid_t& integer_data = thermal ? s.thermalnodesintegerdatasetid : s.fluidnodesintegerdatasetid;

  if (thermal) {
    thermalnodescreate(set, status);
  } else {
    fluidnodescreate(set, status);
  }
  // Column lists and record datasets make sense only with rows, so a kind without selected nodes
  // ends here as a success.
  if (status != 0 || rows <= 0) return;
  if (thermal) {
    thermalnodesrealattrscreate(set, status);
  } else {
    fluidnodesrealattributescreate(set, status);
  }
  if (status == 0) datacreate(real_data, layout.real_data, H5T_NATIVE_DOUBLE, group, reals, rows, status);
  if (status != 0) return;
  if (thermal) {
    thermalnodesstringattrscreate(set, status);
  } else {
    fluidnodesstringattrscreate(set, status);
  }
  if (status == 0) {
    // The text type need only live through datacreate, because HDF5 stores its own copy of the
    // type with the dataset.
    const H5Type text = hsrmakestringdatatype(kTmdStringValueLength);
    datacreate(string_data, layout.string_data, text.get(), group, strings, rows, status);
  }
  // The columns a record of the file must hold again.
  const auto keep = [&](TmdList list) {
    // First index 0 is thermal and 1 fluid, as for listed_nodes; the second is the value of the
    // list kind. A failed step stores nothing.
    if (status == 0) s.listed_columns[thermal ? 0 : 1][static_cast<int>(list)] = request_column_codes(layout, list);
  };
  keep(TmdList::kReal);
  keep(TmdList::kString);
  // Without user integer attributes neither an integer column list nor an integer record dataset
  // is made, and the slot keeps no integer columns from here.
  if (status != 0 || tmv.numuserintegerattributes <= 0) return;
  integerattributescreate(layout.integer_columns, set, integers, status);
  if (status == 0) datacreate(integer_data, layout.integer_data, H5T_NATIVE_INT, group, integers, rows, status);
  keep(TmdList::kInteger);
}

}  // namespace

void hsrdatasetcreate(hid_t location, const hsize_t* chunk, int rank, const hsize_t* shape, const hsize_t* maxshape,
                      const char* name, hid_t type, hid_t& identifier, std::int32_t& status,
                      std::size_t chunk_slots) {
  // Chunking is needed both for the deflate filter and for datasets with an unlimited dimension,
  // so every dataset made here is chunked, even one of fixed size.
  const H5PropertyList create(H5Pcreate(H5P_DATASET_CREATE));
  if ((status = hdf5_status(create.get())) != 0) return;
  status = hdf5_status(H5Pset_chunk(create.get(), rank, chunk));
  if (status == 0) status = hdf5_status(H5Pset_deflate(create.get(), kTmdDeflateLevel));
  // Space is filled when it is allocated, so elements of a chunk that no write has reached read
  // back as the fill value and not as stray bytes.
  if (status == 0) status = hdf5_status(H5Pset_fill_time(create.get(), H5D_FILL_TIME_ALLOC));
  if (status != 0) return;
  const H5Space space(H5Screate_simple(rank, shape, maxshape));
  if ((status = hdf5_status(space.get())) != 0) return;
  // With chunk_slots 0 this handle stays invalid and is not used: the create below takes
  // H5P_DEFAULT, which lets the cache settings of the file apply.
  const H5PropertyList access(chunk_slots == 0 ? H5I_INVALID_HID : H5Pcreate(H5P_DATASET_ACCESS));
  if (chunk_slots != 0) {
    if ((status = hdf5_status(access.get())) != 0) return;
    status = hdf5_status(
        H5Pset_chunk_cache(access.get(), chunk_slots, kTmdChunkCacheBytes, kTmdChunkCachePreemption));
    if (status != 0) return;
  }
  // The only place where identifier is set. An earlier failure leaves the caller's value as it
  // was, while a failed create stores HDF5's negative id.
  identifier = H5Dcreate2(location, name, type, space.get(), H5P_DEFAULT, create.get(),
                          chunk_slots == 0 ? H5P_DEFAULT : access.get());
  status = hdf5_status(identifier);
}

void hsrstringattributecreate(hid_t location, std::size_t n, const char* name, std::string_view value,
                              std::int32_t& status) {
  // A simple space of one element gives the attribute shape [1], unlike the scalar space used for
  // the double constants.
  const hsize_t one[1] = {1};
  const H5Space space(H5Screate_simple(1, one, nullptr));
  if ((status = hdf5_status(space.get())) != 0) return;
  const H5Type text = hsrmakestringdatatype(n);
  if ((status = hdf5_status(text.get())) != 0) return;
  const H5Attribute attribute(H5Acreate2(location, name, text.get(), space.get(), H5P_DEFAULT, H5P_DEFAULT));
  if ((status = hdf5_status(attribute.get())) != 0) return;
  // H5Awrite reads exactly n bytes for a fixed-length string, so the value is brought to n
  // characters first; a shorter view would be read past its end.
  const std::string data = padded(value, n);
  status = hdf5_status(H5Awrite(attribute.get(), text.get(), data.data()));
}

void tmdcreatefile(std::string_view NAME, std::int32_t SLOT, std::int32_t& status) {
  if (!tmd_slot_valid(SLOT)) {
    status = -1;
    return;
  }
  TmdSlot& s = tmd_slot(SLOT);
  // Every id of the slot is forgotten here, so a file still open in it must be closed beforehand,
  // as DmptmdReal does with tmdclosefile. An invalid slot number has returned above, before
  // anything is touched.
  s = TmdSlot{};
  const std::string name(trim_right(NAME));
  // A named pipe in the file's place would hold the HDF5 create, or take the
  // file's bytes, for ever; a directory is refused here too, so that the
  // caller can say what is in the way.
  if (const int refused = file_use_refusal(name, FileUse::Write); refused != 0) {
    status = refused;
    return;
  }
  if ((status = hdf5_status(hdf5_start())) != 0) return;

  const H5PropertyList access(H5Pcreate(H5P_FILE_ACCESS));
  if ((status = hdf5_status(access.get())) != 0) return;
  int mdc_elements = 0;
  std::size_t chunk_slots = 0, chunk_bytes = 0;
  double preemption = 0.0;
  // H5Pset_cache sets all four values at once. Reading the present ones first lets the metadata
  // and slot counts go back unchanged while the byte size and preemption are replaced.
  status = hdf5_status(H5Pget_cache(access.get(), &mdc_elements, &chunk_slots, &chunk_bytes, &preemption));
  if (status == 0) {
    status = hdf5_status(
        H5Pset_cache(access.get(), mdc_elements, chunk_slots, kTmdChunkCacheBytes, kTmdChunkCachePreemption));
  }
  if (status != 0) return;

  s.fileid = hdf5_create_output(name, access.get(), s.removed);
  if ((status = hdf5_status(s.fileid)) != 0) return;
  // The name is stored only once the file exists, so a slot whose create failed keeps its default
  // name. A failure further down leaves the file and any group already made open in the slot.
  s.name = name;
  s.written = file_reached(name);
  if (s.written.empty()) s.written = name;
  s.analysisset1id = H5Gcreate2(s.fileid, kTmdAnalysisSet, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
  if ((status = hdf5_status(s.analysisset1id)) != 0) return;
  double_attribute(s.analysisset1id, kTmdStefanBoltzmann, gcc_getstefan(), status);
  if (status == 0) double_attribute(s.analysisset1id, kTmdTAbs, gcc_gettabs(), status);
  if (status != 0) return;
  s.datagroup1id = H5Gcreate2(s.analysisset1id, kTmdDataGroup, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
  status = hdf5_status(s.datagroup1id);
}

namespace {

// The fixed content of the file of the request's slot, left to the flush.
void fixed_content_create(std::int32_t& status) {
  const TmvThermalModelVariables_t& r = tmv;
  if (!tmd_slot_valid(r.fileindex)) {
    status = -1;
    return;
  }
  TmdSlot& s = request_slot();
  // The helper below acts only on a zero status, so whatever the caller passed in must be cleared
  // first.
  status = 0;
  // Each call tests status before it writes, so after the first failure the remaining attributes
  // are skipped and the first error is the one returned.
  const auto text_attribute = [&](hid_t location, std::size_t n, const char* name, std::string_view value) {
    if (status == 0) hsrstringattributecreate(location, n, name, value, status);
  };
  text_attribute(s.fileid, kTmdModelNameLength, kTmdDescription, r.thejobname.view());
  text_attribute(s.fileid, kTmdFileVersion.size(), kTmdFileVersionName, kTmdFileVersion);
  text_attribute(s.analysisset1id, kTmdModelNameLength, kTmdDescription, r.thejobname.view());
  text_attribute(s.analysisset1id, kTmdDateLength, kTmdDate, r.thejobdate.view());
  text_attribute(s.datagroup1id, kTmdRunDescriptionLength, kTmdDescription, r.description.view());
  text_attribute(s.datagroup1id, kTmdVarnokVersion.size(), kTmdVarnokVersionName, kTmdVarnokVersion);
  text_attribute(s.datagroup1id, kTmdTimeLength, kTmdTime, r.thejobtime.view());
  if (status == 0) modelscreate(s.analysisset1id, status);
  if (status == 0) timescreate(s.datagroup1id, status);

  if (status == 0 && r.wantnodesflag != 0 && r.numberofthermalnodes > 0) node_objects_create(true, status);
  if (status == 0 && r.wantnodesflag != 0 && r.numberoffluidnodes > 0) node_objects_create(false, status);

  if (status != 0 || r.wantconductorsflag == 0) return;
  // Must come before the counts and lists are read, as the loop and the link part below use what
  // it leaves in the slot and in tmdlists. If it fails, the loop does not start.
  getconductorinfo(status);
  // Kinds count from 1 in the request and the slot, but the name tables count from 0, hence k - 1.
  // A kind that is not wanted or has no conductors gets neither list nor record dataset.
  for (std::int32_t k = 1; k <= 4 && status == 0; ++k) {
    const std::int32_t count = s.conductor_count(k);
    if (r.conductortypeflags(k) == 0 || count <= 0) continue;
    conductorscreate(tmdlists.info(k).all(), kTmdConductorLists[k - 1], s.analysisset1id, count, status);
    // The list has been written in full or has failed by now, so its memory is given back in both
    // cases before the next kind.
    tmdlists.info(k).deallocate();
    if (status == 0) {
      conductordatacreate(s.conductor_dataset(k), kTmdConductorData[k - 1], s.datagroup1id, count, status);
    }
  }
  // The M and GP kinds share one list and one count. The list is written once if either is wanted,
  // and each wanted kind gets its own record dataset with a row per link. With 5 links and both
  // wanted, that makes one list of 5 rows and two datasets of 5 rows per record.
  const std::int32_t links = s.countm_gp;
  const bool want_m = r.conductortypeflags(kTmdM) != 0, want_gp = r.conductortypeflags(kTmdGP) != 0;
  if (status != 0 || !(want_m || want_gp) || links <= 0) return;
  conductorscreate(tmdlists.infom_gp.all(), kTmdConductorLists[kTmdLinkList - 1], s.analysisset1id, links, status);
  tmdlists.infom_gp.deallocate();
  if (status == 0 && want_m) {
    conductordatacreate(s.m_datasetid, kTmdConductorData[kTmdM - 1], s.datagroup1id, links, status);
  }
  if (status == 0 && want_gp) {
    conductordatacreate(s.gp_datasetid, kTmdConductorData[kTmdGP - 1], s.datagroup1id, links, status);
  }
}

}  // namespace

void tmdcreatedatasets(std::int32_t& status) {
  // The content is made in a function of its own, so that its early successful returns, such as a
  // request without conductors, still reach the flush.
  fixed_content_create(status);
  // The fixed content reaches the disk before the first record, so that the
  // room reserved for a record is all that record needs.
  if (status == 0) status = hdf5_status(H5Fflush(request_slot().fileid, H5F_SCOPE_LOCAL));
}

void modelscreate(hid_t location, std::int32_t& status) {
  const std::int32_t S = tmv.numberofsubmodels;
  const H5Type row = tmd_model_row_type(status);
  if (status != 0) return;
  const std::size_t rows = S > 0 ? static_cast<std::size_t>(S) : 0;
  // Rows are built as raw bytes, so the name, parent and path offsets used below must agree with
  // those in tmd_model_row_type. Blanks fill any byte that no field covers.
  std::vector<char> table(rows * kTmdModelRowSize, ' ');
  std::string path(kTmdModelPathLength, ' '), name(kTmdModelNameLength, ' ');
  for (std::int32_t m = 1; m <= S; ++m) {
    char* entry = table.data() + static_cast<std::size_t>(m - 1) * kTmdModelRowSize;
    std::int32_t length = 0, path_status = 0, parent = 0;
    LSUBMD("ALL", m, length, TextRef(path), path_status);
    LSUBMD("SUBMODEL", m, length, TextRef(name), path_status);
    GetParentModelNumber(m, parent);
    const int parent_id = parent;
    std::memcpy(entry, name.data(), kTmdModelNameLength);
    // The parent number is copied as bytes because its offset in the packed row need not be
    // aligned for an int.
    std::memcpy(entry + kTmdParentIdOffset, &parent_id, sizeof parent_id);
    std::memcpy(entry + kTmdModelPathOffset, path.data(), kTmdModelPathLength);
  }
  // The shape is also used as the chunk, so the whole table is stored as a single chunk.
  const hsize_t shape[1] = {rows};
  write_whole(location, kTmdModels, row.get(), 1, shape, shape, table.data(), status);
}

void timescreate(hid_t location, std::int32_t& status) {
  // Starts with no times and may grow without limit. The id goes straight into the slot and stays
  // open, unlike the tables that write_whole releases.
  const hsize_t shape[1] = {0}, maxshape[1] = {H5S_UNLIMITED}, chunk[1] = {kTmdRecordChunk};
  hsrdatasetcreate(location, chunk, 1, shape, maxshape, kTmdTimes, H5T_NATIVE_DOUBLE, request_slot().timesdatasetid,
                   status);
}

void thermalnodescreate(hid_t location, std::int32_t& status) {
  // The slot's count is set to zero first and then counted up, so no value from an earlier request
  // survives, even when the write fails.
  node_list_create(location, true, request_slot().numselectedthermalnodes, status);
}

void fluidnodescreate(hid_t location, std::int32_t& status) {
  node_list_create(location, false, request_slot().numselectedfluidnodes, status);
}

void thermalnodesrealattrscreate(hid_t location, std::int32_t& status) {
  real_columns_create(location, kTmdThermalNodes, request_slot().numrealthermalattributes, status);
}

void fluidnodesrealattributescreate(hid_t location, std::int32_t& status) {
  real_columns_create(location, kTmdFluidNodes, request_slot().numrealfluidattributes, status);
}

void thermalnodesstringattrscreate(hid_t location, std::int32_t& status) {
  string_columns_create(location, kTmdThermalNodes, request_slot().numstringthermalattributes, status);
}

void fluidnodesstringattrscreate(hid_t location, std::int32_t& status) {
  string_columns_create(location, kTmdFluidNodes, request_slot().numstringfluidattributes, status);
}

// Serves both kinds of node: the codes come from the thermal layout and only the dataset name
// differs. The integer codes of the two layouts must therefore agree, since node_objects_create
// keeps the columns from the kind's own layout.
void integerattributescreate(const char* name, hid_t location, std::int32_t& count, std::int32_t& status) {
  column_list_create(location, name, kTmdThermalNodes, TmdList::kInteger, count, status);
}

void datacreate(hid_t& identifier, const char* name, hid_t type, hid_t location, std::int32_t K, std::int32_t N,
                std::int32_t& status) {
  // Counts as success: status and identifier stay as they were, so the slot keeps its default id
  // for a dataset that was not made.
  if (K <= 0 || N <= 0) return;
  const hsize_t rows = static_cast<hsize_t>(N), columns = static_cast<hsize_t>(K);
  // Only the record dimension can grow; rows and columns are fixed for the life of the file, so a
  // later record must have the same N and K.
  const hsize_t shape[3] = {0, rows, columns}, maxshape[3] = {H5S_UNLIMITED, rows, columns};
  const hsize_t chunk[3] = {kTmdRecordChunk, tmd_row_chunk(rows), columns};
  // Rounds up the number of chunks that one record touches; columns add none, as a chunk spans
  // them all. With 1000 rows and a row chunk of 300 this is (1000 + 299) / 300 = 4. The cache
  // slots are chosen from this number.
  const hsize_t chunks_per_record = (rows + chunk[1] - 1) / chunk[1];
  hsrdatasetcreate(location, chunk, 3, shape, maxshape, name, type, identifier, status,
                   tmd_chunk_slots(chunks_per_record));
}

void conductordatacreate(hid_t& identifier, const char* name, hid_t location, std::int32_t R, std::int32_t& status) {
  // K comes before N in datacreate, so the words per conductor go first and the conductor count
  // second.
  if (R > 0) datacreate(identifier, name, H5T_NATIVE_DOUBLE, location, kTmdConductorDataWords, R, status);
}

void conductorscreate(Slice1<std::int32_t> list, const char* name, hid_t location, std::int32_t R,
                      std::int32_t& status) {
  if (R <= 0) return;
  // H5Dwrite reads R full rows whatever the length of the slice, so the list must hold at least R
  // times kTmdConductorRowWords ints, stored row after row.
  const hsize_t shape[2] = {static_cast<hsize_t>(R), kTmdConductorRowWords};
  const hsize_t chunk[2] = {tmd_row_chunk(shape[0]), kTmdConductorRowWords};
  write_whole(location, name, H5T_NATIVE_INT, 2, shape, chunk, list.data(), status);
}

}  // namespace tna
