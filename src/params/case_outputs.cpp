// The outputs of the parameter cases: the case file base name in PARCHR, the
// case's printed-output and CSV files, the CSV title, header and rows, and the
// value cells. A case's printed-output file is closed as its case ends; its
// CSV file stays open until the next case opens its own on the unit, or until
// the end of the process closes it.
#include "params/case_outputs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "output/gff_writer.h"
#include "output/page_frame.h"
#include "output/tmd_parameter_case.h"
#include "params/array_columns.h"
#include "params/case_dispatch.h"
#include "params/conductor_columns.h"
#include "params/constant_columns.h"
#include "params/node_columns.h"
#include "params/param_driver.h"
#include "platform/edit.h"
#include "platform/text.h"
#include "platform/units.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/messages.h"
#include "store/real_tests.h"
#include "store/run_files.h"

namespace tna {
namespace {

constexpr std::size_t kItem = 256;
constexpr std::size_t kCell = 256;
constexpr std::int32_t kGffUnit = 14;
constexpr std::int32_t kCsvUnit = 11;  // the CSV unit start-up gives the driver

// A character that may not stand in a file name built from a case title: a
// blank, a path separator, NUL or another control character.
bool unsafe_in_file_name(char c) {
  const auto u = static_cast<unsigned char>(c);
  return c == ' ' || c == '/' || c == '\\' || u < 0x20 || u == 0x7f;
}

void write_cell(std::string_view cell, std::int32_t unit, std::string_view routine, std::int32_t& status) {
  std::int32_t io = 0;
  WRITEH(unit, cell, io);
  if (io == 0) return;
  status = 1;
  SETERX(csv_write_error_text(io, true), 3, 1, routine);
}

// One CSV item and how it is written.
enum class ItemKind { Node, Conductor, Array, Constant };
struct CsvItem {
  ItemKind kind = ItemKind::Constant;
  std::string_view text;       // the whole item
  std::string_view reference;  // node or conductor reference
  std::string_view head;       // conductor items: the item before its "("
  Text<18> name;               // node items: the entity mnemonic
  std::int32_t code = 0;
};

// Classifies an item as the statements are classified: an entity name
// followed by ":" and a reference or by digits is a node item; an entity
// name of code 1 or more right before the "(" or the first ":" a conductor
// item; any other item with "(" an array item, without one a constant item.
CsvItem classify(std::string_view text) {
  CsvItem item;
  item.text = text;
  std::int32_t p = 0;
  SQNDEX(text, "(", p);
  const std::size_t colon = text.find(':');
  const std::int32_t k = colon == std::string_view::npos ? 0 : static_cast<std::int32_t>(colon) + 1;
  std::int32_t n = 0;
  if (p == 0) {
    ENTFND(text, item.name, item.code, n);
    if (item.code != 0) {
      const std::string_view rest = text.substr(static_cast<std::size_t>(n));
      std::int32_t digits = 0;
      IINTCH(rest, static_cast<std::int32_t>(rest.size()), digits);
      if (k == n + 1) {
        item.kind = ItemKind::Node;
        item.reference = text.substr(static_cast<std::size_t>(k));
        return item;
      }
      if (digits == 1) {
        item.kind = ItemKind::Node;
        item.reference = rest;
        return item;
      }
    }
    item.kind = ItemKind::Constant;
    return item;
  }
  const std::string_view before = text.substr(0, static_cast<std::size_t>(p - 1));
  ENTFND(before.substr(0, std::min<std::size_t>(18, before.size())), item.name, item.code, n);
  if (item.code >= 1 && (n + 1 == p || n + 1 == k)) {
    item.kind = ItemKind::Conductor;
    item.head = before;
    const std::size_t from = (k > 0 && k < p) ? static_cast<std::size_t>(k) : static_cast<std::size_t>(p - 1);
    item.reference = text.substr(from);
    return item;
  }
  item.kind = ItemKind::Array;
  return item;
}

// The items of a bracketed list, in order: each ends before the next comma
// outside quotes and brackets, the last before the closing ")"; blank items
// are skipped. visit returns false to stop the walk.
template <class Visit>
void for_each_item(std::string_view list, Visit visit) {
  const std::string_view whole = trim_right(list);
  std::string_view rest = whole.substr(1, whole.size() - 2);
  LoopGuard guard("PARCSV");
  while (!rest.empty()) {
    guard.tick();
    std::int32_t pos = 0;
    SBQNDX(rest, ",", pos);
    const std::string_view item = pos > 0 ? rest.substr(0, static_cast<std::size_t>(pos - 1)) : rest;
    rest = pos > 0 ? rest.substr(static_cast<std::size_t>(pos)) : std::string_view();
    const std::string_view text = trim_right(item.substr(0, std::min(kItem, item.size())));
    if (text.empty()) continue;
    if (!visit(text)) return;
  }
}

bool enclosed_in_brackets(std::string_view list) {
  const std::string_view t = trim_right(list);
  return t.size() >= 2 && t.front() == '(' && t.back() == ')';
}

// The nodes or conductors of the columns of every item of the entity list
// whose header was written last, in list order: the rows write the values of
// these same entities, so that a case that changes what a reference selects
// (a label, a character constant holding a selection) moves no cell out from
// under its heading. Array and constant items have their columns fixed by
// their text and keep no entities here.
struct CsvColumns {
  std::string entities;  // the list, trailing blanks dropped
  std::vector<std::vector<std::int32_t>> items;
};
CsvColumns csv_columns_kept;
CsvColumns& csv_columns() { return csv_columns_kept; }

void heading_of(const CsvItem& item, std::int32_t current, std::int32_t unit, std::int32_t& status,
                std::vector<std::int32_t>& columns) {
  switch (item.kind) {
    case ItemKind::Node: PRHNOD(item.name.view(), item.reference, current, unit, status, &columns); break;
    case ItemKind::Conductor: PRHCND(item.code, item.reference, item.head, current, unit, status, &columns); break;
    case ItemKind::Array: PRHARR(item.text, current, unit, status); break;
    case ItemKind::Constant: PRHCST(item.text, current, unit, status); break;
  }
}

// columns: the entities the header kept for the item, or null to select them
// now.
void values_of(const CsvItem& item, std::int32_t current, std::int32_t unit, std::int32_t& status,
               const std::vector<std::int32_t>* columns) {
  switch (item.kind) {
    case ItemKind::Node: PRCNOD(item.code, item.reference, item.text, current, unit, status, columns); break;
    case ItemKind::Conductor: PRCCND(item.code, item.reference, item.text, current, unit, status, columns); break;
    case ItemKind::Array: PRCARR(item.text, current, unit, status); break;
    case ItemKind::Constant: PRCCST(item.text, current, unit, status); break;
  }
}

// The CSV file reaches its file a row at a time, each row in one write, so
// that a run stopped at any moment leaves no row in part.
void open_csv(const std::string& name, std::int32_t unit, std::int32_t& status) {
  SOPSQ(name, "FORMATTED", "UNKNOWN", unit, status);
  if (status == 0) status = unit_hold_records(unit);
}

// A case's own CSV file that is open and still without its title and
// header: its unit (0 when none waits) and the list to head it with.
struct CsvFileToHead {
  std::int32_t unit = 0;
  std::string entities;
};
CsvFileToHead csv_file_to_head;

// The case title as one field of a row: as written, unless a comma or a
// double quote in it would split the row or open a field, in which case it is
// quoted with its double quotes doubled.
std::string csv_title_field(std::string_view title) {
  if (title.find_first_of(",\"") == std::string_view::npos) return std::string(title);
  std::string field = "\"";
  for (char c : title) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + "\"";
}

}  // namespace

void csv_columns_reset() {
  csv_columns() = CsvColumns{};
  csv_file_to_head = CsvFileToHead{};
}

std::string csv_write_error_text(int io, bool causes) {
  std::string text = "Error writing to csv file@I/O error code" + edit_I(io, 10) + " returned";
  if (causes) text += ". Possible causes are network error, disc full, or record being written is too long.";
  return text;
}

void PARFIL(std::int32_t parmonly, std::string_view model_name, std::int32_t csv_multiple, std::int32_t case_number,
            std::int32_t csv_output, std::string_view csv_entities, TextRef case_base_name, std::string_view parnam,
            std::int32_t printed_multiple, std::int32_t print_unit, std::int32_t csv_unit, std::int32_t& status) {
  status = 0;
  std::string title(trim_right(parnam));
  for (char& c : title) {
    if (unsafe_in_file_name(c)) c = '-';
  }
  const std::string_view model = trim_right(model_name);
  std::string stem(model.substr(0, std::min<std::size_t>(8, model.size())));
  std::string base = stem + "_PAR" + edit_I(case_number + 10000, 5).substr(1);
  if (!title.empty()) base += "_" + title;
  case_base_name.assign(base);
  base = std::string(trim_right(case_base_name.view()));

  if (printed_multiple == 1) SOPSQ(base + ".out", "FORMATTED", "UNKNOWN", print_unit, status);
  if (csv_output == 0 || status != 0) return;
  if (csv_multiple == 1) {
    // The case's own file is headed once the case has its own state.
    open_csv(base + ".csv", csv_unit, status);
    csv_file_to_head = status == 0 ? CsvFileToHead{csv_unit, std::string(csv_entities)} : CsvFileToHead{};
  } else if (case_number == 0 || (parmonly == 1 && case_number == 1)) {
    open_csv(stem + "_PAR.csv", csv_unit, status);
    if (status == 0) PARHDC(csv_entities, 1, csv_unit, status);
  }
}

void end_case_printed_output(std::int32_t print_unit) {
  if (PARNUM.PrintedMultiple == 1 && unit_is_open(print_unit)) unit_close(print_unit);
}

void head_case_csv(std::int32_t& status) {
  status = 0;
  if (csv_file_to_head.unit == 0) return;
  const CsvFileToHead file = csv_file_to_head;
  csv_file_to_head = CsvFileToHead{};
  PARHDC(file.entities, 1, file.unit, status);
}

void PARHDC(std::string_view entities, std::int32_t current, std::int32_t unit, std::int32_t& status) {
  status = 0;
  const std::string title = "VARNOK " + std::string(trim_right(kVersionText)) + ";  MODEL " +
                            std::string(JOBINF.JobName.trimmed()) + ";  TIME " +
                            std::string(JOBINF.JobDate.trimmed()) + "  " + std::string(JOBINF.JobTime.trimmed());
  unit_write_line(unit, title);
  unit_write_line(unit, "");
  if (!enclosed_in_brackets(entities)) {
    status = 1;
    SETERX("Entity list must be enclosed in brackets", 3, 1, "PARHDC");
    return;
  }
  std::int32_t io = 0;
  WRITEH(unit, "Parameter case number,Parameter case name,Time", io);
  if (io != 0) {
    status = 2;
    SETERX(csv_write_error_text(io, false), 3, 2, "PARHDC");
    return;
  }
  CsvColumns& columns = csv_columns();
  columns.entities = std::string(trim_right(entities));
  columns.items.clear();
  for_each_item(entities, [&](std::string_view text) {
    std::int32_t item_status = 0;
    heading_of(classify(text), current, unit, item_status, columns.items.emplace_back());
    if (item_status == 0) return true;
    status = 3;
    SETERX("Error processing CSV_ENTITIES at @" + std::string(text), 3, 3, "PARHDC");
    return false;
  });
  unit_write_line(unit, "");
  unit_flush(unit);
}

void PARCSV(std::string_view entities, std::int32_t case_number, std::int32_t current, std::int32_t unit,
            std::int32_t& status) {
  status = 0;
  if (!enclosed_in_brackets(entities)) {
    status = 1;
    SETERX("Entity list must be enclosed in brackets@" + std::string(trim_right(entities)), 3, 1, "PARCSV");
    return;
  }
  const std::string start = edit_I(case_number, 0) + "," + csv_title_field(GLOC.PARNAM.trimmed()) + "," +
                            (SLUNDF(GLOR.TIMEN) ? std::string("U") : edit_1PE(GLOR.TIMEN, 11, 4));
  std::int32_t io = 0;
  WRITEH(unit, trim_right(start), io);
  if (io != 0) {
    status = 2;
    SETERX(csv_write_error_text(io, false), 3, 2, "PARCSV");
    return;
  }
  // Rows of a list whose header this process has not written (a row written
  // on its own) select their entities anew.
  const CsvColumns& columns = csv_columns();
  const bool headed = trim_right(entities) == columns.entities;
  std::size_t k = 0;
  for_each_item(entities, [&](std::string_view text) {
    std::int32_t item_status = 0;
    const std::vector<std::int32_t>* fixed = headed && k < columns.items.size() ? &columns.items[k] : nullptr;
    ++k;
    values_of(classify(text), current, unit, item_status, fixed);
    return item_status == 0;
  });
  unit_write_line(unit, "");
  unit_flush(unit);
}

void PARWRT(std::string_view block) {
  const bool act = (text_equal(block, "VARIABLES2") && PARNUM.OutputFrom == 1) ||
                   (text_equal(block, "OUTPUTS") && PARNUM.OutputFrom == 0);
  if (!act) return;
  if (PARNUM.GffOutput == 1) {
    PARGFF(PARCHR.GffEntities.view(), PARCHR.CaseBaseName.view(), PARNUM.CaseNumber, kGffUnit);
  }
  if (PARNUM.TmdOutput == 1) PARTMD(PARCHR.TmdEntities.view(), PARCHR.CaseBaseName.view(), PARNUM.CaseNumber);
  if (PARNUM.CsvOutput == 1) {
    std::int32_t status = 0;
    PARCSV(PARCHR.CsvEntities.view(), PARNUM.CaseNumber, 1, kCsvUnit, status);
    if (status != 0) FAILUR();
  }
}

void PRCCCI(std::int32_t value, std::int32_t unit, std::int32_t& status) {
  write_cell(SLUNDF(value) ? std::string(",U") : concat(",", edit_I(value, 10)), unit, "PRCCCI", status);
}

void PRCCCR(double value, std::int32_t unit, std::int32_t& status) {
  write_cell(SLUNDF(value) ? std::string(",U") : concat(",", edit_1PE(value, 13, 6)), unit, "PRCCCR", status);
}

void PRCCCZ(std::string_view text, std::int32_t unit, std::int32_t& status) {
  const std::string_view t = trim_right(text);
  write_cell(",\"" + std::string(t.substr(0, std::min(kCell - 3, t.size()))) + "\"", unit, "PRCCCZ", status);
}

}  // namespace tna
