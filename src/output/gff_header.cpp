// The header of a GFF file and the submodel paths of its model maps. Reads
// JOBINF, FLAGS, SPRSIZ, SPRNOD, the model directory and the model names;
// writes the header lines on the GFF unit.
#include "output/gff_header.h"

#include <array>

#include "platform/format.h"
#include "run/startup.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"

namespace tna {
namespace {

// Also the width to which a model name is padded in the nesting messages.
constexpr std::int32_t kMaxPathLength = 200;
constexpr std::int32_t kMaxMappedModels = 100;

// The part of a text before its first blank; a text without blank whole.
std::string_view before_blank(std::string_view text) { return text.substr(0, text.find(' ')); }

// Writes one header line; a failure ends the run.
template <class... T>
void header_line(std::int32_t unit, const Format& format, const T&... items) {
  if (write_formatted(unit, format, items...) != 0) ERROR("GHEADB");
}

// The number tells the cases apart: 2 when no earlier model has the same level, 3 when the level
// rises by more than one step, 4 when the joined path is too long.
void strange_nesting(std::string_view text, std::int32_t number) {
  SETERX("Strange model nesting in submodel : " + padded(text, kMaxPathLength), 4, number, "MODNAM");
}

// The attribute lines of a record type, with their maps; the user-defined
// nodal entities after the fixed ones of node record types.
void attribute_lines(std::int32_t unit, const GffRecordLayout& layout, const std::vector<std::string>& paths) {
  static const Format kAttribute("(2X, 'Attribute: ', A, 2X, A)");
  static const Format kMap("(8X, 'Map: ', I2, 2X, '\"', A, '\"')");
  static const Format kComment("(2X, 'Comment: ', A)");
  for (const GffAttribute& a : layout.attributes) {
    header_line(unit, kAttribute, a.name, a.type);
    if (a.map == GffMap::Model) {
      for (std::size_t j = 0; j < paths.size(); ++j) {
        // The paths come padded to their full length, so each is cut at its first blank to put the
        // closing quote right after the name. The map code is the model number, counted from 1.
        header_line(unit, kMap, static_cast<std::int32_t>(j + 1), before_blank(paths[j]));
      }
    } else {
      const std::span<const std::string_view> texts = gff_map_texts(a.map);
      for (std::size_t j = 0; j < texts.size(); ++j) {
        header_line(unit, kMap, static_cast<std::int32_t>(j + 1), texts[j]);
      }
    }
  }
  if (!layout.spare_entities) return;
  const SPRSIZ_t& s = SPRSIZ;
  if (s.NumUserCharEntities + s.NumUserIntEntities + s.NumUserRealEntities <= 0) return;
  header_line(unit, kComment, "Spare Nodal Entities");
  // Reals, integers, texts is also the order in which user_entity_fields writes the values, so
  // each attribute line describes the field at its own position in the data lines. Change both
  // together.
  const std::array<std::int32_t, 3> counts{s.NumUserRealEntities, s.NumUserIntEntities, s.NumUserCharEntities};
  const std::array<std::string_view, 3> types{"FLOAT", "INTEGER", "STRING"};
  for (std::int32_t kind = 1; kind <= 3; ++kind) {
    for (std::int32_t i = 1; i <= counts[kind - 1]; ++i) {
      // The names lie in three blocks of MaxUserEntities each, whatever number is in use. With
      // MaxUserEntities 10, the third integer entity (kind 2) is element 1 * 10 + 3 = 13.
      const std::int64_t element = static_cast<std::int64_t>(kind - 1) * s.MaxUserEntities + i;
      if (element > SPRNOD.size()) ERROR("GHEADB");
      header_line(unit, kAttribute, SPRNOD(element).trimmed(), types[kind - 1]);
    }
  }
}

}  // namespace

// Each model's parent is derived from the order of the levels alone, then the parent chain is
// climbed and each name put in front. A parent always has a lower index than its child, so its own
// entry in parent is already final when it is needed.
std::vector<std::string> MODNAM(std::int32_t maxlen, std::int32_t maxmod) {
  const std::int32_t S = FLAGS.NumSubmodels;
  if (S > maxmod) SETERX("Too many submodels for TUVIK output routine", 4, 1, "MODNAM");
  std::vector<std::string> paths;
  // Indexed by model number, so element 0 is spare; the value 0 means no parent and ends the
  // climb.
  std::vector<std::int32_t> parent(static_cast<std::size_t>(S > 0 ? S : 0) + 1, 0);
  const auto level = [](std::int32_t m) { return gar_modeldirectory(1, m); };
  LoopGuard guard("MODNAM");
  for (std::int32_t i = 1; i <= S; ++i) {
    guard.tick();
    std::string path = padded(gar_modelnames(i).view(), static_cast<std::size_t>(maxlen));
    if (i > 1 && level(i) != 0) {  // the main model and level-0 models have no parent
      if (level(i) == level(i - 1)) {
        parent[i] = parent[i - 1];
      } else if (level(i) == level(i - 1) + 1) {
        // One level deeper than the model before it, so that model is the parent.
        parent[i] = i - 1;
      } else if (level(i) < level(i - 1)) {
        // Coming back up, the nearest earlier model of the same level is a sibling and shares its
        // parent. For levels 0, 1, 2, 1, model 4 skips model 3, stops at model 2 and takes parent
        // 1.
        std::int32_t p = i - 1;
        while (p >= 1 && level(p) != level(i)) {
          guard.tick();
          --p;
        }
        if (p < 1) {
          strange_nesting(gar_modelnames(i).view(), 2);
        } else {
          parent[i] = parent[p];
        }
      } else {
        strange_nesting(gar_modelnames(i).view(), 3);
      }
    }
    // Counts the used characters of the padded path, so that the padding is not carried along when
    // a name is put in front.
    std::size_t length = before_blank(path).size();
    for (std::int32_t p = parent[i]; p != 0; p = parent[p]) {
      guard.tick();
      const std::string_view name = before_blank(gar_modelnames(p).view());
      // The 1 is the colon. With maxlen 200, a path of 195 characters and a parent name of 5 need
      // 201 and are refused.
      if (length + name.size() + 1 > static_cast<std::size_t>(maxlen)) {
        strange_nesting(path, 4);
        break;
      }
      path = padded(std::string(name) + ":" + path.substr(0, length), static_cast<std::size_t>(maxlen));
      length += name.size() + 1;
    }
    paths.push_back(std::move(path));
  }
  return paths;
}

void GHEADB(std::int32_t unit, std::string_view case_text, const GffBlockFlags& flags) {
  static const Format kFirst("(A, ': ', A, A)");
  static const Format kKeyword("(A, ': ', A)");
  static const Format kTypeComment("(2X, 'Comment: ', A, I4, A)");
  static const Format kComment("(2X, 'Comment: ', A)");
  static const Format kEnd("( 'End_Header' )");
  // Built before the first line is written, so a nesting error is raised ahead of any header
  // output.
  const std::vector<std::string> paths = MODNAM(kMaxPathLength, kMaxMappedModels);
  header_line(unit, kFirst, "Description", "GFF output from VARNOK v", Text<20>("2018 sp1"));
  header_line(unit, kKeyword, "Description", JOBINF.JobName);
  header_line(unit, kKeyword, "Description", JOBINF.JobDate);
  header_line(unit, kKeyword, "Description", JOBINF.JobTime);
  if (!trim_right(case_text).empty()) header_line(unit, kKeyword, "Description", trim_right(case_text));
  header_line(unit, kKeyword, "Format", "ASCII");
  const std::vector<GffRecordType> present = gff_present_record_types(flags);
  for (std::size_t n = 0; n < present.size(); ++n) {
    const GffRecordLayout& layout = gff_record_layout(present[n]);
    if (!layout.comment.empty()) header_line(unit, kComment, layout.comment);
    header_line(unit, kKeyword, "Record", layout.name);
    // The number is the position among the types present, not the enum value: if thermal
    // conductors come first in a file, they are type 1. GRECDB numbers its data lines from the
    // same list, which ties them to this header.
    header_line(unit, kTypeComment, "This is record type ", static_cast<std::int32_t>(n + 1), " in this file");
    attribute_lines(unit, layout, paths);
  }
  header_line(unit, kEnd);
}

}  // namespace tna
