// Loading the model data base into the global arrays: the header checks, the
// model directory, one model block after another (its lists, handed by three
// step routines to the list loaders, then its connection lists and its
// end-of-block marker), the links between submodels, the node-copy list and
// the compact connection list. Every failure ends the run: the header checks
// and a dynamic store too small with fatal messages of their own, every other
// failure with the load-failure message that names the model block, the
// failed step and its Zerror.
#pragma once

#include <cstdint>

#include "platform/array1.h"
#include "platform/text.h"
#include "run/list_loading.h"
#include "run/user_data_loaders.h"

namespace tna {

// The one-word name of the generated model program's source form in the
// header messages.
inline constexpr std::string_view kModelProgramForm = "C++";

// Loads the model data base on unit (start-up passes 10). status 0: loaded,
// file closed; 1: the file is missing, its name cannot be built or it cannot
// be opened (nothing printed). Every other failure ends the run.
void SCOMLD(std::int32_t unit, std::int32_t& status);

// What LOADB keeps for the whole load.
struct LoadState {
  std::int32_t status = 0;  // the Zerror of the load-failure message
  Text<256> step;           // the failed step
  std::int32_t block = 0;
  Text<24> block_name;
  ArrayPositions positions{8};
  Array2<std::int32_t> sections;  // 3 by 43, from the current block's list 66
  std::int64_t thermal_length = 0;  // words of gar_pcsthermalold filled so far
  std::int64_t fluid_length = 0;    // words of gar_pcsfluid filled so far
  LoadState() { sections.allocate(3, 43); }
};

// The values one block's steps hand on to the connection-list builders.
struct BlockValues {
  std::int64_t thermal_nodes = 0;                 // LOADE
  std::int32_t nGL = 0, nGR = 0, nGF = 0;         // LOADG
  std::int64_t pairs_gl = 0, pairs_gr = 0, pairs_gf = 0;  // LOADEM: integers of lists 69-71
  std::int32_t fluid_connected[3] = {0, 0, 0};    // list 66 words 70-72
  std::int64_t flow_link_words = 0;               // LOADGF: integers of list 224
};

// Reads the whole file from its header to its last model block into the
// global arrays; name: the job's model name, replaced by the header's.
// status: 0, or the Zerror of the load-failure message that has ended the run.
void LOADB(Text<24>& name, std::int32_t unit, std::int32_t& status);
// Loads model block b (its lists, connection lists and end-of-block marker).
void LOADC(std::int32_t b, std::int32_t unit, LoadState& state, std::int32_t& status);
// The three step routines of LOADC over the block's lists 1-44, 45-200 and
// 201-244; a failing step leaves its step text in state.step.
void LOADC1(const MdbDirectory& directory, std::int32_t b, std::int32_t unit, LoadState& state, BlockValues& values,
            std::int32_t& status);
void LOADC2(const MdbDirectory& directory, std::int32_t b, std::int32_t unit, LoadState& state, BlockValues& values,
            std::int32_t& status);
void LOADC3(const MdbDirectory& directory, std::int32_t b, std::int32_t unit, LoadState& state, BlockValues& values,
            std::int32_t& status);
// Passes over the inter-block section sized by table (3 by 43) and checks the
// end-of-block marker after it; status 0 or 5.
void LOADD(const Array2<std::int32_t>& table, std::int32_t unit, std::int32_t& status);

// The pointer table of the load-time layout of the integer dynamic core (of
// core.size() words) for the model sizes of FLAGS. False, with nothing
// written, when the core cannot hold the layout; needed := the least size
// that can.
bool lay_out_load_core(Slice1<std::int32_t> core, std::int64_t& needed);

}  // namespace tna
