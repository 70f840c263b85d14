// Fluid node states changed by a parameter case. A node's state is given by
// a pair of its members (the pairs of its state descriptor): a change to a
// member of the node's pair keeps the pair, a change to any other member
// replaces the pair by the one it forms with the node's pressure, so the
// later of two changes that cannot both hold decides. A node is completed
// where a later statement reads a member the completion writes, and after
// the statements; the pair it was completed from becomes its descriptor. The
// mass source follows its own pair the same way: FR with P, FH with P,
// otherwise the node's descriptor.
#include "params/fluid_state_changes.h"

#include <vector>

#include "fluids/fluid_types.h"
#include "fluidloop/fluid_initial_state.h"
#include "params/node_statements.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"

namespace tna {
namespace {

// Entity codes of the members of a fluid node's state and mass source.
constexpr std::int32_t kT = 2, kP = 17, kFE = 18, kFM = 21, kFH = 22, kFR = 23, kFT = 24, kVQ = 28, kPHI = 32,
                       kFW = 33, kFST = 36;

enum class Source { kKeep, kOwnDescriptor, kTemperature, kEnthalpy };

// What the statements of the case did to one node: the pairs its state and
// source are given by (kept for the whole case), and what is still to be
// completed.
struct NodeChange {
  bool noted = false;
  bool state = false;        // the state is to be completed from pair
  bool humidity = false;     // PHI changed: humid air is to be completed from pair
  bool source_due = false;   // the source is to be completed as source says
  Text<4> pair;              // canonical pair, or the node's own unrecognised descriptor
  Source source = Source::kKeep;
};

std::vector<NodeChange> changes;
bool completing = false;

// The node's descriptor in its canonical form; an unrecognised one as it is.
Text<4> own_pair(std::int32_t k) {
  Text<4> pair = gar_fluidnodestatedescriptors(k);
  std::int32_t ok = 0;
  STCHEK(pair, ok);
  return pair;
}

// Whether fluid node k holds AIR or AIRW.
bool air(std::int32_t k) {
  const std::int32_t type = FTYPEI(gar_fluidnodefluidtypes(k).view());
  return type == FTYPEI("AIR") || type == FTYPEI("AIRW");
}

bool own_pair_has_quality(std::int32_t k) {
  const Text<4> pair = own_pair(k);
  return pair == "P&VQ" || pair == "T&VQ";
}

void note(NodeChange& c, std::int32_t code, std::int32_t k) {
  if (!c.noted) {
    c.noted = true;
    c.pair = own_pair(k);
  }
  auto source_follows_descriptor = [&c] {
    if (c.source == Source::kKeep) c.source = Source::kOwnDescriptor;
    c.source_due = true;
  };
  switch (code) {
    case kT:
      c.state = true;
      if (!(c.pair == "P&T") && !(c.pair == "T&VQ")) c.pair = "P&T";
      break;
    case kFE:
      c.state = true;
      c.pair = "P&FE";
      break;
    case kVQ:
      c.state = true;
      // Air has no liquid and humid air's VQ holds the humidity ratio its
      // PHI gives: VQ sets neither state, so the node keeps its pair, as the
      // data base given that VQ would.
      if (!air(k) && !(c.pair == "P&VQ") && !(c.pair == "T&VQ")) c.pair = "P&VQ";
      break;
    case kP:
      // The source enters at the node's pressure.
      c.state = true;
      if (c.pair == "T&VQ") c.pair = "P&VQ";
      source_follows_descriptor();
      break;
    case kFST:
      c.state = true;
      c.pair = own_pair(k);
      source_follows_descriptor();
      break;
    case kFT:
      c.state = true;
      source_follows_descriptor();
      break;
    case kPHI: c.humidity = true; break;
    case kFM: source_follows_descriptor(); break;
    case kFR:
      c.source = Source::kTemperature;
      c.source_due = true;
      break;
    case kFH:
      c.source = Source::kEnthalpy;
      c.source_due = true;
      break;
    case kFW:
      // FW is a given member of the source only where the node's state is
      // given with its quality; elsewhere it is used as set.
      if (own_pair_has_quality(k)) source_follows_descriptor();
      break;
    default: break;
  }
}

// Completes what is due of fluid node k. A recognised pair other than the
// node's own becomes its descriptor first, so that a later completion from
// the descriptor (FINITS) gives this state again and a source that follows
// the descriptor follows that pair.
void complete_node(std::int32_t k) {
  NodeChange& c = changes[static_cast<std::size_t>(k)];
  Text<4> state, source;
  if (c.state || (c.humidity && FTYPEI(gar_fluidnodefluidtypes(k).view()) == FTYPEI("AIRW"))) state = c.pair;
  if (!state.blank()) {
    Text<4> canonical = state;
    std::int32_t ok = 0;
    STCHEK(canonical, ok);
    if (ok == 1 && !(canonical == own_pair(k))) gar_fluidnodestatedescriptors(k) = canonical;
  }
  if (c.source_due) {
    switch (c.source) {
      case Source::kKeep: break;
      case Source::kOwnDescriptor: source = gar_fluidnodestatedescriptors(k); break;
      case Source::kTemperature: source = "P&T"; break;
      case Source::kEnthalpy: source = "P&FE"; break;
    }
  }
  c.state = c.humidity = c.source_due = false;
  if (!state.blank() || !source.blank()) complete_fluid_node(k, FLAGS.NumThermalNodes + k, GLOR.PABS, state, source);
}

bool state_code(std::int32_t code) {
  switch (code) {
    case kT: case kP: case kFE: case kFM: case kFH: case kFR: case kFT: case kVQ: case kPHI: case kFW: case kFST:
      return true;
    default: return false;
  }
}

}  // namespace

void clear_fluid_state_changes(bool complete) {
  changes.clear();
  completing = complete;
}

void note_fluid_state_change(std::int32_t code, Slice1<std::int32_t> list, std::int32_t count, bool scale) {
  if (!state_code(code)) return;
  const std::int32_t nt = FLAGS.NumThermalNodes, nf = FLAGS.NumFluidNodes;
  if (changes.size() != static_cast<std::size_t>(nf) + 1) changes.assign(static_cast<std::size_t>(nf) + 1, {});
  RealEntity entity{};
  const bool real = node_real_entity(code, entity);
  bool air_quality = false;
  for (std::int32_t j = 1; j <= count; ++j) {
    const std::int32_t k = list(j) - nt;
    if (k < 1 || k > nf) continue;
    if (scale && real && SLUNDF(entity.fluid(k))) continue;
    note(changes[static_cast<std::size_t>(k)], code, k);
    if (code == kVQ && air(k)) air_quality = true;
  }
  if (air_quality) {
    SETERX("VQ does not set the state of an air node@AIR and AIRW nodes keep their state descriptor; the "
           "humidity of humid air (AIRW) is set by PHI",
           2, 9, "PARNOD");
  }
}

void complete_fluid_states_read(std::int32_t code, Slice1<std::int32_t> list, std::int32_t count) {
  // The members a completion writes.
  switch (code) {
    case kT: case kP: case kFE: case kVQ: case kFH: case kFR: case kFW: break;
    default: return;
  }
  const std::int32_t nt = FLAGS.NumThermalNodes, nf = FLAGS.NumFluidNodes;
  if (!completing || changes.size() != static_cast<std::size_t>(nf) + 1) return;
  for (std::int32_t j = count; j >= 1; --j) {
    const std::int32_t k = list(j) - nt;
    if (k < 1) break;
    if (k <= nf) complete_node(k);
  }
}

void complete_changed_fluid_states() {
  for (std::size_t k = 1; k < changes.size(); ++k) {
    if (changes[k].noted) complete_node(static_cast<std::int32_t>(k));
  }
  changes.clear();
}

}  // namespace tna
