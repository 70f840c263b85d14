// The element types of a TMD file: blank-padded ASCII strings of a given
// length and the model-row compound built from them and the native int.
#include "output/tmd_layout.h"

namespace tna {

// Starts from a copy of HDF5's predefined one-character C string, since the predefined type itself
// can't be changed. If the copy fails, the invalid handle is returned as it is, so callers test
// valid().
H5Type hsrmakestringdatatype(std::size_t n) {
  H5Type type(H5Tcopy(H5T_C_S1));
  if (type.valid()) {
    H5Tset_size(type.get(), n);
    H5Tset_strpad(type.get(), H5T_STR_SPACEPAD);
    H5Tset_cset(type.get(), H5T_CSET_ASCII);
  }
  return type;
}

std::size_t tmd_chunk_slots(hsize_t chunks_per_record) {
  const auto prime = [](std::size_t n) {
    if (n < 2) return false;
    for (std::size_t d = 2; d * d <= n; ++d) {
      if (n % d == 0) return false;
    }
    return true;
  };
  // Three chunks per record start the search at 30 and give 31; zero chunks give 2, the first
  // prime.
  std::size_t slots = 10 * static_cast<std::size_t>(chunks_per_record);
  while (!prime(slots)) ++slots;
  return slots;
}

void hsrinsertintegerfield(hid_t compound, const char* name, std::size_t offset, std::int32_t& status) {
  status = hdf5_status(H5Tinsert(compound, name, offset, H5T_NATIVE_INT));
}

void hsrinsertstringfield(hid_t compound, const char* name, std::size_t offset, std::size_t n,
                          std::int32_t& status) {
  // H5Tinsert stores its own copy of the member type, so this one need not outlive the call.
  const H5Type text = hsrmakestringdatatype(n);
  status = text.valid() ? hdf5_status(H5Tinsert(compound, name, offset, text.get())) : -1;
}

std::vector<std::int32_t> tmd_column_codes(const TmdNodeLayout& layout, TmdList list,
                                           const Array1<std::int32_t>& flags, std::int32_t NREAL, std::int32_t NINT,
                                           std::int32_t NCHAR) {
  std::vector<std::int32_t> codes;
  std::span<const TmdColumn> fixed;
  // The defaults serve the integer list, which has no fixed columns.
  std::int32_t kind = 2, users = NINT;
  std::int64_t before = NREAL;
  if (list == TmdList::kReal) {
    fixed = layout.fixed_real;
    kind = 1;
    users = NREAL;
    before = 0;
  } else if (list == TmdList::kString) {
    fixed = layout.fixed_string;
    kind = 3;
    users = NCHAR;
    before = static_cast<std::int64_t>(NREAL) + NINT;
  }
  for (const TmdColumn& c : fixed) {
    // Code 0 is tested first because it has no flag to look up.
    if (c.code == 0 || flags(c.code) != 0) codes.push_back(c.code);
  }
  for (std::int32_t p = 1; p <= users; ++p) {
    // With NREAL = 2, the first integer entity has flag 41 + 2 + 1 = 44 and gets code 201.
    if (flags(41 + before + p) != 0) codes.push_back(100 * kind + p);
  }
  return codes;
}

H5Type tmd_model_row_type(std::int32_t& status) {
  // 2498 is the name's 24 bytes plus the path's 2474.
  H5Type row(H5Tcreate(H5T_COMPOUND, H5Tget_size(H5T_NATIVE_INT) + 2498));
  status = row.valid() ? 0 : -1;
  // Each insertion runs only while status is 0, so the first failure stands. The row is returned
  // even then, so check status before using it.
  if (status == 0) hsrinsertstringfield(row.get(), kTmdModelNameMember, 0, kTmdModelNameLength, status);
  if (status == 0) hsrinsertintegerfield(row.get(), kTmdParentIdMember, kTmdParentIdOffset, status);
  if (status == 0) {
    hsrinsertstringfield(row.get(), kTmdModelPathMember, kTmdModelPathOffset, kTmdModelPathLength, status);
  }
  return row;
}

}  // namespace tna
