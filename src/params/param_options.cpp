// The $PARAMETERS options and quoted texts. The options are separated by
// commas outside quotes and brackets; OUTPUT_FROM is tested before OUTPUT,
// whose name is its prefix.
#include "params/param_options.h"

#include <string>

#include "output/gff_format.h"
#include "output/gff_writer.h"
#include "output/tmd_entity_list.h"
#include "platform/array1.h"
#include "platform/text.h"
#include "store/messages.h"
#include "store/model_sizes.h"

namespace tna {
namespace {

// The same width as the three list texts of PARCHR, so a list padded to kLine for a trial reading
// has the form it is stored in.
constexpr std::size_t kLine = 256;

// Reports without stopping the scan. Each call overwrites status, so after several faulty options
// the code of the last one remains.
void report_option(std::string_view text, std::int32_t code, std::int32_t& status) {
  SETERX(padded(text, 350), 3, code, "PAROPT");
  status = code;
}

// The part of s from position `from` (1-based) on, empty past its end.
std::string_view from_position(std::string_view s, std::size_t from) {
  // The start is held at s.size() because substr throws for a start beyond the end; at the end
  // itself it returns an empty view.
  return s.substr(from - 1 < s.size() ? from - 1 : s.size());
}

// The value after "=" of SINGLE / MULTIPLE options: 0, 1, or -1 when neither.
int single_or_multiple(std::string_view rest) {
  // rest begins at the "=", so an option name with extra letters fails here too: "OUTPUTX=SINGLE"
  // leaves "X=SINGLE" and gives -1.
  if (text_equal(rest, "=SINGLE")) return 0;
  if (text_equal(rest, "=MULTIPLE")) return 1;
  return -1;
}

// A quoted-list option NAME='text': the text between the quotes of characters
// 14 and n, or false when the option has another form.
bool quoted_list(std::string_view option, std::string_view& list) {
  // Both names read this way have 12 characters, so "='" stands at offsets 12 and 13 and the text
  // starts at 14. For GFF_ENTITIES='AB' n is 17 and 17 - 15 = 2 characters are taken. The option
  // must come padded, because substr(12, 2) throws on a text shorter than 12, and list is a view
  // into it that must not outlive it.
  const std::size_t n = trim_right(option).size();
  if (option.substr(12, 2) != "='" || n < 14 || option[n - 1] != '\'') return false;
  list = option.substr(14, n > 15 ? n - 15 : 0);
  return true;
}

// The lists are read here as their writers will read them, padded as they are
// kept, so that a list no writer can use stops the run before any case
// instead of failing at every output.
bool usable_gff_list(std::string_view list) {
  // The flags are scratch for this trial reading; only ierr decides.
  std::array<std::int32_t, kGffBlocks> flags{};
  std::int32_t ierr = 0;
  const std::string kept = padded(list, kLine);
  GZBLKS(kept, static_cast<std::int32_t>(kept.size()), kGffBlockWords, flags, ierr);
  return ierr == 0;
}

// A trial parse against the entity counts in SPRSIZ and the names in SPRNOD, so the model sizes
// must be set before the options are read. The flag arrays and the three counts are thrown away;
// only faults matters.
bool usable_tmd_list(std::string_view list) {
  const std::int32_t nchar = SPRSIZ.NumUserCharEntities, nint = SPRSIZ.NumUserIntEntities,
                     nreal = SPRSIZ.NumUserRealEntities;
  Array1<std::int32_t> nodeflags(entity_node_flag_count(nchar, nint, nreal)), condflags(6);
  std::int32_t nodes = 0, conductors = 0, constants = 0, faults = 0;
  GffParseEntityList(padded(list, kLine), "PAROPT", TextSlice(SPRNOD.all()), SPRSIZ.MaxUserEntities,
                     SPRSIZ.NumUserEntityKinds, nchar, nint, nreal, nodes, conductors, constants, nodeflags.all(),
                     condflags.all(), &faults);
  return faults == 0;
}

// Tests the name by prefix, then the value. A flag or list is written only once its value has been
// accepted, so a faulty option leaves the caller's values as they were, and a repeated valid
// option replaces the earlier one. The option must be padded to kLine, since the substr calls use
// fixed offsets.
void apply_option(std::string_view option, std::int32_t& check, std::int32_t& parmonly,
                  std::int32_t& printed_multiple, std::int32_t& csv_output, std::int32_t& csv_multiple,
                  std::int32_t& gff_output, std::int32_t& tmd_output, std::int32_t& output_from,
                  TextRef csv_entities, TextRef gff_entities, TextRef tmd_entities, std::int32_t& status) {
  const std::size_t n = trim_right(option).size();
  std::string_view list;
  if (text_equal(option, "PARMONLY")) {
    parmonly = 1;
  } else if (text_equal(option, "CHECK")) {
    check = 1;
  } else if (option.substr(0, 11) == "OUTPUT_FROM") {
    const std::string_view rest = option.substr(11);
    if (text_equal(rest, "=OUTPUTS")) {
      output_from = 0;
    } else if (text_equal(rest, "=VARIABLES2")) {
      output_from = 1;
    } else {
      report_option("$PARAMETERS record: Unrecognised OUTPUT_FROM option value@"
                    "Should be either OUTPUTS or VARIABLES2 (without quotes)",
                    1, status);
    }
  } else if (option.substr(0, 6) == "OUTPUT") {
    const int v = single_or_multiple(option.substr(6));
    if (v >= 0) {
      printed_multiple = v;
    } else {
      report_option("$PARAMETERS record: Unrecognised OUTPUT option value@"
                    "Should be either SINGLE or MULTIPLE (without quotes)",
                    2, status);
    }
  } else if (option.substr(0, 12) == "GFF_ENTITIES") {
    // The trial reading runs only when the quotes are in place; either failure ends in the same
    // report, code 3.
    if (quoted_list(option, list) && usable_gff_list(list)) {
      gff_output = 1;
      gff_entities.assign(list);
    } else {
      report_option("$PARAMETERS record: Unrecognised GFF_ENTITIES option format@" + std::string(option), 3,
                    status);
    }
  } else if (option.substr(0, 10) == "CSV_OUTPUT") {
    const int v = single_or_multiple(option.substr(10));
    if (v >= 0) {
      csv_multiple = v;
    } else {
      report_option("$PARAMETERS record: Unrecognised CSV_OUTPUT option value@"
                    "Should be either SINGLE or MULTIPLE (without quotes)",
                    4, status);
    }
  } else if (option.substr(0, 12) == "CSV_ENTITIES") {
    if (option.substr(12, 2) == "=(" && n >= 14 && option[n - 1] == ')') {
      csv_output = 1;
      // Offset 13 is the opening bracket, so the brackets stay in the stored text:
      // CSV_ENTITIES=(A,B) has n = 18 and gives the 5 characters "(A,B)".
      csv_entities.assign(option.substr(13, n - 13));
    } else {
      report_option("$PARAMETERS record: Unrecognised CSV_ENTITIES option format@" + std::string(option), 5,
                    status);
    }
  } else if (option.substr(0, 12) != "TMD_ENTITIES") {
    // Takes every name not matched so far, including the blank option that a trailing or doubled
    // comma produces. The two branches after it can therefore rely on the name being TMD_ENTITIES.
    report_option("$PARAMETERS record: Unrecognised option@" + std::string(option), 7, status);
  } else if (quoted_list(option, list) && usable_tmd_list(list)) {
    tmd_output = 1;
    tmd_entities.assign(list);
  } else {
    report_option("Invalid TMD_ENTITIES format@Parsing parameter-case options@Input is:<NL>  " +
                      std::string(trim_right(option)) + "<NL>Correct format is:<NL>  TMD_ENTITIES = '...'@" +
                      "$PARAMETERS line in parameter-case file",
                  6, status);
  }
}

}  // namespace

// Cuts the line at its separating commas and hands each piece to apply_option, which does the
// setting and the reporting. status is not cleared here.
void PAROPT(std::string_view line, std::int32_t& check, std::int32_t& parmonly, std::int32_t& printed_multiple,
            std::int32_t& csv_output, std::int32_t& csv_multiple, std::int32_t& gff_output, std::int32_t& tmd_output,
            std::int32_t& output_from, TextRef csv_entities, TextRef gff_entities, TextRef tmd_entities,
            std::int32_t& status) {
  check = 0;
  parmonly = 0;
  const std::string text = padded(line, kLine);
  // The bare record is valid and has no options: check and parmonly are 0 and everything else
  // keeps the caller's value.
  if (text_equal(text, "$PARAMETERS")) return;
  // The comma must follow the name directly, in column 12; "$PARAMETERSCHECK" is refused as a
  // whole with code 8.
  if (text.substr(0, 12) != "$PARAMETERS,") {
    report_option("$PARAMETERS record: Unrecognised statement@" + text, 8, status);
    return;
  }
  // One-based position of the first character after that comma.
  std::size_t p = 13;
  LoopGuard guard("PAROPT");
  for (bool last = false; !last;) {
    guard.tick();
    const std::string_view rest = from_position(text, p);
    std::int32_t k = 0;
    // k is the one-based place of the next separating comma within rest, or 0 when there is none.
    // With "CHECK,PARMONLY" k is 6: the option is the first 5 characters and p moves from 13 to
    // 19, just past the comma.
    SBQNDX(rest, ",", k);
    std::string_view option = rest;
    if (k > 0) {
      option = rest.substr(0, static_cast<std::size_t>(k - 1));
      p += static_cast<std::size_t>(k);
    } else {
      last = true;
    }
    // Padding to kLine keeps the fixed offsets in apply_option within the text, however short the
    // option is.
    apply_option(padded(option, kLine), check, parmonly, printed_multiple, csv_output, csv_multiple, gff_output,
                 tmd_output, output_from, csv_entities, gff_entities, tmd_entities, status);
  }
}

void PARZVL(std::string_view text, TextRef result, std::int32_t& status) {
  status = 0;
  const std::string_view t = trim_right(text);
  const std::size_t n = t.size();
  // A NUL would end the value early in the packed character stores.
  if (n > 1 && t.front() == '\'' && t[n - 1] == '\'' && t.find('\0') == std::string_view::npos) {
    // Quotes inside the text are kept as written: 'a''b' gives a''b with both quotes.
    result.assign(t.substr(1, n - 2));
    return;
  }
  status = 1;
  SETERX(padded("String is not delimited with single quotes@>>" + std::string(text) + "<<", 300), 3, 1, "PARZVL");
}

}  // namespace tna
