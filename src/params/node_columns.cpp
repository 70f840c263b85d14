// Node-entity columns of the parameter-case CSV file. Headings select their
// nodes from the reference and skip the kinds of node the entity does not
// apply to; the rows write the nodes the header kept (or, without them,
// select anew the same way), so every value stands under its heading. Thermal writers walk the
// sorted node list from the front, fluid writers skip its thermal entries.
#include "params/node_columns.h"

#include <string>

#include "params/case_dispatch.h"
#include "params/case_outputs.h"
#include "params/node_lists.h"
#include "params/node_statements.h"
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

constexpr std::size_t kHeading = 300;

// Appends one cell; a failed write is reported under the writer's name and
// ends its walk (false).
bool put_cell(std::string_view cell, std::int32_t unit, std::string_view routine, std::int32_t& status) {
  std::int32_t io = 0;
  WRITEH(unit, cell, io);
  if (io == 0) return true;
  status = 1;
  SETERX(csv_write_error_text(io, true), 3, 1, routine);
  return false;
}

std::string real_cell(double x) { return SLUNDF(x) ? std::string(",U") : concat(",", edit_1PE(x, 13, 6)); }
std::string int_cell(std::int32_t x) { return SLUNDF(x) ? std::string(",U") : concat(",", edit_I(x, 10)); }
std::string text_cell(TextRef x, std::int32_t width) {
  const std::string_view v = x.view().substr(0, std::min<std::size_t>(x.size(), width > 0 ? width : 0));
  return ",\"" + std::string(trim_right(v.substr(0, std::min<std::size_t>(50, v.size())))) + "\"";
}

// Writes cell(element) for the thermal entries (from the front, up to the
// first fluid entry) or for the fluid entries (thermal ones skipped).
template <class Cell>
void write_cells(Slice1<std::int32_t> list, std::int32_t count, std::int32_t nt, bool fluid, std::int32_t unit,
                 std::string_view routine, std::int32_t& status, Cell cell) {
  status = 0;
  for (std::int32_t k = 1; k <= count; ++k) {
    const std::int32_t i = list(k);
    if (!fluid && i > nt) return;
    if (fluid && i <= nt) continue;
    if (!put_cell(cell(fluid ? i - nt : i), unit, routine, status)) return;
  }
}

// The node list borrowed for one item: capacity NT + NF, after one word.
struct NodeList {
  CoreLoan loan;
  Slice1<std::int32_t> list;
  std::int32_t capacity = 0;
  std::int32_t count = 0;
};

// Words missing from the dynamic core for the node list; 0 when it fits.
std::int64_t node_list_shortage() {
  const std::int64_t nodes = std::int64_t{FLAGS.NumThermalNodes} + FLAGS.NumFluidNodes;
  const std::int64_t excess = std::int64_t{FLAGS.NextFreeIntegerCore} + 1 + nodes - FLAGS.LenDynamicCore;
  return excess > 0 ? excess : 0;
}

void borrow(NodeList& n) {
  const std::int64_t nodes = std::int64_t{FLAGS.NumThermalNodes} + FLAGS.NumFluidNodes;
  const std::int64_t first = n.loan.take_int(nodes + 1);
  n.list = n.loan.int_slice(first + 1, nodes);
  n.capacity = static_cast<std::int32_t>(nodes);
}

// Whether PRCNOD has value cells for the entity code: a node entity of a
// real or text array, or a user-defined entity within the table.
bool has_value_cells(std::int32_t code) {
  RealEntity real{};
  TextEntity text{};
  if (code >= 1 && code <= 36) return node_real_entity(code, real) || node_text_entity(code, text);
  const std::int64_t users = std::int64_t{SPRSIZ.NumUserRealEntities} + SPRSIZ.NumUserIntEntities +
                             SPRSIZ.NumUserCharEntities;
  return code < 0 && -std::int64_t{code} <= users;
}

// Column j of a user-entity value array of nodes of one kind (n per column).
template <class T>
Slice1<T> column(Array1<T>& values, std::int32_t j, std::int32_t n) {
  return values.slice(std::int64_t{j - 1} * n + 1, n);
}

}  // namespace

void PRCWNR(Slice1<std::int32_t> list, std::int32_t count, std::int32_t nt, Slice1<double> values,
            std::int32_t unit, std::int32_t& status) {
  write_cells(list, count, nt, false, unit, "PRCWNR", status, [&](std::int32_t e) { return real_cell(values(e)); });
}

void PRCWFR(Slice1<std::int32_t> list, std::int32_t count, std::int32_t /*nf*/, std::int32_t nt,
            Slice1<double> values, std::int32_t unit, std::int32_t& status) {
  write_cells(list, count, nt, true, unit, "PRCWFR", status, [&](std::int32_t e) { return real_cell(values(e)); });
}

void PRCWNI(Slice1<std::int32_t> list, std::int32_t count, std::int32_t nt, Slice1<std::int32_t> values,
            std::int32_t unit, std::int32_t& status) {
  write_cells(list, count, nt, false, unit, "PRCWNI", status, [&](std::int32_t e) { return int_cell(values(e)); });
}

void PRCWFI(Slice1<std::int32_t> list, std::int32_t count, std::int32_t /*nf*/, std::int32_t nt,
            Slice1<std::int32_t> values, std::int32_t unit, std::int32_t& status) {
  write_cells(list, count, nt, true, unit, "PRCWFI", status, [&](std::int32_t e) { return int_cell(values(e)); });
}

void PRCWNZ(Slice1<std::int32_t> list, std::int32_t count, std::int32_t nt, TextSlice values, std::int32_t unit,
            std::int32_t& status, std::int32_t width) {
  write_cells(list, count, nt, false, unit, "PRCWNZ", status,
              [&](std::int32_t e) { return text_cell(values(e), width); });
}

void PRCWFZ(Slice1<std::int32_t> list, std::int32_t count, std::int32_t /*nf*/, std::int32_t nt, TextSlice values,
            std::int32_t unit, std::int32_t& status, std::int32_t width) {
  write_cells(list, count, nt, true, unit, "PRCWFZ", status,
              [&](std::int32_t e) { return text_cell(values(e), width); });
}

void PRCUDE(std::int32_t code, Slice1<std::int32_t> list, std::int32_t count, std::int32_t unit,
            std::int32_t& status) {
  status = 0;
  const std::int32_t nt = FLAGS.NumThermalNodes, nf = FLAGS.NumFluidNodes;
  const std::int32_t nr = SPRSIZ.NumUserRealEntities, ni = SPRSIZ.NumUserIntEntities,
                     nc = SPRSIZ.NumUserCharEntities;
  const std::int32_t k = -code;
  std::int32_t ts = 0, fs = 0;
  if (k >= 1 && k <= nr) {
    PRCWNR(list, count, nt, column(gar_thermalnodeuserentityvalsreal, k, nt), unit, ts);
    PRCWFR(list, count, nf, nt, column(gar_fluidnodeuserentityvalsreal, k, nf), unit, fs);
  } else if (k > nr && k <= nr + ni) {
    PRCWNI(list, count, nt, column(gar_thermalnodeuserentityvalsint, k - nr, nt), unit, ts);
    PRCWFI(list, count, nf, nt, column(gar_fluidnodeuserentityvalsint, k - nr, nf), unit, fs);
  } else if (k > nr + ni && k <= nr + ni + nc) {
    const std::int32_t j = k - nr - ni;
    PRCWNZ(list, count, nt, TextSlice(column(gar_thermalnodeuserentityvalschar, j, nt)), unit, ts, 24);
    PRCWFZ(list, count, nf, nt, TextSlice(column(gar_fluidnodeuserentityvalschar, j, nf)), unit, fs, 24);
  } else {
    status = 1;
    SETERX("Failed to retrieve user defined node entity@Contact Central Support", 3, 1, "PRCUDE");
    return;
  }
  if (ts != 0 || fs != 0) status = 1;
}

void PRHNOD(std::string_view mnemonic, std::string_view reference, std::int32_t current, std::int32_t unit,
            std::int32_t& status, std::vector<std::int32_t>* columns) {
  status = 0;
  if (columns != nullptr) columns->clear();
  if (node_list_shortage() > 0) {
    status = 1;
    SETERX("Insufficient dynamic core@Increase DYSTOR", 3, 1, "PRHNOD");
    return;
  }
  NodeList n;
  borrow(n);
  PARNDS(reference, current, n.capacity, n.list, n.count, status);
  if (status != 0) return;
  std::int32_t thermal = 0, fluid = 0;
  ENTNTP(mnemonic, thermal, fluid, status);
  if (status != 0) return;
  // An entity without value cells (a status letter, ZX) would head columns
  // that every row then refuses: the heading refuses it as the rows would.
  Text<18> found;
  std::int32_t code = 0, length = 0;
  ENTFND(mnemonic, found, code, length);
  if (!has_value_cells(code)) {
    status = 2;
    SETERX("Invalid or unrecognised entity type@" + std::string(trim_right(mnemonic)), 3, 2, "PRHNOD");
    return;
  }

  const std::int32_t nt = FLAGS.NumThermalNodes;
  const std::string name(trim_right(mnemonic));
  std::string heading(kHeading, ' ');
  for (std::int32_t k = 1; k <= n.count; ++k) {
    const std::int32_t i = n.list(k);
    if ((i <= nt && thermal == 0) || (i > nt && fluid == 0)) continue;
    if (columns != nullptr) columns->push_back(i);
    const std::string number = edit_I(NODNUM(i), 10);
    const std::string path = SUBMDN(i, "ALL", 256);
    const std::size_t colon = path.find(':');
    const std::string raw = colon == std::string::npos
                                ? "," + name + number
                                : "," + name + std::string(trim_right(path.substr(colon))) + ":" + number;
    std::int32_t inquote = 0, length = 0;
    SDBLKX(raw.substr(0, std::min(kHeading, raw.size())), inquote, heading, length);
    std::int32_t io = 0;
    WRITEH(unit, std::string_view(heading).substr(0, static_cast<std::size_t>(length)), io);
    if (io != 0) {
      status = 2;
      SETERX(csv_write_error_text(io, false), 3, 2, "PRHNOD");
    }
  }
}

void PRCNOD(std::int32_t code, std::string_view reference, std::string_view item, std::int32_t current,
            std::int32_t unit, std::int32_t& status, const std::vector<std::int32_t>* columns) {
  status = 0;
  NodeList n;
  if (columns != nullptr) {
    // The writers only read the list.
    n.list = Slice1<std::int32_t>(const_cast<std::int32_t*>(columns->data()), static_cast<std::int64_t>(columns->size()));
    n.count = static_cast<std::int32_t>(columns->size());
  } else {
    if (const std::int64_t shortage = node_list_shortage(); shortage > 0) {
      status = 1;
      SETERX("Insufficient dynamic core@Increase DYSTOR - another " + edit_I(shortage, 9) + "locations required", 3,
             1, "PRCNOD");
      return;
    }
    borrow(n);
    PARNDS(reference, current, n.capacity, n.list, n.count, status);
    if (status != 0) return;
  }

  const std::int32_t nt = FLAGS.NumThermalNodes, nf = FLAGS.NumFluidNodes;
  std::int32_t ts = 0, fs = 0;
  RealEntity real{};
  TextEntity text{};
  if (code >= 1 && code <= 36 && node_real_entity(code, real)) {
    if (real.has_thermal) PRCWNR(n.list, n.count, nt, real.thermal, unit, ts);
    if (real.has_fluid) PRCWFR(n.list, n.count, nf, nt, real.fluid, unit, fs);
  } else if (code >= 1 && code <= 36 && node_text_entity(code, text)) {
    const std::int32_t width = static_cast<std::int32_t>(text.fluid.length());
    if (text.has_thermal) PRCWNZ(n.list, n.count, nt, text.thermal, unit, ts, width);
    PRCWFZ(n.list, n.count, nf, nt, text.fluid, unit, fs, width);
  } else if (code < 0) {
    PRCUDE(code, n.list, n.count, unit, status);
    return;
  } else {
    status = 2;
    SETERX("Invalid or unrecognised entity type@" + std::string(trim_right(item)), 3, 2, "PRCNOD");
    return;
  }
  if (ts != 0 || fs != 0) status = 3;
}

}  // namespace tna
