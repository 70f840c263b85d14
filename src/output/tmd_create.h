// Creation of a TMD file: the file in its slot with its groups and constants
// (tmdcreatefile), then, from the stored TMD request, its fixed content:
// string attributes, model table, node and column lists, conductor lists,
// and every record dataset empty (tmdcreatedatasets). Every routine returns
// an HDF5 status (0 success) and stops at the first failure; the caller
// reports it. HDF5 objects other than the slot's are released once written.
#pragma once

#include <hdf5.h>

#include <cstdint>
#include <string_view>

#include "platform/array1.h"

namespace tna {

// Creates (truncating) the file NAME, without its trailing blanks, with a
// 128 MiB raw-data chunk cache, in SLOT (1 to 100; any other slot fails with
// -1), with AnalysisSet1 (StefanBoltzmann, TAbs) and DataGroup1. An existing
// NAME of a kind that is not written (a named pipe, a directory:
// file_use_refusal) is left alone and fails with file_use_refusal's status.
void tmdcreatefile(std::string_view NAME, std::int32_t SLOT, std::int32_t& status);
// Writes the fixed content of the file of the request's slot.
void tmdcreatedatasets(std::int32_t& status);

void modelscreate(hid_t location, std::int32_t& status);
void timescreate(hid_t location, std::int32_t& status);
void thermalnodescreate(hid_t location, std::int32_t& status);
void fluidnodescreate(hid_t location, std::int32_t& status);
void thermalnodesrealattrscreate(hid_t location, std::int32_t& status);
void fluidnodesrealattributescreate(hid_t location, std::int32_t& status);
void thermalnodesstringattrscreate(hid_t location, std::int32_t& status);
void fluidnodesstringattrscreate(hid_t location, std::int32_t& status);
// The user-integer column list NAME; count := its length.
void integerattributescreate(const char* name, hid_t location, std::int32_t& count, std::int32_t& status);
// An empty record dataset [0][N][K] of TYPE (nothing when K or N is not
// positive), open with a chunk cache of tmd_chunk_slots slots.
void datacreate(hid_t& identifier, const char* name, hid_t type, hid_t location, std::int32_t K, std::int32_t N,
                std::int32_t& status);
// An empty conductor record dataset [0][R][2] of doubles (nothing when R is
// not positive).
void conductordatacreate(hid_t& identifier, const char* name, hid_t location, std::int32_t R, std::int32_t& status);
// Writes a conductor list of R rows of four ints (nothing when R is not
// positive).
void conductorscreate(Slice1<std::int32_t> list, const char* name, hid_t location, std::int32_t R,
                      std::int32_t& status);

// A dataset with the file's storage settings (chunked, deflate 1, fill time
// on allocation); identifier := the open dataset. chunk_slots, when not 0,
// sets the hash slots of its chunk cache (size and preemption weight those
// of the file).
void hsrdatasetcreate(hid_t location, const hsize_t* chunk, int rank, const hsize_t* shape, const hsize_t* maxshape,
                      const char* name, hid_t type, hid_t& identifier, std::int32_t& status,
                      std::size_t chunk_slots = 0);
// A string(n) attribute of shape [1] holding VALUE cut or blank-padded to n.
void hsrstringattributecreate(hid_t location, std::size_t n, const char* name, std::string_view value,
                              std::int32_t& status);

}  // namespace tna
