// Conductor columns of the parameter-case CSV file. Headings are written as
// the connection lists are walked and name each conductor or link by its
// node pair, relative to its owner (an end outside the owner by its whole
// path; GV: relative to the reference's submodel); value
// cells come from the same selection in the same order, so each stands
// under its heading. The integer core is borrowed for one item only.
#include "params/conductor_columns.h"

#include <string>

#include "params/case_outputs.h"
#include "params/conductor_references.h"
#include "params/conductor_walks.h"
#include "platform/edit.h"
#include "platform/text.h"
#include "store/dynamic_core.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/node_references.h"
#include "store/real_tests.h"
#include "store/run_files.h"
#include "store/submodel_paths.h"

namespace tna {
namespace {

constexpr std::size_t kCell = 256;

void fail(std::string_view text, std::int32_t number, std::string_view routine, std::int32_t& status) {
  SETERX(text, 3, number, routine);
  status = number;
}

std::string_view mnemonic(std::int32_t code) {
  static constexpr std::string_view names[] = {"GL", "GR", "GF", "GV", "M", "GP"};
  return names[code - 42];
}

// The path of submodel m from the main model down ("ALL"); false when it
// cannot be built.
bool submodel_path(std::int32_t m, std::string& path) {
  std::string text(256, ' ');
  std::int32_t length = 0, status = 0;
  LSUBMD("ALL", m, length, text, status);
  if (status != 0) return false;
  path = std::string(trim_right(text));
  return true;
}

// The submodel path of a node from the main model down, without its first
// `drop` characters.
std::string node_path(std::int32_t node, std::size_t drop) {
  const std::string whole(trim_right(SUBMDN(node, "ALL")));
  return drop < whole.size() ? whole.substr(drop) : std::string();
}

// ",\"<prefix>(<a>,<b>)\"" or, for j > 1, with ",<j>" before the ")": cut
// to 256 characters, trailing blanks dropped.
std::string heading(std::string_view prefix, std::string_view a, std::string_view b, std::int32_t j) {
  std::string cell = ",\"" + std::string(prefix) + "(" + std::string(a) + "," + std::string(b);
  if (j != 1) cell.append(",").append(std::to_string(j));
  cell += ")\"";
  if (cell.size() > kCell) cell.resize(kCell);
  return std::string(trim_right(cell));
}

// Writes one cell; false after a failed write (io holds its status).
bool write(std::string_view cell, std::int32_t unit, std::int32_t& io) {
  io = 0;
  WRITEH(unit, cell, io);
  return io == 0;
}

// The heading of a conductor g of a thermal or fluid search between the
// list-1 node a and the list-2 node b: owner-relative node texts. status 1
// (owner path) or 2 (write), reported under routine; false ends the walk.
bool write_owned_heading(std::int32_t g, std::int32_t a, std::int32_t b, std::int32_t j, std::int32_t word,
                         std::string_view kind, std::int32_t unit, std::string_view routine, std::int32_t& status) {
  std::int32_t owner = 0;
  SUBMDE(g, word, owner);
  std::string path;
  if (!submodel_path(owner, path)) {
    fail("Error interpreting Conductor submodel@Contact Central Support", 1, routine, status);
    return false;
  }
  std::string prefix(kind);
  if (owner != 1) {
    const std::size_t colon = path.find(':');
    if (colon != std::string::npos) prefix += path.substr(colon);
    prefix += ":";
  }
  // A node's whole text, "MAIN:SUB1:5", shown below the owner's path. An end
  // outside the owner (a node of another submodel joined by an inter-model
  // conductor, or the master in another submodel of a tied end) keeps its
  // whole text, so that it still names its node and no two conductors share
  // a heading.
  const auto shown = [&](std::int32_t node) {
    const std::string t = node_path(node, 0) + ":" + std::to_string(NODNUM(node));
    const bool below_owner = t.size() > path.size() + 1 && t.compare(0, path.size(), path) == 0 &&
                             t[path.size()] == ':';
    return below_owner ? t.substr(path.size() + 1) : t;
  };
  std::int32_t io = 0;
  if (!write(heading(prefix, shown(a), shown(b), j), unit, io)) {
    fail(csv_write_error_text(io, false), 2, routine, status);
    return false;
  }
  return true;
}

Slice1<double> values_of(std::int32_t code) {
  switch (code) {
    case 42: return gar_linearconds.all();
    case 43: return gar_radiativeconds.all();
    case 44: return gar_fluidicconds.all();
    case 45: return gar_vfacconds.all();
    case 46: return gar_massflowlinkflowrates.all();
    default: return gar_massflowlinkfittinglosses.all();
  }
}

}  // namespace

void PRHGNP(Slice1<std::int32_t> scan, std::int32_t ns, Slice1<std::int32_t> partner, std::int32_t np,
            std::int32_t seq, Slice1<std::int32_t> pcs, const Array2<std::int32_t>& heads, std::int32_t first,
            std::int32_t last, std::int32_t word, std::string_view kind, std::int32_t nf, std::int32_t nt,
            std::int32_t row, std::int32_t unit, std::int32_t& status, std::int32_t& found,
            std::vector<std::int32_t>* columns) {
  status = 0;
  found = 0;
  // GF is scanned from list 2: its partner is the list-1 node.
  const bool swapped = trim_right(kind) == "GF";
  conductor_walk::thermal_lists(scan, ns, partner, np, seq, pcs, heads, first, last, nf, nt, row, word,
                                [&](std::int32_t g, std::int32_t n, std::int32_t m, std::int32_t j) {
                                  found = 1;
                                  if (columns != nullptr) columns->push_back(g);
                                  return write_owned_heading(g, swapped ? m : n, swapped ? n : m, j, word,
                                                             trim_right(kind), unit, "PRHGNP", status);
                                });
}

void PRHGFP(Slice1<std::int32_t> scan, std::int32_t ns, Slice1<std::int32_t> partner, std::int32_t np,
            std::int32_t seq, Slice1<std::int32_t> link_ends, Slice1<std::int32_t> fpcs,
            Slice1<std::int32_t> fheads, std::int32_t first, std::int32_t last, std::int32_t section,
            std::int32_t /*fpcs_length*/, std::int32_t word, std::string_view kind, std::int32_t /*links*/,
            std::int32_t nf, std::int32_t nt, Slice1<Text<1>> thermal_statuses, std::int32_t unit,
            std::int32_t& status, std::int32_t& found, std::vector<std::int32_t>* columns) {
  status = 0;
  found = 0;
  const bool swapped = section == 4;
  conductor_walk::fluid_lists(scan, ns, partner, np, seq, link_ends, fpcs, fheads, first, last, section, word, nf, nt,
                              thermal_statuses, "PRHGFP", [&](std::int32_t g, std::int32_t n, std::int32_t m, std::int32_t j) {
                                found = 1;
                                if (columns != nullptr) columns->push_back(g);
                                return write_owned_heading(g, swapped ? m : n, swapped ? n : m, j, word,
                                                           trim_right(kind), unit, "PRHGFP", status);
                              });
}

void PRHGGV(Slice1<std::int32_t> list1, std::int32_t n1, Slice1<std::int32_t> list2, std::int32_t n2,
            std::int32_t seq, Slice1<std::int32_t> pairs, std::int32_t first, std::int32_t last,
            std::int32_t ref_sub, std::string_view item_head, std::int32_t unit, std::int32_t& status,
            std::int32_t& found, std::vector<std::int32_t>* columns) {
  status = 0;
  found = 0;
  std::string path;
  if (!submodel_path(ref_sub, path)) {
    return fail("Error interpreting Conductor submodel@Contact Central Support", 4, "PRHGGV", status);
  }
  // A node's text below the reference submodel; its number alone in it.
  const auto text = [&](std::int32_t node) {
    const std::string below = node_path(node, path.size() + 1);
    const std::string number = std::to_string(NODNUM(node));
    return below.empty() ? number : below + ":" + number;
  };
  const std::string_view prefix = trim_right(item_head);
  conductor_walk::gv_pairs(
      list1, n1, list2, n2, seq, pairs, first, last,
      [&](std::int32_t g, std::int32_t x, std::int32_t y, std::int32_t j) {
        found = 1;
        if (columns != nullptr) columns->push_back(g);
        std::int32_t io = 0;
        if (!write(heading(prefix, text(x), text(y), j), unit, io)) {
          fail(csv_write_error_text(io, false), seq == 0 ? 1 : 2, "PRHGGV", status);
        }
      },
      [&] { fail("Error searching node pair list@Contact Central Support", 3, "PRHGGV", status); });
}

void PRHCND(std::int32_t code, std::string_view reference, std::string_view item_head, std::int32_t current,
            std::int32_t unit, std::int32_t& status, std::vector<std::int32_t>* columns) {
  status = 0;
  if (columns != nullptr) columns->clear();
  CoreLoan loan;  // the node lists go back with it
  if (code < 42 || code > 47) return fail("Invalid entity type - not a conductor", 1, "PRHCND", status);
  std::int32_t n1 = 0, n2 = 0, start1 = 0, start2 = 0, seq = 0, ref_sub = 0, last_sub = 0;
  PARCNP(reference, current, n1, n2, start1, start2, seq, ref_sub, last_sub, status);
  if (status != 0) return;
  const ConductorKind k = conductor_kind(code);
  const std::int32_t first = gar_modeldirectory(k.word, ref_sub) + 1;
  const std::int32_t last = gar_modeldirectory(k.word, last_sub + 1);
  const std::int32_t nt = FLAGS.NumThermalNodes, nf = FLAGS.NumFluidNodes;
  const Slice1<std::int32_t> l1 = gar_dynamiccoreint.slice(start1, n1), l2 = gar_dynamiccoreint.slice(start2, n2);
  const std::string_view kind = mnemonic(code);
  std::int32_t found = 0;
  if (code == 45) {
    PRHGGV(l1, n1, l2, n2, seq, gar_vfaccondnodepairs.all(), first, last, ref_sub, item_head, unit, status, found,
           columns);
  } else {
    const bool swapped = code == 44;
    const Slice1<std::int32_t> scan = swapped ? l2 : l1, partner = swapped ? l1 : l2;
    const std::int32_t ns = swapped ? n2 : n1, np = swapped ? n1 : n2;
    std::int32_t found_thermal = 0;
    if (k.row != 0) {
      PRHGNP(scan, ns, partner, np, seq, gar_pcsthermal.all(), gar_pcsptrsthermal, first, last, k.word, kind, nf,
             nt, k.row, unit, status, found_thermal, columns);
    }
    if (status == 0) {
      PRHGFP(scan, ns, partner, np, seq, gar_massflowlinkcondnodepairs.all(), gar_pcsfluid.all(),
             gar_pcsptrsfluid.all(), first, last, k.section, FLAGS.LenPcsFluid, k.word, kind,
             FLAGS.NumMassFlowLinks, nf, nt, gar_thermalnodestatuses.all(), unit, status, found, columns);
    }
    if (found_thermal != 0) found = 1;
  }
  if (status == 0 && found == 0) {
    const std::string_view head = trim_right(item_head);
    const std::size_t colon = head.find(':');
    const std::string_view shown = colon == std::string_view::npos ? head : head.substr(0, colon + 1);
    fail("No matching conductors found@" + std::string(shown) + std::string(trim_right(reference)), 2, "PRHCND",
         status);
  }
}

void PRCCND(std::int32_t code, std::string_view reference, std::string_view item, std::int32_t current,
            std::int32_t unit, std::int32_t& status, const std::vector<std::int32_t>* columns) {
  status = 0;
  CoreLoan loan;  // the node lists and the selection go back with it
  if (code < 42 || code > 47) {
    return fail("Invalid entity type - not a conductor@" + std::string(trim_right(item)), 1, "PRCCND", status);
  }
  if (columns != nullptr) {
    // PRCWTR only reads the list.
    const auto count = static_cast<std::int32_t>(columns->size());
    PRCWTR(Slice1<std::int32_t>(const_cast<std::int32_t*>(columns->data()), count), count, values_of(code), unit,
           status);
    return;
  }
  std::int32_t n1 = 0, n2 = 0, start1 = 0, start2 = 0, seq = 0, ref_sub = 0, last_sub = 0;
  PARCNP(reference, current, n1, n2, start1, start2, seq, ref_sub, last_sub, status);
  if (status != 0) return;
  const ConductorKind k = conductor_kind(code);
  const std::int64_t shortage = std::int64_t{FLAGS.NextFreeIntegerCore} + k.words - FLAGS.LenDynamicCore;
  if (shortage > 0) {
    return fail("Insufficient dynamic core@Increase DYSTOR - another " + edit_I(shortage, 9) + "locations required",
                2, "PRCCND", status);
  }
  const Slice1<std::int32_t> list = loan.int_slice(loan.take_int(k.words) + 1, k.words);
  std::int32_t count = 0;
  select_conductors(code, n1, start1, n2, start2, seq, ref_sub, last_sub, list, count, status);
  PRCWTR(list, count, values_of(code), unit, status);
  if (status == 0 && count == 0) {
    fail("No matching conductors found@" + std::string(trim_right(item)), 3, "PRCCND", status);
  }
}

void PRCWTR(Slice1<std::int32_t> selection, std::int32_t count, Slice1<double> values, std::int32_t unit,
            std::int32_t& status) {
  status = 0;
  for (std::int32_t i = 1; i <= count; ++i) {
    const double v = values(selection(i));
    std::int32_t io = 0;
    if (!write(SLUNDF(v) ? std::string(",U") : concat(",", edit_1PE(v, 13, 6)), unit, io)) {
      return fail(csv_write_error_text(io, true), 1, "PRCWTR", status);
    }
  }
}

}  // namespace tna
