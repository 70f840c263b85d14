// The GFF file writer: file numbering per case, block selection, header and
// time records. Reads TIMEN, FORMAT, PARNAM, FLAGS and the model arrays;
// leaves gff_file_state and the open file on the caller's unit.
#include "output/gff_writer.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "output/gff_conductor_records.h"
#include "output/gff_constant_records.h"
#include "output/gff_fields.h"
#include "output/gff_header.h"
#include "output/gff_node_records.h"
#include "platform/format.h"
#include "platform/units.h"
#include "store/control_constants.h"
#include "store/dynamic_core.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/run_files.h"
#include "store/text_services.h"

namespace tna {
namespace {

constexpr std::int32_t kBufferFields = 326;
constexpr std::size_t kFileNameLength = 255;
constexpr std::size_t kCaseTextLength = 100;

// The name of file fcnt of a case: base.GFF, then base.GFF2, base.GFF3 ...
std::string gff_file_name(std::string_view base, std::int32_t fcnt) {
  std::string name = std::string(trim_right(base)) + ".GFF";
  if (fcnt > 1) name += trim_right(IToC(fcnt, 11));
  return padded(name, kFileNameLength);
}

// "Parameter case", the case number in 4 columns and the case name.
std::string case_description(std::int32_t case_number) {
  static const Format kCase("(A, 1X, I4, 1X, A)");
  std::string text(kCaseTextLength, ' ');
  const std::array<FormatItem, 3> items{FormatItem("Parameter case"), FormatItem(case_number),
                                        FormatItem(GLOC.PARNAM)};
  if (write_internal(text.data(), text.size(), kCase, items) != 0) text.assign(kCaseTextLength, ' ');
  return text;
}

}  // namespace

void PARGFF(std::string_view ents, std::string_view base, std::int32_t case_number, std::int32_t unit) {
  GffFileState& s = gff_file_state;
  const std::int64_t need = std::max<std::int64_t>(FLAGS.NumThermalNodes, 1) +
                            std::max<std::int64_t>(FLAGS.NumFluidNodes, 1);
  if (static_cast<std::int64_t>(FLAGS.LenDynamicCore) - FLAGS.NextFreeIntegerCore < need) {
    SETERX(
        "Insufficient space to generate parameter case GFF file@ Reserve more memory using DYSTOR on the "
        "$EXECUTION line of the model file.",
        4, 1, "PARGFF");
    return;
  }
  CoreLoan loan;
  const std::int64_t start = loan.take_int(need);
  const Slice1<std::int32_t> counts = loan.int_slice(start, need);

  const double timen = GLOR.TIMEN;
  const bool new_case = s.first || case_number > s.parnumold;
  if (new_case || (case_number == s.parnumold && s.prvtim >= timen)) {
    unit_close(unit);
    s.fcnt = new_case ? 1 : s.fcnt + 1;
    const std::string name = gff_file_name(base, s.fcnt);
    std::int32_t status = 0;
    SOPSQ(name, "FORMATTED", "UNKNOWN", unit, status);
    if (status == 0) status = unit_hold_records(unit);
    if (status != 0) {
      SETERX("Cannot open GFF file " + std::string(trim_right(name)) +
                 gff_status_text("@Fortran I/O error ", status),
             4, 2, "PARGFF");
      return;
    }
    std::int32_t ierr = 0;
    GZBLKS(ents, static_cast<std::int32_t>(ents.size()), kGffBlockWords, s.lblks, ierr);
    GHEADB(unit, case_description(case_number), s.lblks);
  }
  GRECDB(unit, s.lblks, counts);
  // Each time record reaches the file at once and in one write, so a run that
  // ends later, however it ends, leaves every record written so far and none
  // in part.
  unit_flush(unit);
  s.parnumold = case_number;
  s.prvtim = timen;
  s.first = false;
}

void GZBLKS(std::string_view text, std::int32_t len, std::span<const Text<10>> blks, std::span<std::int32_t> lblks,
            std::int32_t& ierr) {
  ierr = 0;
  const std::size_t n = std::min(blks.size(), lblks.size());
  if (trim_right(text).empty()) {
    for (std::size_t i = 0; i < n; ++i) lblks[i] = 1;
    return;
  }
  const std::string_view searched = text.substr(0, static_cast<std::size_t>(std::clamp<std::int64_t>(
                                                       len, 0, static_cast<std::int64_t>(text.size()))));
  for (std::size_t i = 0; i < n; ++i) lblks[i] = 0;
  // Blocks separated by commas, each a block word with an optional bracketed
  // list, which selects nothing here. A word is a whole block name, never a
  // part of one: NODESX is no NODES block.
  const auto trimmed = [](std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::string_view();
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
  };
  std::size_t start = 0;
  LoopGuard guard("GZBLKS");
  for (bool last = false; !last;) {
    guard.tick();
    const std::size_t delimiter = searched.find_first_of(",(", start);
    const std::string_view name = trimmed(searched.substr(start, delimiter - start));
    std::size_t next = delimiter;
    if (delimiter != std::string_view::npos && searched[delimiter] == '(') {
      const std::size_t close = searched.find(')', delimiter + 1);
      if (close == std::string_view::npos) {
        ierr = 1;
        next = std::string_view::npos;
      } else {
        next = searched.find(',', close + 1);
        if (!trimmed(searched.substr(close + 1, next - close - 1)).empty()) ierr = 1;
      }
    }
    bool known = false;
    for (std::size_t i = 1; i < n; ++i) {
      if (!name.empty() && name == blks[i].trimmed()) {
        lblks[i] = 1;
        known = true;
      }
    }
    if (!known) ierr = 1;
    last = next == std::string_view::npos;
    start = next + 1;
  }
}

void GRECDB(std::int32_t unit, const GffBlockFlags& flags, Slice1<std::int32_t> counts) {
  const Format real_format(gff_real_format_text(GLOC.FORMAT.view()));
  Array1<Text<kGffFieldLength>> buffer(kBufferFields);
  const std::vector<GffRecordType> present = gff_present_record_types(flags);
  for (std::size_t n = 0; n < present.size(); ++n) {
    const auto number = static_cast<std::int32_t>(n + 1);
    switch (present[n]) {
      case GffRecordType::ThermalNode:
        GTNODA(real_format, buffer, unit, number);
        break;
      case GffRecordType::ThermalConductor:
        GTCNDB(real_format, unit, number, counts);
        if (FLAGS.NumVfacConds > 0) GVFB(real_format, unit, number);
        break;
      case GffRecordType::FluidNode:
        GFNODA(real_format, buffer, unit, number);
        break;
      case GffRecordType::FluidConductor:
        GFCNDB(real_format, unit, number, counts);
        GMFB(real_format, unit, number);
        break;
      case GffRecordType::IntegerUserConstant:
        GIUCTS(real_format, unit, number);
        break;
      case GffRecordType::RealUserConstant:
        GRUCTS(real_format, unit, number);
        break;
      case GffRecordType::CharacterUserConstant:
        GCUCTS(real_format, unit, number);
        break;
    }
  }
}

}  // namespace tna
