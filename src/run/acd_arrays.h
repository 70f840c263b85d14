// ACD arrays load: the walk over the ACD file's submodel groups that gives the
// user-array stores their ACD arrays. Two passes, each with its own open and
// close: at start-up the array-value counts of every model group are summed
// so that the stores are allocated large enough; while the model data base is
// loaded the walk follows the model blocks and hands each submodel's values
// and array descriptions to the user-array loader.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

// Opens the file of the main model's name + ".acd" and starts the walk at the
// main model. A file that cannot be opened is reported as a SYSTEM ERROR box
// naming it and, when it is not a regular file, what it is; the walk then
// finds no arrays. repeat_box false: no box when the open before this one
// failed on the same file and showed it already (the data-base loader's open
// after start-up's sizing pass).
void acda_open(std::string_view model_name, bool repeat_box = true);
// Releases the walk and closes the file; safe when nothing is open.
void acda_close();
// The header words of the Table arrays and the real values of every
// ModelData/Arrays group of the file (main model and, recursively, every group
// under Submodels); both 0 when the file is not open.
void acda_getnumberofarrayvalues(std::int32_t& num_index_values, std::int32_t& num_real_values);
// Moves the walk to the submodel of that name and nesting level (0 the main
// model); calls come in model-directory order.
void acda_movenextsubmodel(std::string_view name, std::int32_t level);
// The current submodel's ACD arrays: na arrays, nr real values (reals) and ni
// Table header words (ints, built here). All 0 when the submodel has none.
// status 1 (reported as a SYSTEM ERROR box, nothing returned): the group's
// counts and descriptions do not agree, so its values cannot be placed.
void acda_getarraydata(std::int32_t& na, std::int32_t& nr, std::int32_t& ni, std::vector<double>& reals,
                       std::vector<std::int32_t>& ints, std::int32_t& status);
// Writes counts and block-relative value positions into the descriptors of
// the user arrays first+1..last whose names equal an ACD array's name; the
// ACD values stand after nint integer and nreal real values of the block.
// info: the information list as far as it is filled; infostart: its elements
// filled by earlier blocks. status 1: a descriptor to write lies outside info
// (nothing written for it). Releases the array descriptions of
// acda_getarraydata.
void acda_updatearraypointers(std::int32_t na, std::int32_t nint, std::int32_t nreal,
                              Slice1<std::int32_t> infopointers, Slice1<std::int32_t> info,
                              Slice1<Text<18>> names, std::int32_t infostart, std::int32_t first, std::int32_t last,
                              std::int32_t& status);

}  // namespace tna
