// One time record of a TMD file. The whole record is gathered first (node
// planes row by row in the column order of the file's lists, conductor rows
// by the walk that listed them at creation) and checked against the rows,
// columns and datasets the file was created with; only a record that fits
// is written, so nothing lands outside a dataset, and only into disk room
// reserved for the whole of it, so that a full disk never cuts a record
// (whose chunks hold the records before it too) in the middle.
#include "output/tmd_append.h"

#include <algorithm>
#include <string>
#include <vector>

#include "output/node_entity_values.h"
#include "output/tmd_conductor_lists.h"
#include "output/tmd_layout.h"
#include "output/tmd_request.h"
#include "output/tmd_slots.h"
#include "platform/hdf5_handles.h"
#include "platform/hdf5_room.h"
#include "platform/text.h"
#include "store/global_arrays.h"

namespace tna {
namespace {

// The planes of one kind of node: rows x columns, row by row.
struct NodePlanes {
  std::int32_t rows = 0;
  std::int32_t real_columns = 0, string_columns = 0, integer_columns = 0;
  std::vector<double> reals;
  std::string texts;
  std::vector<std::int32_t> integers;
};

// The 24-character value of a string column for internal node `node`.
std::string string_value(std::int32_t code, std::int32_t node, bool thermal) {
  const TmvThermalModelVariables_t& r = tmv;
  const std::int32_t NT = r.numberofthermalnodes;
  const std::int64_t f = static_cast<std::int64_t>(node) - NT;
  switch (code) {
    case 0: return padded(thermal ? gar_thermalnodestatuses(node).view() : gar_fluidnodestatuses(f).view(), 24);
    case 1: return thermal ? gar_thermalnodelabels(node).str() : gar_fluidnodelabels(f).str();
    case 24: return gar_fluidnodefluidtypes(f).str();
    case 29: return padded(gar_fluidnodeflowregimes(f).view(), 24);
    case 36: return padded(gar_fluidnodestatedescriptors(f).view(), 24);
    default: {
      std::string value(kTmdStringValueLength, ' ');
      std::int32_t ierr = 0;
      LSNTVC(code, node, r.numberoffluidnodes, NT, r.mainroutine.view(), TextRef(value), ierr);
      return value;
    }
  }
}

// Gathers the planes of one kind of node; false when the record's nodes or
// columns differ from those the file's lists were created with: the same
// number of rows or columns is not enough, each row must be the same node
// and each column the same entity.
bool gather_node_planes(bool thermal, NodePlanes& p) {
  const TmvThermalModelVariables_t& r = tmv;
  TmdSlot& s = tmd_slot(r.fileindex);
  const std::int32_t NT = r.numberofthermalnodes, NF = r.numberoffluidnodes;
  std::vector<std::int32_t> nodes;
  if (r.wantnodesflag != 0) {
    for (std::int32_t i = 1; i <= r.numselectednodes; ++i) {
      const std::int32_t node = r.selectednodes(i);
      if (thermal ? (node >= 1 && node <= NT) : (node > NT && node <= NT + NF)) nodes.push_back(node);
    }
  }
  p.rows = thermal ? s.numselectedthermalnodes : s.numselectedfluidnodes;
  const std::vector<std::int32_t>(&listed)[3] = s.listed_columns[thermal ? 0 : 1];
  if (static_cast<std::int64_t>(nodes.size()) != p.rows || nodes != s.listed_nodes[thermal ? 0 : 1]) return false;
  if (p.rows == 0) return true;

  const TmdNodeLayout& layout = thermal ? kTmdThermalNodes : kTmdFluidNodes;
  const auto codes = [&](TmdList list) {
    return tmd_column_codes(layout, list, r.nodeattributeflags, r.numuserrealattributes, r.numuserintegerattributes,
                            r.numuserstringattributes);
  };
  const std::vector<std::int32_t> reals = codes(TmdList::kReal), texts = codes(TmdList::kString);
  const std::vector<std::int32_t> integers =
      r.numuserintegerattributes > 0 ? codes(TmdList::kInteger) : std::vector<std::int32_t>{};
  p.real_columns = thermal ? s.numrealthermalattributes : s.numrealfluidattributes;
  p.string_columns = thermal ? s.numstringthermalattributes : s.numstringfluidattributes;
  p.integer_columns = r.numuserintegerattributes > 0
                          ? (thermal ? s.numintegerthermalattributes : s.numintegerfluidattributes)
                          : 0;
  if (static_cast<std::int64_t>(reals.size()) != p.real_columns ||
      static_cast<std::int64_t>(texts.size()) != p.string_columns ||
      static_cast<std::int64_t>(integers.size()) != p.integer_columns ||
      reals != listed[static_cast<int>(TmdList::kReal)] || texts != listed[static_cast<int>(TmdList::kString)] ||
      integers != listed[static_cast<int>(TmdList::kInteger)]) {
    return false;
  }

  p.reals.reserve(nodes.size() * reals.size());
  p.texts.reserve(nodes.size() * texts.size() * kTmdStringValueLength);
  p.integers.reserve(nodes.size() * integers.size());
  for (const std::int32_t node : nodes) {
    for (const std::int32_t code : reals) {
      double value = 0.0;
      std::int32_t ierr = 0;
      LSNTVR(code, node, NF, NT, r.mainroutine.view(), value, ierr);
      p.reals.push_back(value);
    }
    for (const std::int32_t code : texts) p.texts += string_value(code, node, thermal);
    for (const std::int32_t code : integers) {
      std::int32_t value = 0, ierr = 0;
      LSNTVI(code, node, NF, NT, r.mainroutine.view(), value, ierr);
      p.integers.push_back(value);
    }
  }
  return true;
}

// The conductor rows of the record: value and status value per row, for
// each type flag (1 GL ... 6 GP; M and GP share the link rows).
struct ConductorPlanes {
  std::vector<double> data[6];
};

// Gathers the conductor rows (getconductordata); false when a row is not
// the conductor (kind, number and ends) that the file lists in its place,
// when the rows are more or fewer, or when the conductor datasets differ
// from the file's.
bool getconductordata(ConductorPlanes& c) {
  const TmvThermalModelVariables_t& r = tmv;
  TmdSlot& s = tmd_slot(r.fileindex);
  std::int32_t counts[kTmdConductorListCount] = {0, 0, 0, 0, 0};
  bool fits = true;
  if (r.wantconductorsflag != 0) {
    tmd_conductor_walk("tmdwritedata", [&](std::int32_t list, std::int32_t node, std::int32_t partner,
                                           std::int32_t k) {
      const std::int32_t row = ++counts[list - 1];
      const std::vector<std::int32_t>& listed = s.listed_conductors[list - 1];
      const std::size_t at = static_cast<std::size_t>(row - 1) * 3;
      if (!fits || row > s.conductor_count(list) || at + 3 > listed.size() || listed[at] != node ||
          listed[at + 1] != partner || listed[at + 2] != k) {
        fits = false;
        return;
      }
      const std::int64_t n = k < 0 ? -static_cast<std::int64_t>(k) : k;
      const auto add = [&](std::int32_t kind, double value, const Text<1>& letter) {
        c.data[kind - 1].push_back(value);
        c.data[kind - 1].push_back(statusvalue(letter[0]));
      };
      switch (list) {
        case kTmdGL: add(kTmdGL, gar_linearconds(n), gar_linearcondacts(n)); break;
        case kTmdGR: add(kTmdGR, gar_radiativeconds(n), gar_radiativecondacts(n)); break;
        case kTmdGF: add(kTmdGF, k < 0 ? -gar_fluidicconds(n) : gar_fluidicconds(n), gar_fluidiccondacts(n)); break;
        default:
          add(kTmdM, gar_massflowlinkflowrates(n), gar_massflowlinkstatuses(n));
          add(kTmdGP, gar_massflowlinkfittinglosses(n), gar_massflowlinkstatuses(n));
          break;
      }
    });
  }
  for (std::int32_t list = 1; list <= kTmdConductorListCount; ++list) {
    if (counts[list - 1] != s.conductor_count(list)) fits = false;
  }
  // The record datasets that exist are exactly those the request writes.
  for (std::int32_t kind = 1; kind <= 6; ++kind) {
    const std::int32_t rows = s.conductor_count(kind <= 4 ? kind : kTmdLinkList);
    const bool writes = r.wantconductorsflag != 0 && r.conductortypeflags(kind) != 0 && rows > 0;
    if (writes != (s.conductor_dataset(kind) >= 0)) fits = false;
  }
  return fits;
}

void conductordatawrite(const std::vector<double>& data, hid_t dataset, std::int32_t rows, std::int32_t& status) {
  if (rows > 0) realdatawrite(data.data(), dataset, H5T_NATIVE_DOUBLE, kTmdConductorDataWords, rows, status);
}

void node_planes_write(const NodePlanes& p, bool thermal, std::int32_t& status) {
  if (p.rows <= 0) return;
  TmdSlot& s = tmd_slot(tmv.fileindex);
  const H5Type text = hsrmakestringdatatype(kTmdStringValueLength);
  if (status == 0) {
    realdatawrite(p.reals.data(), thermal ? s.thermalnodesrealdatasetid : s.fluidnodesrealdatasetid,
                  H5T_NATIVE_DOUBLE, p.real_columns, p.rows, status);
  }
  if (status == 0) {
    realdatawrite(p.texts.data(), thermal ? s.thermalnodesstringdatasetid : s.fluidnodesstringdatasetid, text.get(),
                  p.string_columns, p.rows, status);
  }
  if (status == 0 && tmv.numuserintegerattributes > 0) {
    realdatawrite(p.integers.data(), thermal ? s.thermalnodesintegerdatasetid : s.fluidnodesintegerdatasetid,
                  H5T_NATIVE_INT, p.integer_columns, p.rows, status);
  }
}

// Extends a dataset by one along its first dimension and writes the new
// last plane (count: the plane's extent in the other dimensions).
void append_plane(hid_t dataset, hid_t memory_type, int rank, const hsize_t* count, const void* buffer,
                  std::int32_t& status) {
  hsize_t dims[3] = {0, 0, 0};
  {
    const H5Space space(H5Dget_space(dataset));
    if ((status = hdf5_status(space.get())) != 0) return;
    if (H5Sget_simple_extent_ndims(space.get()) != rank) {
      status = -1;
      return;
    }
    if ((status = hdf5_status(H5Sget_simple_extent_dims(space.get(), dims, nullptr))) != 0) return;
  }
  dims[0] += 1;
  if ((status = hdf5_status(H5Dset_extent(dataset, dims))) != 0) return;
  const H5Space space(H5Dget_space(dataset));
  if ((status = hdf5_status(space.get())) != 0) return;
  const hsize_t start[3] = {dims[0] - 1, 0, 0};
  status = hdf5_status(H5Sselect_hyperslab(space.get(), H5S_SELECT_SET, start, nullptr, count, nullptr));
  if (status != 0) return;
  const H5Space memory(H5Screate_simple(rank, count, nullptr));
  if ((status = hdf5_status(memory.get())) != 0) return;
  status = hdf5_status(H5Dwrite(dataset, memory_type, memory.get(), space.get(), H5P_DEFAULT, buffer));
}

// The disk room a record may take beyond its chunks: the file's metadata
// (object headers, the metadata and small-data blocks) ...
constexpr std::uint64_t kRecordMetadataRoom = 16 * 1024;
// ... and a node of a chunk index (a version-1 B-tree node of 64 entries is
// about 3 KiB for the record datasets' three dimensions).
constexpr std::uint64_t kIndexNodeRoom = 4 * 1024;

// The disk room the next record may take in a record dataset. Each chunk the
// record touches is compressed again with one plane more and may be stored
// anew at the end of the file: at most its stored size, an eighth more for
// the compression's other choices, the new plane as deflate keeps what it
// cannot compress (9 bits a literal byte, at most 31 bits a match of three:
// 1.3 bytes a byte) and a sixty-fourth of the chunk for the rest of it,
// never above the bound of the whole chunk uncompressed. A record that
// starts new chunks adds them to the chunk index, which may split off a node
// for every 32 of them and three more.
std::uint64_t record_room(hid_t dataset) {
  const H5PropertyList create(H5Dget_create_plist(dataset));
  const H5Space space(H5Dget_space(dataset));
  const H5Type type(H5Dget_type(dataset));
  hsize_t chunk[3] = {1, 1, 1}, dims[3] = {0, 1, 1};
  const int rank = H5Sget_simple_extent_ndims(space.get());
  if (rank < 1 || rank > 3 || H5Pget_chunk(create.get(), rank, chunk) != rank ||
      H5Sget_simple_extent_dims(space.get(), dims, nullptr) != rank) {
    return kIndexNodeRoom;
  }
  const std::uint64_t plane = static_cast<std::uint64_t>(H5Tget_size(type.get())) * chunk[1] * chunk[2];
  const std::uint64_t whole = plane * chunk[0];
  const hsize_t first = dims[0] - dims[0] % chunk[0];  // the record plane the chunks start at
  std::uint64_t room = 0, chunks = 0;
  for (hsize_t row = 0; row < dims[1]; row += chunk[1]) {
    for (hsize_t column = 0; column < dims[2]; column += chunk[2]) {
      const hsize_t offset[3] = {first, row, column};
      hsize_t stored = 0;
      if (first < dims[0] && H5Dget_chunk_storage_size(dataset, offset, &stored) < 0) stored = whole;
      room += std::min<std::uint64_t>(whole + whole / 1000 + 64, stored + stored / 8 + plane * 13 / 10 + whole / 64 + 1024);
      ++chunks;
    }
  }
  return first < dims[0] ? room : room + kIndexNodeRoom * (chunks / 32 + 3);
}

// The disk room of the next record of the slot's file.
std::uint64_t record_room(TmdSlot& s) {
  std::uint64_t room = kRecordMetadataRoom;
  for (const hid_t dataset : {s.timesdatasetid, s.thermalnodesrealdatasetid, s.thermalnodesstringdatasetid,
                              s.thermalnodesintegerdatasetid, s.fluidnodesrealdatasetid, s.fluidnodesstringdatasetid,
                              s.fluidnodesintegerdatasetid}) {
    if (dataset >= 0) room += record_room(dataset);
  }
  for (std::int32_t kind = 1; kind <= 6; ++kind) {
    if (s.conductor_dataset(kind) >= 0) room += record_room(s.conductor_dataset(kind));
  }
  return room;
}

}  // namespace

double statusvalue(char letter) { return letter == 'A' ? 1.0 : -2.0; }

void realdatawrite(const void* buffer, hid_t dataset, hid_t memory_type, std::int32_t columns, std::int32_t rows,
                   std::int32_t& status) {
  if (dataset < 0) return;
  const hsize_t count[3] = {1, static_cast<hsize_t>(rows), static_cast<hsize_t>(columns)};
  append_plane(dataset, memory_type, 3, count, buffer, status);
}

void timeswrite(std::int32_t& status) {
  const hid_t times = tmd_slot(tmv.fileindex).timesdatasetid;
  if (times < 0) return;
  const hsize_t count[1] = {1};
  append_plane(times, H5T_NATIVE_DOUBLE, 1, count, &tmv.currenttime, status);
}

void tmdwritedata(std::int32_t& status) {
  status = 0;
  if (!tmd_slot_valid(tmv.fileindex)) {
    status = -1;
    return;
  }
  TmdSlot& s = tmd_slot(tmv.fileindex);
  NodePlanes thermal, fluid;
  ConductorPlanes conductors;
  if (!gather_node_planes(true, thermal) || !gather_node_planes(false, fluid) || !getconductordata(conductors)) {
    status = kTmdRecordMisfit;
    return;
  }
  Hdf5Room room;
  if (const int io = hdf5_reserve_room(s.fileid, record_room(s), room); io != 0) {
    status = io;
    return;
  }
  timeswrite(status);
  node_planes_write(thermal, true, status);
  node_planes_write(fluid, false, status);
  if (tmv.wantconductorsflag != 0) {
    for (std::int32_t kind = 1; kind <= 6 && status == 0; ++kind) {
      if (tmv.conductortypeflags(kind) == 0) continue;
      conductordatawrite(conductors.data[kind - 1], s.conductor_dataset(kind),
                         s.conductor_count(kind <= 4 ? kind : kTmdLinkList), status);
    }
  }
  const std::int32_t flushed = hdf5_status(H5Fflush(s.fileid, H5F_SCOPE_LOCAL));
  if (status == 0) status = flushed;
  hdf5_release_room(s.fileid, room);
}

}  // namespace tna
