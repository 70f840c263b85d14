// Node-entity statements. Every node list is sorted with its thermal nodes
// first, so a thermal setter walks it from the front and a fluid setter from
// the back, each stopping where the other kind begins. A setter never undoes
// the nodes it has written when a later node fails.
#include "params/node_statements.h"

#include <string>
#include <type_traits>

#include "params/expressions.h"
#include "params/fluid_state_changes.h"
#include "params/node_lists.h"
#include "params/param_options.h"
#include "platform/edit.h"
#include "run/node_ties.h"
#include "store/dynamic_core.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/node_references.h"
#include "store/real_tests.h"
#include "store/submodel_paths.h"

namespace tna {
namespace {

// Carries out one CHANGE or SCALE statement on the node arrays of the model. PARNOD borrows
// integer core for the node list, has PARNDS fill it, and lets the entity code choose between
// real, text, status-letter and user-defined entities. The value text is read before a setter
// runs, so an unreadable value leaves the arrays as they were. Setters hand back a count of nodes
// written and a status for each kind of node; PARNOD adds the statuses, and only when the sum is 0
// does it note changed fluid states and compare the counts with the size of the selection.
constexpr std::size_t kValue = 256;
constexpr std::int32_t kScaleNotFinite = 2;  // status of PARSNR and PARSFR

// Takes the combined index, thermal nodes first, because NODNUM and SUBMDN are asked about the
// node itself and not about its place in a fluid array.
void report_undefined(std::int32_t i, std::string_view routine) {
  const std::string text =
      "Entity undefined - possibly defined with model code@Value may be overwritten by model code expression during "
      "solution. Node " +
      edit_I(NODNUM(i), 10) + " in sub-model " + SUBMDN(i, "ALL", 170);
  SETERX(padded(text, 320), 3, 1, routine);
}

// Walks the thermal entries from the front (fluid == false) or the fluid
// entries from the back, storing value in each element, or with scale
// multiplying the element by it. Under scale an undefined element is left,
// not counted, and fails the setter (status 1); so is one whose product is
// not finite (status 2, reported once).
template <class T>
void walk(Slice1<std::int32_t> list, std::int32_t count, std::int32_t nt, bool fluid, Slice1<T> target, bool scale,
          std::string_view routine, T value, std::int32_t& changed, std::int32_t& status) {
  changed = 0;
  status = 0;
  bool refused = false;
  for (std::int32_t k = 1; k <= count; ++k) {
    // Counting back from count gives the fluid walk its entries without a search for the first
    // one: with count 4 it reads list(4), then list(3).
    const std::int32_t i = list(fluid ? count - k + 1 : k);
    // Stopping here is right only for an ascending list. With nt = 10 and the list 3, 9, 12, 14,
    // the thermal walk writes 3 and 9 and stops at 12; the fluid walk takes 14 and 12 and stops at
    // 9.
    if (fluid ? i <= nt : i > nt) break;
    // Fluid arrays start again at 1, so with nt = 10 node index 12 is element 2 of the target.
    T& x = target(fluid ? i - nt : i);
    // The test must come before the store, which would hide the undefined value. Under CHANGE the
    // report is all that happens: control falls through, the value is stored and the node counts
    // as changed.
    if (SLUNDF(x)) {
      report_undefined(i, routine);
      if (scale) {
        status = 1;
        continue;
      }
    }
    // Only the double setters scale, so the integer instantiations drop this block at compile
    // time. A successful scale_finite has already put the product into x, which is why the store
    // further down is skipped under scale.
    if constexpr (std::is_same_v<T, double>) {
      if (scale && !scale_finite(x, value)) {
        // The message concerns the factor, so one report serves the whole walk, while each refused
        // element is still skipped and left out of the count.
        if (!refused) report_scale_not_finite(value, routine, kScaleNotFinite);
        refused = true;
        status = kScaleNotFinite;
        continue;
      }
    }
    if (!scale) x = value;
    ++changed;
  }
}

// Uses the same order and stop rule as walk, so it too needs an ascending list. Nothing here can
// fail: status stays 0 and each node reached is counted.
void text_walk(Slice1<std::int32_t> list, std::int32_t count, std::int32_t nt, bool fluid, std::string_view value,
               TextSlice target, std::int32_t& changed, std::int32_t& status) {
  changed = 0;
  status = 0;
  for (std::int32_t k = 1; k <= count; ++k) {
    const std::int32_t i = list(fluid ? count - k + 1 : k);
    if (fluid ? i <= nt : i > nt) break;
    target(fluid ? i - nt : i).assign(value);
    ++changed;
  }
}

bool is_change(std::string_view command) { return text_equal(command, "CHANGE"); }

// CHANGE or SCALE of a real entity on the thermal and fluid arrays given.
void real_statement(std::string_view command, std::string_view value, Slice1<std::int32_t> list, std::int32_t count,
                    const RealEntity& e, std::int32_t& thermal_changed, std::int32_t& fluid_changed,
                    std::int32_t& thermal_status, std::int32_t& fluid_status, std::int32_t& status) {
  const std::int32_t nt = FLAGS.NumThermalNodes, nf = FLAGS.NumFluidNodes;
  double x = 0.0;
  if (is_change(command)) {
    // CHANGE and SCALE read their value through different readers, but both return on a bad value
    // before the first setter call.
    PARRGT(value, x, status);
    if (status != 0) return;
    // The two setters cover separate ends of the same list, so a failure among the thermal nodes
    // does not keep the fluid nodes from being written. The separate statuses let the caller add
    // them.
    if (e.has_thermal) PARCNR(list, count, x, nt, e.thermal, thermal_changed, thermal_status);
    if (e.has_fluid) PARCFR(list, count, x, nf, nt, e.fluid, fluid_changed, fluid_status);
  } else {
    PARRVL(value, x, status);
    if (status != 0) return;
    if (e.has_thermal) PARSNR(list, count, x, nt, e.thermal, thermal_changed, thermal_status);
    if (e.has_fluid) PARSFR(list, count, x, nf, nt, e.fluid, fluid_changed, fluid_status);
  }
}

}  // namespace

// Pointers start as null so that a case names only the arrays its entity has. Codes 1, 24, 29 and
// 36 fall to the default on purpose: PARNOD then tries node_text_entity. When the result is false,
// e is untouched.
bool node_real_entity(std::int32_t code, RealEntity& e) {
  Array1<double>* t = nullptr;
  Array1<double>* f = nullptr;
  switch (code) {
    case 2: t = &gar_thermalnodetemps; f = &gar_fluidnodetemps; break;
    case 3: t = &gar_thermalnodecapacitances; break;
    case 4: t = &gar_thermalnodeheatsourcesalbedo; break;
    case 5: t = &gar_thermalnodeheatsourcesplanet; break;
    case 6: t = &gar_thermalnodeheatsourcesinternal; break;
    case 7: t = &gar_thermalnodeheatsourcesother; break;
    case 8: t = &gar_thermalnodeheatsourcessolar; break;
    case 9: t = &gar_thermalnodesurfaceareas; f = &gar_fluidnodeheattransferareas; break;
    case 10: t = &gar_thermalnodeabsorptivities; break;
    case 11: t = &gar_thermalnodeemissivities; break;
    case 12: t = &gar_thermalnodeincidentfluxesalbedo; break;
    case 13: t = &gar_thermalnodeincidentfluxesplanet; break;
    case 14: t = &gar_thermalnodeincidentfluxessolar; break;
    case 15: f = &gar_fluidnodehydraulicdiameters; break;
    case 16: f = &gar_fluidnodelengths; break;
    case 17: f = &gar_fluidnodepressures; break;
    case 18: f = &gar_fluidnodespecenthalpies; break;
    case 19: f = &gar_fluidnodewallroughnesses; break;
    case 20: f = &gar_fluidnodeheatsources; break;
    case 21: f = &gar_fluidnodemassflowsources; break;
    case 22: f = &gar_fluidnodemasssourcespecenthalpies; break;
    case 23: f = &gar_fluidnodemasssourcetemps; break;
    case 25: t = &gar_thermalnodecoordsx; f = &gar_fluidnodecoordsx; break;
    case 26: t = &gar_thermalnodecoordsy; f = &gar_fluidnodecoordsy; break;
    case 27: t = &gar_thermalnodecoordsz; f = &gar_fluidnodecoordsz; break;
    case 28: f = &gar_fluidnodevapourqualities; break;
    case 30: f = &gar_fluidnodeflowareas; break;
    case 31: f = &gar_fluidnodevolumes; break;
    case 32: f = &gar_fluidnoderelhumidities; break;
    case 33: f = &gar_fluidnodemasssourcespechumidities; break;
    case 34: f = &gar_fluidnodecompliances; break;
    case 35: f = &gar_fluidnodevolumechangerates; break;
    default: return false;
  }
  // The flags are the only sign of a missing kind, since its slice is not assigned here. Code 3
  // gives thermal only, code 15 fluid only, code 2 both; callers must test the flag before using a
  // slice.
  e.has_thermal = t != nullptr;
  e.has_fluid = f != nullptr;
  if (t != nullptr) e.thermal = t->all();
  if (f != nullptr) e.fluid = f->all();
  return true;
}

bool node_text_entity(std::int32_t code, TextEntity& e) {
  switch (code) {
    // The only text entity with a thermal array. The others carry an empty thermal slice, and
    // has_thermal = false keeps PARNOD from walking it.
    case 1: e = {2, TextSlice(gar_thermalnodelabels), TextSlice(gar_fluidnodelabels), true}; return true;
    case 24: e = {3, TextSlice(nullptr, 0, 24), TextSlice(gar_fluidnodefluidtypes), false}; return true;
    case 29: e = {4, TextSlice(nullptr, 0, 4), TextSlice(gar_fluidnodeflowregimes), false}; return true;
    case 36: e = {5, TextSlice(nullptr, 0, 4), TextSlice(gar_fluidnodestatedescriptors), false}; return true;
    default: return false;
  }
}

// The numeric setters are all calls of walk that fix the direction, the scale flag and the routine
// name shown in messages; the name must match the setter for a report to point to the right place.
void PARCNR(Slice1<std::int32_t> list, std::int32_t count, double value, std::int32_t nt, Slice1<double> target,
            std::int32_t& changed, std::int32_t& status) {
  walk(list, count, nt, false, target, false, "PARCNR", value, changed, status);
}

// nf has no use because the backward walk starts at list(count) and needs only nt to turn an index
// into a fluid element.
void PARCFR(Slice1<std::int32_t> list, std::int32_t count, double value, std::int32_t /*nf*/, std::int32_t nt,
            Slice1<double> target, std::int32_t& changed, std::int32_t& status) {
  walk(list, count, nt, true, target, false, "PARCFR", value, changed, status);
}

void PARSNR(Slice1<std::int32_t> list, std::int32_t count, double factor, std::int32_t nt, Slice1<double> target,
            std::int32_t& changed, std::int32_t& status) {
  walk(list, count, nt, false, target, true, "PARSNR", factor, changed, status);
}

void PARSFR(Slice1<std::int32_t> list, std::int32_t count, double factor, std::int32_t /*nf*/, std::int32_t nt,
            Slice1<double> target, std::int32_t& changed, std::int32_t& status) {
  walk(list, count, nt, true, target, true, "PARSFR", factor, changed, status);
}

// The integer setters have no scaling counterpart; PARUDE refuses SCALE before it gets to them.
void PARCNI(Slice1<std::int32_t> list, std::int32_t count, std::int32_t value, std::int32_t nt,
            Slice1<std::int32_t> target, std::int32_t& changed, std::int32_t& status) {
  walk(list, count, nt, false, target, false, "PARCNI", value, changed, status);
}

void PARCFI(Slice1<std::int32_t> list, std::int32_t count, std::int32_t value, std::int32_t /*nf*/, std::int32_t nt,
            Slice1<std::int32_t> target, std::int32_t& changed, std::int32_t& status) {
  walk(list, count, nt, true, target, false, "PARCFI", value, changed, status);
}

void PARCNZ(Slice1<std::int32_t> list, std::int32_t count, std::string_view value, std::int32_t nt, TextSlice target,
            std::int32_t& changed, std::int32_t& status) {
  text_walk(list, count, nt, false, value, target, changed, status);
}

void PARCFZ(Slice1<std::int32_t> list, std::int32_t count, std::string_view value, std::int32_t /*nf*/,
            std::int32_t nt, TextSlice target, std::int32_t& changed, std::int32_t& status) {
  text_walk(list, count, nt, true, value, target, changed, status);
}

// Unlike the other setters, it handles both kinds in one forward pass without an early stop, so it
// does not depend on the list being sorted. The comparison with nt decides for each node which
// arrays apply.
void PARCNS(Slice1<std::int32_t> list, std::int32_t count, std::string_view value, std::int32_t /*nf*/,
            std::int32_t nt, Slice1<Text<1>> fluid_statuses, Slice1<Text<1>> thermal_statuses,
            Slice1<Text<1>> thermal_copy, std::int32_t& thermal_changed, std::int32_t& fluid_changed,
            std::int32_t& thermal_status, std::int32_t& fluid_status) {
  thermal_changed = fluid_changed = thermal_status = fluid_status = 0;
  constexpr std::string_view kLetters = "BDXFHJKQRS";
  // Trailing blanks are dropped so that a padded value still counts as one letter.
  const std::string_view letter = trim_right(value);
  // Position 1 to 3 the thermal group, 4 to 10 the fluid group, 0 neither.
  auto group = [&](char c) {
    // The position in kLetters decides the group, so the order of that string matters: X at
    // position 2 (from 0) gives 1, F at position 3 gives 2, and C is not found and gives 0.
    const std::size_t p = kLetters.find(c);
    return p == std::string_view::npos ? 0 : p < 3 ? 1 : 2;
  };
  // The length test comes first and guards letter[0] when the value is blank.
  if (letter.size() != 1 || group(letter[0]) == 0) {
    SETERX(padded("Invalid definition of node status@<<" + std::string(letter) + ">> is an invalid node status. " +
                      "Please refer to VARNOK User Manual.",
                  256),
           3, 1, "PARCNS");
    // Both statuses are set although no node was looked at, so PARNOD receives a sum of 2 and
    // returns before its count check.
    thermal_status = fluid_status = 1;
    return;
  }
  const char c = letter[0];
  for (std::int32_t k = 1; k <= count; ++k) {
    const std::int32_t i = list(k);
    if (i > nt) {
      Text<1>& present = fluid_statuses(i - nt);
      // Both letters must belong to the fluid group: the present one as well as the new one. A
      // node whose present letter is in neither group is therefore refused too.
      if (group(present[0]) == 2 && group(c) == 2) {
        present = letter;
        ++fluid_changed;
      } else {
        SETERX("Attempt to switch from fluid to thermal status@", 3, 3, "PARCNS");
        fluid_status = 1;
      }
    } else if (group(thermal_statuses(i)[0]) == 1 && group(c) == 1) {
      // The status and its copy are written together so that the two arrays agree after the
      // change.
      thermal_copy(i) = letter;
      thermal_statuses(i) = letter;
      ++thermal_changed;
    } else {
      // A tied node keeps its status C: the message says whose copy it is.
      const std::string tie = tie_text(i);
      SETERX(tie.empty() ? "Attempt to switch from thermal to fluid status@"
                         : "Attempt to change the status of a tied node@" + tie,
             3, 2, "PARCNS");
      thermal_status = 1;
    }
  }
}

// User entities are numbered through the real, then the integer, then the text ones. With 3 real
// and 2 integer entities, code -4 is the first integer entity and code -6 the first text entity.
// The fluid count comes before the thermal count in the parameters, the reverse of real_statement,
// and both are plain integers, so a swapped call would still compile.
void PARUDE(std::string_view command, std::int32_t code, Slice1<std::int32_t> list, std::int32_t count,
            std::string_view value, std::int32_t& fluid_changed, std::int32_t& thermal_changed, std::int32_t& status) {
  status = 0;
  fluid_changed = thermal_changed = 0;
  const std::int32_t nt = FLAGS.NumThermalNodes, nf = FLAGS.NumFluidNodes;
  const std::int32_t nr = SPRSIZ.NumUserRealEntities, ni = SPRSIZ.NumUserIntEntities,
                     nc = SPRSIZ.NumUserCharEntities;
  const std::int32_t k = -code;
  std::int32_t ts = 0, fs = 0;
  // Column j of a value array of nodes of one kind (n per column).
  auto column = [](auto& values, std::int32_t j, std::int32_t n) {
    // Columns lie one after another: with n = 50, column 3 covers elements 101 to 150. The 64-bit
    // product keeps a large table from overflowing the index.
    return values.slice(std::int64_t{j - 1} * n + 1, n);
  };
  if (k >= 1 && k <= nr) {
    RealEntity e{column(gar_thermalnodeuserentityvalsreal, k, nt), column(gar_fluidnodeuserentityvalsreal, k, nf),
                 true, true};
    real_statement(command, value, list, count, e, thermal_changed, fluid_changed, ts, fs, status);
  } else if (k > nr && k <= nr + ni) {
    const std::int32_t j = k - nr;
    std::int32_t x = 0;
    // The value is read before the command is tested, so SCALE with an unreadable value returns
    // the reader's status and not the refusal.
    PARIGT(value, x, status);
    if (status != 0) return;
    if (!is_change(command)) {
      status = 1;
      SETERX("Cannot SCALE integer data", 3, 1, "PARUDE");
      return;
    }
    PARCNI(list, count, x, nt, column(gar_thermalnodeuserentityvalsint, j, nt), thermal_changed, ts);
    PARCFI(list, count, x, nf, nt, column(gar_fluidnodeuserentityvalsint, j, nf), fluid_changed, fs);
  } else if (k > nr + ni && k <= nr + ni + nc) {
    const std::int32_t j = k - nr - ni;
    std::string text(kValue, ' ');
    PARZVL(value, text, status);
    if (status != 0) return;
    if (!is_change(command)) {
      status = 2;
      SETERX("Cannot SCALE character data", 3, 2, "PARUDE");
      return;
    }
    PARCNZ(list, count, text, nt, TextSlice(column(gar_thermalnodeuserentityvalschar, j, nt)), thermal_changed, ts);
    PARCFZ(list, count, text, nf, nt, TextSlice(column(gar_fluidnodeuserentityvalschar, j, nf)), fluid_changed, fs);
  }
  // A value reader failure inside real_statement leaves ts and fs at 0, so its status passes
  // through this sum unchanged.
  status += ts + fs;
}

void PARNOD(std::string_view command, std::int32_t code, std::string_view reference, std::string_view value,
            std::int32_t current, std::int32_t& status) {
  status = 0;
  const std::int32_t nt = FLAGS.NumThermalNodes, nf = FLAGS.NumFluidNodes;
  const std::int64_t nodes = std::int64_t{nt} + nf;
  // The room is tested before anything is borrowed, and in 64 bits so that the sum cannot wrap.
  // The extra 1 matches the nodes + 1 elements requested below.
  if (std::int64_t{FLAGS.NextFreeIntegerCore} + 1 + nodes > FLAGS.LenDynamicCore) {
    status = 1;
    SETERX("Insufficient dynamic core@Increase DYSTOR", 3, 1, "PARNOD");
    return;
  }
  CoreLoan loan;
  const std::int64_t first = loan.take_int(nodes + 1);
  // The list begins one element after the start of the loan, so list(1) is element first + 1. Its
  // length of NT + NF is the least capacity PARNDS accepts.
  const Slice1<std::int32_t> list = loan.int_slice(first + 1, nodes);
  std::int32_t count = 0;
  PARNDS(reference, current, static_cast<std::int32_t>(nodes), list, count, status);
  if (status != 0) return;

  std::int32_t thermal_changed = 0, fluid_changed = 0, ts = 0, fs = 0;
  RealEntity real{};
  TextEntity text{};
  if (node_real_entity(code, real)) {
    // SCALE reads what the statements before it left.
    if (!is_change(command)) complete_fluid_states_read(code, list, count);
    // Here a non-zero status can only come from the value reader; setter failures arrive in ts and
    // fs and are added at the end.
    real_statement(command, value, list, count, real, thermal_changed, fluid_changed, ts, fs, status);
    if (status != 0) return;
  } else if (node_text_entity(code, text)) {
    std::string v(kValue, ' ');
    PARZVL(value, v, status);
    if (status != 0) return;
    if (!is_change(command)) {
      // The same number serves as status and as message number, so it has to be set before the
      // SETERX call that passes it on.
      status = text.scale_status;
      SETERX("Cannot SCALE character data", 3, status, "PARNOD");
      return;
    }
    if (text.has_thermal) PARCNZ(list, count, v, nt, text.thermal, thermal_changed, ts);
    PARCFZ(list, count, v, nf, nt, text.fluid, fluid_changed, fs);
  } else if (code >= 49 && code <= 58) {
    if (!is_change(command)) {
      status = 8;
      SETERX("Cannot SCALE node status", 3, 8, "PARNOD");
      return;
    }
    PARCNS(list, count, value, nf, nt, gar_fluidnodestatuses.all(), gar_thermalnodestatuses.all(),
           gar_thermalnodestatusescopy.all(), thermal_changed, fluid_changed, ts, fs);
  } else if (code < 0) {
    // PARUDE has already added its setters' statuses, so ts and fs stay 0 here and the sum below
    // counts nothing twice.
    PARUDE(command, code, list, count, value, fluid_changed, thermal_changed, status);
  } else {
    // Reached by code 0, codes 37 to 48 and codes above 58.
    status = 6;
    SETERX("Invalid or unrecognised entity type", 3, 6, "PARNOD");
    return;
  }
  status += ts + fs;
  // A failure in any setter ends the statement here, with nodes already written keeping their new
  // values and no fluid state change noted.
  if (status != 0) return;
  if (fluid_changed > 0) note_fluid_state_change(code, list, count, !is_change(command));
  // Nodes without the entity show up as a shortfall. For a thermal-only entity, 3 thermal and 2
  // fluid nodes give 3 < 5: a message at level 2, status 0. Two fluid nodes alone give 0 < 2:
  // level 3, status 7. An empty selection gives 0 < 0 and passes silently.
  if (thermal_changed + fluid_changed < count) {
    const bool some = thermal_changed + fluid_changed > 0;
    SETERX("Fluid nodes selected for thermal only entity or vice versa", some ? 2 : 3, 7, "PARNOD");
    if (!some) status = 7;
  }
}

}  // namespace tna
