// The model data-base load. SCOMLD checks that the file exists and belongs to
// this run and calls LOADB, which reads the file block by block through LOADC
// and its step routines and completes the connection lists once every block
// is in. During the load the integer dynamic core holds the load-time layout
// (link records, list 66 of the current block, list 35 of block 1, the
// connection-list builder's scratch and the link chain heads).
#include "run/model_load.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/edit.h"
#include "platform/records.h"
#include "platform/units.h"
#include "run/acd_arrays.h"
#include "run/flow_links.h"
#include "run/fluid_pcs.h"
#include "run/mdb_reader.h"
#include "run/model_links.h"
#include "run/startup.h"
#include "run/thermal_list_loaders.h"
#include "run/thermal_pcs.h"
#include "store/array_fills.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/run_files.h"

namespace tna {
namespace {

struct MdbHeader {
  Text<24> name;
  std::int32_t i1 = 0, blocks = 0, i3 = 0, i4 = 0, i5 = 0;
  Text<17> date;
  Text<8> time;
  std::int32_t format = 0;
};

// Reads the 73-byte header record in one read; returns the I/O status.
int read_header(std::int32_t unit, MdbHeader& h) {
  RecordIn r(unit);
  r.get(h.name).get(h.i1).get(h.blocks).get(h.i3).get(h.i4).get(h.i5).get(h.date).get(h.time).get(h.format);
  return r.status();
}

std::string header_read_error() { return std::string(kIoRunTimeLabel) + " read error - unable to read from MDB file"; }

// One line on the error output naming the model data base that cannot be
// opened and why; the fixed set-up failure text names no file. io is the
// status of the failed open or existence test, 0 for a file that is missing.
void say_why_not_loaded(std::int32_t io) {
  Array1<Text<32>> files(1);
  std::int32_t name_status = 0;
  SFLNAM(JOBINF.JobName.view(), 1, files, name_status);
  const std::string file(name_status == 0 ? files(1).trimmed() : JOBINF.JobName.trimmed());
  std::string why;
  if (name_status != 0) {
    why = "no file name can be built from the model name";
  } else if (io == 0) {
    why = std::strerror(ENOENT);
  } else if (const std::string refused = file_refusal_text(file, io, FileUse::Read); !refused.empty()) {
    why = refused;
  } else if (io > 0 && io < kIoShortRecord) {
    why = std::strerror(io);
  } else {
    why = "I/O error " + std::to_string(io);
  }
  std::fprintf(stderr, "Model data base %s cannot be opened: %s\n", file.c_str(), why.c_str());
  std::fflush(stderr);
}

std::int64_t nonnegative(std::int32_t v) { return std::max<std::int64_t>(v, 0); }

// Each step of a step routine runs only while the steps before it
// succeeded; a failing step leaves its text.
class Steps {
 public:
  Steps(LoadState& state, std::int32_t& status) : state_(state), status_(status) { status_ = 0; }
  template <class F>
  void run(std::string_view text, F step) {
    if (status_ != 0) return;
    step(status_);
    if (status_ != 0) state_.step = text;
  }

 private:
  LoadState& state_;
  std::int32_t& status_;
};

// Passes over the lists first..last that the directory marks present.
auto skip(const MdbDirectory& directory, std::int32_t first, std::int32_t last, std::int32_t unit) {
  return [&directory, first, last, unit](std::int32_t& status) { SCOMSK(directory, first, last, unit, status); };
}

// List 35: in block 1 the node-copy source of the whole model, read into the
// room the layout keeps for it below the chain heads; it must hold the
// node-copy list it announces (2 L integers, L at least 2). Passed over in
// every other block.
void load_copy_source(const MdbDirectory& directory, std::int32_t b, std::int32_t unit, std::int32_t& status) {
  if (b != 1) {
    SCOMSK(directory, 35, 35, unit, status);
    return;
  }
  if (!list_present(directory, 35)) {
    status = 1;
    return;
  }
  Slice1<std::int32_t> core = gar_dynamiccoreint.all();
  const std::int64_t start = core(kCopySourceStart);
  const std::int64_t heads = 6 * (nonnegative(FLAGS.NumThermalNodes) + nonnegative(FLAGS.NumFluidNodes));
  std::int64_t count = 0;
  SCOMII(start - 1, core.size() - heads, 35, unit, core, count, status);
  if (status != 0) return;
  const std::int64_t length = count >= 1 ? core(start) / 2 : 0;
  if (length < 2 || 2 * length > count) status = 1;
}

bool valid_submodel_tree(const Array2<std::int32_t>& moddir, std::int32_t ns) {
  if (ns < 1 || moddir(1, 1) != 0) return false;
  LoopGuard guard("LOADB");
  for (std::int32_t b = 1; b <= ns; ++b) {
    const std::int32_t level = moddir(1, b);
    if (b > 1 && (level < 1 || level > moddir(1, b - 1) + 1)) return false;
    std::int32_t size = 1;
    while (b + size <= ns && moddir(1, b + size) > level) {
      guard.tick();
      ++size;
    }
    if (moddir(2, b) != size) return false;
  }
  return true;
}

// The box of a failed load: the block, the step and its Zerror.
void load_failure(const LoadState& s) {
  std::string text = "Error in reading model " + s.block_name.str() + "(" + edit_I(s.block, 3) + ")@" +
                     std::string(s.step.trimmed()) + "  Zerror = " + edit_I(s.status, 2);
  SETERX(trim_right(padded(text, 255)), 4, 5, "LOADB");
}

// Inter-model conductors: resolution, chains, splice into both lists.
void resolve_links(LoadState& s) {
  Slice1<std::int32_t> core = gar_dynamiccoreint.all();
  const std::int64_t dystor = core.size();
  std::int32_t status = 0;
  SLKALL(dystor, gar_fluidnodenums.all(), gar_modeldirectory, FLAGS.NumSubmodels, FLAGS.NumFluidNodes,
         FLAGS.NumThermalNodes, gar_thermalnodenums.all(), gar_modelnames.all(), core, status);
  if (status == 0) SLKPTS(dystor, FLAGS.NumFluidNodes, FLAGS.NumThermalNodes, core, status);
  if (status == 0 && FLAGS.NumThermalNodes > 0) {
    SLKCTR(dystor, gar_pcsthermalold.size(), s.thermal_length, FLAGS.NumFluidNodes, FLAGS.NumThermalNodes, core,
           gar_pcsthermalold.all(), gar_pcsptrsthermalold.all(), status);
    if (status == kPcsStorageStatus) s.step = "PCS STORAGE ERROR";
  }
  if (status == 0 && FLAGS.NumFluidNodes > 0) {
    SFLCTR(dystor, gar_pcsfluid.size(), s.fluid_length, FLAGS.NumFluidNodes, FLAGS.NumThermalNodes, core,
           gar_pcsfluid.all(), gar_pcsptrsfluid.all(), status);
    if (status == kPcsStorageStatus) s.step = "PCS STORAGE ERROR";
  }
  s.status = status;
}

// The node-copy list at the tail of the chained list, the tied nodes' lists
// joined to their masters', and the compact list.
void complete_thermal_lists(LoadState& s) {
  Slice1<std::int32_t> core = gar_dynamiccoreint.all();
  const std::int64_t length = FLAGS.LenNodeCopyList;
  const std::int64_t list_size = gar_pcsthermalold.size();
  if (list_size < s.thermal_length + length) {
    s.status = 2;
    return;
  }
  const std::int64_t source = core(kCopySourceStart);
  Slice1<std::int32_t> list = gar_pcsthermalold.slice(list_size - length + 1, length);
  std::int32_t status = 0;
  SREDSP(gar_modeldirectory, FLAGS.NumThermalNodes, FLAGS.LenNodeCopyList, core.slice(source, 2 * length), list,
         gar_thermalnodenums.all(), status);
  if (status == kNodeTiedTwice) {
    // The tie groups are the main model's list.
    s.block = 1;
    s.block_name = gar_modelnames(1);
    s.step = "NODE TIES";
  }
  if (status == 0 && length > 2) {
    LINCSP(gar_pcsfluid.size(), list_size, FLAGS.NumFluidNodes, FLAGS.NumThermalNodes, gar_pcsptrsthermalold.all(),
           list.slice(3, length - 2), static_cast<std::int32_t>(length - 2), gar_pcsthermalold.all(),
           gar_pcsfluid.all(), gar_pcsptrsfluid.all(), status);
    SUPINV(FLAGS.LenNodeCopyList, list, core.slice(source, length - 2));
  }
  if (status == 0 && FLAGS.NumThermalNodes > 0) {
    LPCSCN(FLAGS.NumThermalNodes, gar_thermalnodestatuses.all(), gar_pcsthermalold.all(), gar_pcsptrsthermalold.all(),
           gar_pcsthermal.all(), gar_pcsptrsthermal, status);
  }
  s.status = status;
}

// Fluid nodes and mass-flow links start with these values on every path.
void fluid_defaults() {
  for (std::int64_t f = 1; f <= gar_fluidnodewatervapoursinkrates.size(); ++f) {
    gar_fluidnodewatervapoursinkrates(f) = 0.0;
  }
  for (std::int64_t f = 1; f <= gar_fluidnodevolumecontrolflags.size(); ++f) gar_fluidnodevolumecontrolflags(f) = "A";
  for (std::int64_t l = 1; l <= gar_massflowlinktypes.size(); ++l) {
    gar_massflowlinkpressuresources(l) = 0.0;
    gar_massflowlinkpsourcederivs(l) = 0.0;
    gar_massflowlinkevapheatfluxes(l) = 0.0;
    for (int e = 1; e <= 2; ++e) {
      gar_massflowlinkphasesepflags(e, l) = 0;
      gar_massflowlinkphasesepvapquals(e, l) = 0.0;
    }
    gar_massflowlinktypes(l) = 1;
  }
}

}  // namespace

bool lay_out_load_core(Slice1<std::int32_t> core, std::int64_t& needed) {
  const std::int64_t d = core.size();
  const std::int64_t nt = nonnegative(FLAGS.NumThermalNodes), nf = nonnegative(FLAGS.NumFluidNodes);
  const std::int64_t conductors =
      nonnegative(FLAGS.NumLinearConds) + nonnegative(FLAGS.NumRadiativeConds) + nonnegative(FLAGS.NumFluidicConds);
  const std::int64_t w8 = d - 6 * (nt + nf) - 2 * nonnegative(FLAGS.LenNodeCopyList) + 1;
  const std::int64_t w11 = w8 - 3 * nt - conductors - 6;
  const std::int64_t w9 = w11 - 5 * nonnegative(FLAGS.NumMassFlowLinks);
  const std::int64_t w7 = w9 - kIdCardWords;
  // Every area needs its room: the link areas from word 12 up to word 7.
  needed = d + (kFirstLinkWord - w7);
  if (w7 < kFirstLinkWord) return false;
  core(kGlAreaStart) = kFirstLinkWord;
  core(kGlAreaWords) = 0;
  core(kGrAreaStart) = static_cast<std::int32_t>((w7 - kFirstLinkWord) / 3 + kFirstLinkWord);
  core(kGrAreaWords) = 0;
  core(kGfAreaStart) = static_cast<std::int32_t>(w7);
  core(kGfAreaWords) = 0;
  core(kLinkAreaLimit) = static_cast<std::int32_t>(w7);
  core(kCopySourceStart) = static_cast<std::int32_t>(w8);
  core(kFlowAreaStart) = static_cast<std::int32_t>(w9);
  core(kFlowAreaWords) = 0;
  core(kPcsScratchStart) = static_cast<std::int32_t>(w11);
  return true;
}

void SCOMLD(std::int32_t unit, std::int32_t& status) {
  status = 0;
  std::int32_t exists = 0, found_status = 0, open_status = 0;
  SMODCH(JOBINF.JobName.view(), exists, found_status);
  if (exists == 1) SOPEXT(JOBINF.JobName.view(), unit, open_status);
  if (exists != 1 || open_status != 0) {
    say_why_not_loaded(exists == 1 ? open_status : found_status);
    status = 1;
    PRTINF.PageLength = GLOI.LENGTH;
    return;
  }
  MdbHeader header;
  if (read_header(unit, header) != 0) SETERX(header_read_error(), 4, 2, "SCOMLD");
  if (header.format <= kMdbFormatNumber - 1) {
    SETERX("Different VARNOK version for MDB file and solution@Repreprocess input file to produce consistent  MDB "
           "file",
           4, 3, "SCOMLD");
  }
  unit_rewind(unit);
  std::int32_t cc_status = 0;
  SCNTRL(FLAGS.NumCCGlobalChar, FLAGS.NumCCGlobalInt, FLAGS.NumCCGlobalReal, FLAGS.NumCCLocalChar,
         FLAGS.NumCCLocalInt, FLAGS.NumCCLocalReal, gar_controlconstnames, cc_status, 18);
  if (cc_status != 0) {
    status = 2;
    std::int32_t close_status = 0;
    SCLFIL("KEEP", unit, close_status);
    SETERX("Different Varnok version for MDB file and solution@Repreprocess input file to produce consistent  MDB "
           "file",
           4, 4, "SCOMLD");
    PRTINF.PageLength = GLOI.LENGTH;
    return;
  }
  SLDINC();
  const std::int64_t submodels = nonnegative(FLAGS.NumSubmodels);
  LOCI.allocate(nonnegative(FLAGS.NumCCLocalInt) * submodels);
  LOCR.allocate(nonnegative(FLAGS.NumCCLocalReal) * submodels);
  PPLLOT[0] = 0;
  for (std::int64_t m = 1; m <= gar_modelstatuses.size(); ++m) gar_modelstatuses(m) = "A";
  SPRZER();
  std::int32_t load_status = 0;
  LOADB(JOBINF.JobName, unit, load_status);
  if (load_status != 0) {
    status = 3;
  } else if (FLAGS.NumThermalNodes > 0) {
    for (std::int64_t i = 1; i <= gar_thermalnodestatuses.size(); ++i) {
      gar_thermalnodestatusescopy(i) = gar_thermalnodestatuses(i);
    }
  }
  std::int32_t close_status = 0;
  SCLFIL("KEEP", unit, close_status);
  PRTINF.PageLength = GLOI.LENGTH;
}

void LOADB(Text<24>& name, std::int32_t unit, std::int32_t& status) {
  LoadState s;
  Slice1<std::int32_t> core = gar_dynamiccoreint.all();
  const std::int32_t ns = FLAGS.NumSubmodels;
  // The layout is checked against the core's size before any word is written.
  std::int64_t needed = 0;
  if (!lay_out_load_core(core, needed)) {
    status = 7;
    SETERX(insufficient_dynamic_storage_text("Laying out the dynamic store for loading", needed), 4, 6, "LOADB");
    return;
  }
  for (std::int64_t i = kFirstLinkWord; i <= core.size(); ++i) core(i) = 0;

  MdbHeader header;
  if (read_header(unit, header) != 0) {
    SETERX(header_read_error(), 4, 1, "LOADB");
  } else if (header.name.view().substr(0, 8) != name.view().substr(0, 8)) {
    SETERX("Model name stored in MDB file is incorrect@Generated " + std::string(kModelProgramForm) +
               " has model name " + name.str() + ", whereas MDB file model name is " + header.name.str(),
           4, 2, "LOADB");
  } else if (header.blocks != ns) {
    SETERX("Different number of submodels in MDB file and " + std::string(kModelProgramForm), 4, 3, "LOADB");
  } else if (header.format != kMdbFormatNumber) {
    SETERX("Different Varnok version for MDB file and solution@Repreprocess input file to produce consistent MDB "
           "file",
           4, 4, "LOADB");
  }
  name = header.name;

  // The model directory: levels and subtree sizes from the submodel record.
  Array2<std::int32_t>& moddir = gar_modeldirectory;
  for (std::int64_t i = 1; i <= moddir.size(); ++i) moddir.all()(i) = 0;
  Array1<std::int32_t> tree(3 * std::int64_t{ns});
  DBQRII(3 * ns, unit, tree.all(), s.status);
  for (std::int32_t b = 1; b <= ns; ++b) {
    moddir(1, b) = tree(3 * b - 2);
    moddir(2, b) = tree(3 * b - 1);
  }
  if (!valid_submodel_tree(moddir, ns)) {
    s.status = 1;
    s.step = "Master/virtual directory";
  }
  if (s.status == 0) {
    DBQRZZ(ns, unit, gar_modelnames.all(), s.status);
    if (s.status != 0) s.step = "Master/virtual directory";
  }
  if (s.status == 0) {
    DBQRZZ(ns, unit, gar_submodelnames.all(), s.status);
    if (s.status != 0) s.step = "Master/virtual directory (original submodels)";
  }
  if (s.status == 0) DBQRSK(2, unit, s.status);

  if (s.status == 0) {
    // A file that did not open for start-up's sizing pass has been shown.
    acda_open(gar_modelnames(1).view(), /*repeat_box=*/false);
    for (std::int32_t b = 1; b <= ns && s.status == 0; ++b) {
      s.block = b;
      s.block_name = gar_modelnames(b);
      acda_movenextsubmodel(gar_submodelnames(b).view(), moddir(1, b));
      LOADC(b, unit, s, s.status);
      if (s.status != 0) break;
      if (b < ns) {
        LOADD(s.sections, unit, s.status);
      } else {
        // The last block: every inter-model mass-flow link must be resolved.
        s.block = ns + 1;
        if (core(kFlowAreaWords) != 0) s.status = 5;
      }
    }
    acda_close();
  }

  const bool links = core(kGlAreaWords) != 0 || core(kGrAreaWords) != 0 || core(kGfAreaWords) != 0;
  if (s.status == 0 && links) resolve_links(s);
  FLAGS.LenNodeCopyList = core(core(kCopySourceStart)) / 2;
  if (s.status == 0) complete_thermal_lists(s);
  fluid_defaults();
  if (s.status == 0 && FLAGS.NumFluidNodes > 0) SETFNM(moddir, ns, FLAGS.NumFluidNodes);
  status = s.status;
  if (status != 0) load_failure(s);
}

void LOADC(std::int32_t b, std::int32_t unit, LoadState& state, std::int32_t& status) {
  BlockValues values;
  MdbDirectory directory;
  directory.allocate(2, kMdbLists);
  std::int64_t count = 0;
  SCOMII(0, 2 * kMdbLists, b, unit, directory.all(), count, status);
  if (status != 0) {
    status = 1;
    state.step = "MODEL DIRECTORY";
    return;
  }
  LOADC1(directory, b, unit, state, values, status);
  if (status == 0) LOADC2(directory, b, unit, state, values, status);
  if (status == 0) LOADC3(directory, b, unit, state, values, status);
  if (status != 0) return;

  Slice1<std::int32_t> core = gar_dynamiccoreint.all();
  Array2<std::int32_t>& moddir = gar_modeldirectory;
  std::int64_t thermal_segment = 0, fluid_segment = 0;
  std::int32_t built_thermal = 0, thermal_heads = 0, built_fluid = 0, fluid_heads = 0;
  const std::int32_t(&z)[3] = values.fluid_connected;
  Steps steps(state, status);
  steps.run("Failed to create PCS", [&](std::int32_t& st) {
    SPCSA(directory, moddir, b, values.pairs_gl, values.pairs_gr, values.pairs_gf, z[0], z[1], z[2], core,
          state.thermal_length, thermal_segment, built_thermal, thermal_heads, st);
  });
  steps.run("Failed to create FPCS", [&](std::int32_t& st) {
    SFPCSA(values.pairs_gl, values.pairs_gr, values.pairs_gf, moddir, b, state.fluid_length, z[0], z[1], z[2],
           fluid_segment, built_fluid, fluid_heads, st);
  });
  steps.run("Failed updating F nodes", [&](std::int32_t& st) {
    LOADUP(directory, values.flow_link_words, b, FLAGS.NumMassFlowLinks, moddir, core, st);
  });
  steps.run("UPDATE PCS", [&](std::int32_t& st) {
    SIMPCS(built_thermal, thermal_heads, thermal_segment, built_fluid, fluid_heads, fluid_segment, moddir, b,
           gar_pcsthermalold.size(), gar_pcsfluid.size(), state.thermal_length, state.fluid_length, core, st);
  });
  if (status != 0) return;

  std::int32_t found = 0, first = 0;
  DBQRMK(unit, found, first);
  if (found != 1) {
    state.step = "MARKER BLOCK";
    status = first != 0 ? first : 5;
  }
}

void LOADC1(const MdbDirectory& directory, std::int32_t b, std::int32_t unit, LoadState& state, BlockValues& v,
            std::int32_t& status) {
  Array2<std::int32_t>& moddir = gar_modeldirectory;
  Slice1<std::int32_t> core = gar_dynamiccoreint.all();
  Steps steps(state, status);
  steps.run("NODAL PROPERTIES",
            [&](std::int32_t& st) { LOADE(directory, v.thermal_nodes, b, unit, moddir, st); });
  steps.run("SIMPLE CONDUCTORS", [&](std::int32_t& st) { LOADF(directory, b, unit, moddir, st); });
  steps.run("INTER-MODEL COND VALUES",
            [&](std::int32_t& st) { LOADG(directory, b, unit, moddir, v.nGF, v.nGL, v.nGR, st); });
  steps.run("SKIP LIST 25", skip(directory, 25, 25, unit));
  steps.run("INTER-MODEL COND FLAGS",
            [&](std::int32_t& st) { LOADH(directory, v.nGF, v.nGL, v.nGR, moddir, b, unit, st); });
  steps.run("SKIP LIST 29", skip(directory, 29, 29, unit));
  steps.run("INTER-MODEL NODE PAIRS",
            [&](std::int32_t& st) { LOADI(directory, v.nGF, v.nGL, v.nGR, moddir, b, core, unit, st); });
  steps.run("SKIP LIST 33", skip(directory, 33, 33, unit));
  steps.run("GV NODE PAIRS", [&](std::int32_t& st) { LOADJ(directory, moddir, b, unit, st); });
  steps.run("SKIP LIST 35", [&](std::int32_t& st) { load_copy_source(directory, b, unit, st); });
  steps.run("SKIP LISTS 36-44", skip(directory, 36, 44, unit));
}

void LOADC2(const MdbDirectory& directory, std::int32_t b, std::int32_t unit, LoadState& state, BlockValues& v,
            std::int32_t& status) {
  Array2<std::int32_t>& moddir = gar_modeldirectory;
  Steps steps(state, status);
  steps.run("USER CONSTANTS", [&](std::int32_t& st) { LOADL(directory, b, unit, moddir, st); });
  steps.run("ARRAYS", [&](std::int32_t& st) { LOADM(directory, b, unit, state.positions, moddir, st); });
  steps.run("ID CARD INFO", [&](std::int32_t& st) {
    LOADP(directory, gar_dynamiccoreint.all(), unit, state.sections, v.fluid_connected, st);
  });
  steps.run("SKIP LIST 67", skip(directory, 67, 67, unit));
  steps.run("CONTROL CONSTANTS", [&](std::int32_t& st) { LOADQ(directory, b, unit, st); });
  steps.run("LISTS 69-71",
            [&](std::int32_t& st) {
              LOADEM(directory, moddir, b, v.nGF, v.nGL, v.nGR, unit, v.pairs_gl, v.pairs_gr, v.pairs_gf, st);
            });
  steps.run("ENTITIES QAI, QEI AND QSI",
            [&](std::int32_t& st) { LOADEN(directory, v.thermal_nodes, b, unit, moddir, st); });
  steps.run("SKIP LISTS 75-106", skip(directory, 75, 95, unit));
  steps.run("ENTITIES FX, FY & FZ", [&](std::int32_t& st) {
    LoadThermalNodeCoordinates(directory, v.thermal_nodes, b, unit, moddir, st);
  });
  steps.run("SKIP LISTS 99-106", skip(directory, 99, 106, unit));
  std::int64_t aliases = 0;
  steps.run("NODE ALIASES", [&](std::int32_t& st) { LOADNA(directory, aliases, b, unit, moddir, st); });
  steps.run("SKIP LISTS 107-200", skip(directory, 109, 200, unit));
}

void LOADC3(const MdbDirectory& directory, std::int32_t b, std::int32_t unit, LoadState& state, BlockValues& v,
            std::int32_t& status) {
  Array2<std::int32_t>& moddir = gar_modeldirectory;
  Steps steps(state, status);
  steps.run("FLUID NODE PROPS", [&](std::int32_t& st) { LOADEF(directory, moddir, b, unit, st); });
  steps.run("FLUID CONDUCTORS", [&](std::int32_t& st) { LOADFF(directory, moddir, b, unit, st); });
  steps.run("FLUID INTER-MODEL LINKS", [&](std::int32_t& st) {
    LOADGF(directory, moddir, b, unit, gar_dynamiccoreint.all(), v.flow_link_words, st);
  });
  steps.run("SKIP LISTS 229-230 FLUID", skip(directory, 229, 230, unit));
  steps.run("NEW FLUID NODE ENTITIES", [&](std::int32_t& st) { LOADFN(directory, moddir, b, unit, st); });
}

void LOADD(const Array2<std::int32_t>& table, std::int32_t unit, std::int32_t& status) {
  status = 0;
  std::int64_t records = 0;
  LoopGuard guard("LOADD");
  for (std::int32_t row = 1; row <= 43; ++row) {
    guard.tick();
    const std::int64_t v = table(3, row);
    // A negative size cannot be passed over: the section is not what the table says.
    if (v < 0) status = 5;
    if (v > 0) records += 1 + 2 * ((v + 24) / 25);
  }
  if (status != 0 || records > INT32_MAX) {
    status = 5;
    return;
  }
  std::int32_t skip_status = 0, found = 0, first = 0;
  DBQRSK(static_cast<std::int32_t>(records), unit, skip_status);
  DBQRMK(unit, found, first);
  if (skip_status != 0 || found != 1) status = 5;
}

}  // namespace tna
