// Test support: writing model data bases. A model is described in C++
// (submodels with their nodes, conductors, user constants and arrays, control
// constants, node ties, fluid nodes and links) and written as the record file
// the loader reads, every list in the form loading expects. The model sizes
// (FLAGS, SPRSIZ) are derived from the same description, so a model program
// and its data base agree. MdbFile writes single records and lists for files
// that are malformed on purpose.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records.h"

namespace tna::testing {

struct MdbNode {
  std::int32_t number = 0;
  char status = 'D';
  double T = 0, C = 0, QA = 0, QE = 0, QI = 0, QS = 0, QR = 0, A = 0, ALP = 0, EPS = 0;
  std::string label{};
  double QAI = 0, QEI = 0, QSI = 0;
  double x = 0, y = 0, z = 0;
};

// A conductor between two nodes of its own submodel (user node numbers). For
// GF the heat flows from node1 into node2.
struct MdbConductor {
  std::int32_t node1 = 0, node2 = 0;
  double value = 0;
  char activity = 'A';
};

// A conductor joining nodes of two submodels, held by the submodel whose
// block lists it; models are offsets in model-directory order from that
// submodel (0 the holder itself).
struct MdbInterConductor {
  std::int32_t model1 = 0, node1 = 0, model2 = 0, node2 = 0;
  double value = 0;
  char activity = 'A';
};

// A user array. Types: 1 integer, 2 real, 3 character, 5 and 6 time-event
// (real), 4 a Table array whose header and reals come from the ACD file
// (texts: the names of its variables, one per variable; no values here).
// Arrays are numbered within their submodel in name-group order:
// integer and real arrays, then time-event arrays, then character arrays,
// each group in description order.
struct MdbArray {
  std::string name;
  std::int32_t type = 2;
  std::vector<std::int32_t> dims = {};  // empty: one dimension of the value count
  std::vector<std::int32_t> ints = {};
  std::vector<double> reals = {};
  std::vector<std::string> texts = {};
};

struct MdbFluidNode {
  std::int32_t number = 0;
  char status = 'F';
  double A = 0, FD = 0, FL = 0, P = 0, FE = 0, T = 0, FF = 0, FQ = 0, FM = 0, FH = 0, FR = 0;
  double x = 0, y = 0, z = 0;
  std::string fluid = "WATER";
  std::string label{};
  double VQ = 0;
  std::string regime = "LIQ";
  double FLA = 0, VOL = 0, PHI = 0, FW = 0, CMP = 0, VDT = 0;
  std::string state = "PT";
};

struct MdbMassFlowLink {
  std::int32_t node1 = 0, node2 = 0;  // fluid node user numbers
  double flow = 0, fitting_loss = 0;
  char status = 'A';
};

// A mass-flow link joining fluid nodes of two submodels, held by the
// submodel whose block lists it (list 224); models are offsets as for
// MdbInterConductor. Its link number follows the holder's own links.
struct MdbInterLink {
  std::int32_t model1 = 0, node1 = 0, model2 = 0, node2 = 0;
  double flow = 0, fitting_loss = 0;
  char status = 'A';
};

struct MdbSubmodel {
  std::string name;           // its entry of the model names record
  std::string original_name;  // its entry of the original submodel names record; blank: name
  std::vector<MdbNode> nodes;  // ascending user numbers
  std::vector<MdbConductor> gl, gr, gf;
  // View-factor conductors: their node pairs also stand at the tail of the GR
  // node-pair list, and they are counted with the GR conductors in the sizes.
  // Their pairs stand in ascending order (node1, then node2).
  std::vector<MdbConductor> gv;
  std::vector<MdbInterConductor> inter_gl, inter_gr, inter_gf;
  // User constants and aliases in any order: the data base lists each kind
  // sorted by name (blank padded, by character codes), as the run-time's
  // lookups need, so the k-th constant of a kind in the model program is the
  // k-th in that order.
  std::vector<std::pair<std::string, std::int32_t>> int_constants;
  std::vector<std::pair<std::string, double>> real_constants;
  std::vector<std::pair<std::string, std::string>> char_constants;  // at most 133 characters each
  std::vector<MdbArray> arrays;
  std::vector<std::pair<std::string, std::int32_t>> aliases;  // alias name, user node number
  std::vector<MdbFluidNode> fluid_nodes;  // ascending user numbers
  std::vector<MdbMassFlowLink> links;
  std::vector<MdbInterLink> inter_links;
  // Control-constant values of list 68 by name (NODES, NODESM and the global
  // integer and real constants); every other one is written undefined. Only
  // the main model's global values are loaded.
  std::map<std::string, double> control_constants;
  // Third integers of the 43 rows of list 66's section table: they size the
  // records skipped after this block (not after the last block).
  std::array<std::int32_t, 43> section_values{};
  std::vector<MdbSubmodel> children;
};

// A tied-node group: the master and the nodes that copy its temperature, as
// (block number in model-directory order, user node number).
struct MdbTie {
  std::pair<std::int32_t, std::int32_t> master;
  std::vector<std::pair<std::int32_t, std::int32_t>> tied;
};

// One list of one block changed on purpose after the description has been
// turned into lists: it replaces the block's list of that number (or adds
// it); remove drops it; shorten leaves out that many values at the end of
// the list as the description gives it. Texts when width > 0, else reals
// when any are given, else integers.
struct MdbListEdit {
  std::int32_t block = 1;
  std::int32_t list = 0;
  bool remove = false;
  std::size_t shorten = 0;
  std::vector<std::int32_t> ints{};
  std::vector<double> reals{};
  std::vector<std::string> texts{};
  std::size_t width = 0;
};

struct MdbModel {
  std::string name;  // the model name; its first 8 characters name the file
  MdbSubmodel main;
  std::vector<MdbTie> ties;
  std::int32_t dystor = 0;  // 0: the least the load needs, at least 1000
  std::int32_t format = 20;
  std::vector<MdbListEdit> edits{};
};

// The submodels in model-directory order (depth first, the main model first),
// with their nesting levels.
std::vector<std::pair<const MdbSubmodel*, std::int32_t>> mdb_blocks(const MdbModel& model);

// The 41 FLAGS words and 5 SPRSIZ words of the model program of `model`.
std::array<std::int32_t, 41> mdb_flags(const MdbModel& model);
std::array<std::int32_t, 5> mdb_sprsiz(const MdbModel& model);
// Stores the sizes and the model name as the model program's main program does.
void apply_model_sizes(const MdbModel& model);

// Writes the model data base of `model` to path; false when it cannot be written.
bool write_mdb(const std::string& path, const MdbModel& model);

// The control-constant values of list 68: NODES, NODESM, then GLOI and GLOR
// order; names not given are the undefined marker.
std::vector<double> control_constant_values(const std::map<std::string, double>& values);

// Record-level writer for hand-made and malformed data bases.
class MdbFile {
 public:
  explicit MdbFile(const std::string& path);
  ~MdbFile();
  MdbFile(const MdbFile&) = delete;
  MdbFile& operator=(const MdbFile&) = delete;

  bool ok() const { return status_ == 0; }
  MdbFile& record(const RecordOut& r);
  MdbFile& ints(const std::vector<std::int32_t>& values);
  MdbFile& reals(const std::vector<double>& values);
  // The 73-byte header record.
  MdbFile& header(std::string_view name, std::int32_t blocks, std::int32_t format = 20);
  MdbFile& list_header(std::int32_t number, std::int32_t kind, std::int32_t length);
  MdbFile& int_list(std::int32_t number, const std::vector<std::int32_t>& values);
  MdbFile& real_list(std::int32_t number, const std::vector<double>& values);
  MdbFile& text_list(std::int32_t number, std::size_t width, const std::vector<std::string>& texts);
  MdbFile& split_int_list(std::int32_t number, const std::vector<std::vector<std::int32_t>>& pieces);
  MdbFile& split_real_list(std::int32_t number, const std::vector<std::vector<double>>& pieces);
  MdbFile& marker();
  // Closes the file; false when any write failed.
  bool close();

 private:
  int unit_;
  int status_ = 0;
};

}  // namespace tna::testing
