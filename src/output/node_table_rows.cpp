// Node-table rows: one submodel's tables, their parts, and the rows written
// through the parts' run-time row formats.
#include "output/node_table_rows.h"

#include <algorithm>

#include "output/node_entity_values.h"
#include "output/node_table_sort.h"
#include "output/page_frame.h"
#include "platform/units.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/dynamic_core.h"
#include "store/entity_codes.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/node_references.h"
#include "store/submodel_paths.h"
#include "store/text_services.h"

namespace tna {
namespace {

// Stands after the last descriptor of a row format: written only when a row
// has used every descriptor before it.
constexpr char kFormatEnd = '\x01';

constexpr std::string_view kIntegerSpaceText =
    "PRNDBL: Insufficient integer work space@Increase DYSTOR on $EXECUTION record, see User Manual description of "
    "$EXECUTION block";
constexpr std::string_view kRealSpaceText =
    "PRNDBL: Insufficient real work space@Increase DYSTOR on $EXECUTION record, see User Manual description of "
    "$EXECUTION block";

constexpr std::string_view kCaller = "PRNDTB";

// The heading of a part: a line holding one blank, the heading's first WIDTH
// characters, an empty line.
void write_heading(std::string_view heading, std::int32_t width) {
  const std::size_t n = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(width, 0)), 0, heading.size());
  write_formatted(PRTINF.PrintUnit, Format("(1X , / , A , / )"), heading.substr(0, n));
  PRTINF.LineCount += 3;
}

void write_blank_line() {
  write_formatted(PRTINF.PrintUnit, Format("(1X)"));
  PRTINF.LineCount += 1;
}

// The items of node v for the part's codes: the values for which that kind
// of node's row format has fields. IERR non-zero when a value routine failed.
void row_items(std::int32_t v, Slice1<std::int32_t> codes, std::int32_t ncodes, RowItems& items,
               std::int32_t& IERR) {
  const std::int32_t nt = FLAGS.NumThermalNodes;
  const std::int32_t nf = std::max(1, FLAGS.NumFluidNodes);
  const bool thermal = v <= nt;
  const std::int32_t f = v - nt;
  items.clear();
  IERR = 0;
  for (std::int32_t c = 1; c <= ncodes && IERR == 0; ++c) {
    const std::int32_t K = codes(c);
    if (K == 1) {
      items.add_text(thermal ? gar_thermalnodelabels(v).view() : gar_fluidnodelabels(f).view());
    } else if (K == 24) {
      if (!thermal) items.add_text(gar_fluidnodefluidtypes(f).view());
    } else if (K == 29 || K == 36) {
      if (!thermal) items.add_text(K == 29 ? gar_fluidnodeflowregimes(f).view() : gar_fluidnodestatedescriptors(f).view());
    } else if (K >= 301 && K <= 399) {
      Text<24> text;
      LSNTVC(K, v, nf, nt, kCaller, text, IERR);
      items.add_text(text.view());
    } else if (thermal ? ENTYP(K) >= 0 : ENTYP(K) <= 0) {
      if (ENTRIC(K) == kEntityReal) {
        double value = 0.0;
        LSNTVR(K, v, nf, nt, kCaller, value, IERR);
        items.add_real(value);
      } else if (ENTRIC(K) == kEntityInteger) {
        std::int32_t value = 0;
        LSNTVI(K, v, nf, nt, kCaller, value, IERR);
        items.add_integer(value);
      }
    }
  }
}

// The sort of the node list by entity |key|, keys in the dynamic core after
// the list. false (with the message reported) when the request must end.
bool sort_nodes(std::int32_t key, CoreLoan& loan, Slice1<std::int32_t> list, std::int32_t nsel) {
  const char* order = key < 0 ? "DEC" : "INC";
  const std::int32_t k = key < 0 ? -key : key;
  const std::int64_t dystor = FLAGS.LenDynamicCore;
  const std::int32_t nt = FLAGS.NumThermalNodes;
  const std::int32_t nf = std::max(1, FLAGS.NumFluidNodes);
  std::int32_t status = 0;
  if (ENTRIC(k) == kEntityReal) {
    if (dystor - FLAGS.NextFreeRealCore + 1 < nsel) {
      SETERX(kRealSpaceText, 3, 2, "LS1NTB");
      return false;
    }
    Slice1<double> keys = loan.real_slice(loan.take_real(nsel), nsel);
    LSSEQN(k, list, nf, nt, nsel, keys, status, kCaller);
    if (status == 0) SORTRI(order, nsel, list, keys, status);
  } else if (ENTRIC(k) == kEntityInteger) {
    if (dystor - FLAGS.NextFreeIntegerCore + 1 < nsel) {
      SETERX(kIntegerSpaceText, 3, 3, "LS1NTB");
      return false;
    }
    Slice1<std::int32_t> keys = loan.int_slice(loan.take_int(nsel), nsel);
    LSSEQI(k, list, nf, nt, nsel, keys, status, kCaller);
    if (status == 0) SORTII(order, nsel, list, keys, status);
  }
  return status == 0;
}

// The separator of "=" characters and the submodel path of m, on a new page
// when the page has fewer lines left than they need.
void write_submodel_head(std::int32_t m, std::int32_t width) {
  Array1<Text<24>> names(kPathNames);
  std::int32_t nn = 0, status = 0;
  SCCNAM(gar_modeldirectory, kDirWords, FLAGS.NumSubmodels + 1, gar_modelnames, m, names, nn, status);
  const std::int32_t per_line = std::max(1, width / 24);
  const std::int32_t need = (12 * per_line + nn - 1) / per_line;
  if (PRTINF.PageLength - PRTINF.LineCount < need) {
    PRPAGE();
  } else {
    write_formatted(PRTINF.PrintUnit, Format("(/, 1X, A, // )"), std::string(static_cast<std::size_t>(width), '='));
    PRTINF.LineCount += 4;
  }
  // A damaged directory has been reported by SCCNAM; the table goes on
  // without the path.
  if (status == 0) LSPCNM(names, nn, 1, width);
  write_blank_line();
}

}  // namespace

void RowItems::add_real(double v) {
  kind.push_back(1);
  real.push_back(v);
  integer.push_back(0);
  text.emplace_back();
}

void RowItems::add_integer(std::int32_t v) {
  kind.push_back(2);
  real.push_back(0.0);
  integer.push_back(v);
  text.emplace_back();
}

void RowItems::add_text(std::string_view v) {
  kind.push_back(-static_cast<std::int32_t>(v.size()));
  real.push_back(0.0);
  integer.push_back(0);
  text.emplace_back(v);
}

RowFormat::RowFormat(std::string_view row_format)
    : format_([&] {
        std::int32_t length = 0;
        SLNLEN(row_format, length);
        // The closing parenthesis gives way to the end marker.
        std::string text(row_format.substr(0, static_cast<std::size_t>(std::max(length - 1, 0))));
        text += ", '";
        text += kFormatEnd;
        text += "')";
        return text;
      }()) {}

void LS1TB3(std::int32_t nitems, Slice1<std::int32_t> KIND, std::int32_t count, std::int32_t capacity,
            Slice1<std::int32_t> RUNS, std::int32_t& NRUNS, std::int32_t& IERR) {
  (void)nitems;
  IERR = 0;
  NRUNS = 0;
  if (capacity <= 5) {
    IERR = 1;
    return;
  }
  RUNS(1) = 1;
  std::int32_t i = 1;
  std::int32_t kc = 1;  // kinds cycle real 1, integer 2, text 0
  LoopGuard guard("LS1TB3");
  for (std::int32_t j = 1; j <= count && IERR == 0; ++j) {
    const std::int32_t q = KIND(j) > 0 ? KIND(j) : 0;
    while (q != kc) {
      guard.tick();
      RUNS(i + 1) = j - 1;
      i += 2;
      if ((i + 5) / 6 * 6 > capacity) {
        IERR = 1;
        break;
      }
      RUNS(i) = j;
      kc = (kc + 1) % 3;
    }
  }
  if (IERR != 0) return;
  i += 1;
  RUNS(i) = count;
  while (i % 6 != 0) {
    RUNS(i + 1) = 1;
    RUNS(i + 2) = 0;
    i += 2;
  }
  NRUNS = i;
}

int LS1TB2(const RowFormat& format, std::int32_t number, const RowItems& items, Slice1<std::int32_t> RUNS,
           std::int32_t NRUNS, std::int32_t unit, std::string_view xflag) {
  if (!format.format().ok()) return kRowBadFormat;
  std::vector<FormatItem> list{FormatItem(xflag.substr(0, 1)), FormatItem(number)};
  for (std::int32_t g = 1; g + 5 <= NRUNS; g += 6) {
    for (std::int32_t k = RUNS(g); k <= RUNS(g + 1); ++k) list.emplace_back(items.real[k - 1]);
    for (std::int32_t k = RUNS(g + 2); k <= RUNS(g + 3); ++k) list.emplace_back(items.integer[k - 1]);
    for (std::int32_t k = RUNS(g + 4); k <= RUNS(g + 5); ++k) {
      const std::string& t = items.text[k - 1];
      list.emplace_back(std::string_view(t).substr(0, static_cast<std::size_t>(-items.kind[k - 1])));
    }
  }
  std::vector<std::string> records;
  const int status = format.format().write(list, records);
  // The end marker shows that every descriptor of the row format took an
  // item; items left after it would start the format again on a new line.
  for (std::size_t r = 0; r < records.size(); ++r) {
    const std::size_t at = records[r].rfind(kFormatEnd);
    if (at == std::string::npos) continue;
    if (r + 1 != records.size() || status != 0) return kRowTooMany;
    records[r].erase(at, 1);
  }
  // An item the format refuses ends the row there, as written so far.
  for (const std::string& record : records) unit_write_line(unit, record);
  return kRowWritten;
}

void LS1TAB(Slice1<std::int32_t> codes, std::int32_t ncodes, std::string_view fluid_format,
            std::string_view thermal_format, std::string_view heading, Slice1<std::int32_t> list, std::int32_t nsel,
            std::int32_t WIDTH, std::int32_t& IERR) {
  IERR = 0;
  if (PRTINF.PageLength - PRTINF.LineCount <= 7) PRPAGE();
  write_heading(heading, WIDTH);
  const RowFormat formats[2] = {RowFormat(thermal_format), RowFormat(fluid_format)};
  const std::int32_t nt = FLAGS.NumThermalNodes;
  RowItems items;
  Array1<std::int32_t> kinds(std::max(ncodes, 1));
  // Room for the runs of any row: each item changes the kind at most twice.
  const std::int32_t capacity = std::max(108, 6 * (ncodes + 2));
  Array1<std::int32_t> runs(capacity);
  LoopGuard guard("LS1TAB");
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) write_blank_line();
    for (std::int32_t s = 1; s <= nsel; ++s) {
      guard.tick();
      const std::int32_t v = list(s);
      const bool thermal = v <= nt;
      if (thermal != (pass == 0)) continue;
      row_items(v, codes, ncodes, items, IERR);
      if (IERR != 0) return;
      if (PRTINF.LineCount >= PRTINF.PageLength) {
        PRPAGE();
        write_heading(heading, WIDTH);
      }
      const auto k = static_cast<std::int32_t>(items.kind.size());
      for (std::int32_t j = 1; j <= k; ++j) kinds(j) = items.kind[static_cast<std::size_t>(j - 1)];
      std::int32_t nruns = 0, runs_status = 0;
      LS1TB3(std::max(k, 1), kinds.all(), k, capacity, runs.all(), nruns, runs_status);
      const bool x = thermal ? gar_thermalnodestatuses(v) == "X" : gar_fluidnodestatuses(v - nt) == "X";
      const std::int32_t number = thermal ? gar_thermalnodenums(v) : gar_fluidnodenums(v - nt);
      const int written = LS1TB2(formats[pass], number, items, runs.all(), nruns, PRTINF.PrintUnit, x ? "X" : " ");
      if (written == kRowBadFormat) {
        SETERX("PRNDTB: Invalid row format@Check the control constants TFORM and TFORMF", 3, 1, "LS1TAB");
        IERR = 1;
        return;
      }
      if (written == kRowTooMany) {
        SETERX("PRNDTB: Row format holds fewer values than the row@TFORM and TFORMF need one edit descriptor for "
               "each entity of ZENTS that applies to the node",
               3, 2, "LS1TAB");
        IERR = 2;
        return;
      }
      PRTINF.LineCount += 1;
      if (runs_status != 0) {
        IERR = runs_status;
        return;
      }
    }
  }
}

void LS1NTB(std::int32_t NSMD, std::int32_t m, std::int32_t SORTKEY, const NodeTableLayout& layout,
            Slice1<std::int32_t> CODES, std::int32_t WIDTH, std::string_view ZLABEL, std::int32_t& STOP) {
  CoreLoan loan;  // gives back the node list and the sort keys on every return
  STOP = 0;
  const std::int32_t nt = FLAGS.NumThermalNodes;
  const std::int32_t capacity = nt + std::max(1, FLAGS.NumFluidNodes);
  const std::int64_t w = FLAGS.NextFreeIntegerCore;
  if (w + capacity > FLAGS.LenDynamicCore) {
    SETERX(kIntegerSpaceText, 3, 1, "LS1NTB");
    STOP = 1;
    return;
  }
  Slice1<std::int32_t> room = loan.int_slice(w, capacity);
  std::int32_t nsel = 0;
  LSCHND(NSMD, capacity, "BOTH", 1, kCaller, -m, ZLABEL, STOP, room, nsel);
  loan.take_int(nsel);
  if (nsel == 0 || STOP != 0) return;
  Slice1<std::int32_t> list = room.slice(1, nsel);
  if (SORTKEY != 0 && !sort_nodes(SORTKEY, loan, list, nsel)) {
    STOP = 1;
    return;
  }
  write_submodel_head(m, WIDTH);
  std::int32_t ierr = 0;
  LS1TAB(CODES, layout.NA, layout.fluid_main, layout.thermal_main, layout.heading_main.view(), list, nsel, WIDTH, ierr);
  if (ierr != 0) {
    STOP = 1;
    return;
  }
  if (layout.SPLIT == 1) {
    write_blank_line();
    LS1TAB(CODES.slice(layout.NA + 1, layout.NB), layout.NB, layout.fluid_cont, layout.thermal_cont,
           layout.heading_cont.view(), list, nsel, WIDTH, ierr);
    if (ierr != 0) STOP = 1;
  }
}

}  // namespace tna
