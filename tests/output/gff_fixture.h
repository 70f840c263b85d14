// Test support for the GFF files: the lines a writer puts on the GFF unit,
// the fields of a data line, user constants laid out per model as loading
// leaves them, and the HEATPIPE model (two thermal nodes, one GL, one
// constant of each kind) as it stands after its steady state.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "output/gff_writer.h"
#include "output/tmd_fixture.h"
#include "platform/format.h"
#include "platform/units.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "support/model_builder.h"
#include "support/run_state.h"

namespace tna::testing {

inline constexpr std::int32_t kGffUnit = 14;

// The lines f writes on the GFF unit.
inline std::vector<std::string> gff_lines(const std::function<void()>& f) {
  unit_capture(kGffUnit);
  f();
  const std::string text = unit_captured(kGffUnit);
  unit_release_capture(kGffUnit);
  return lines_of(text);
}

// The fields of a data line: blank-separated, a quoted text (which may hold
// blanks) one field with its quotes.
inline std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t p = 0;
  while ((p = line.find_first_not_of(' ', p)) != std::string::npos) {
    const std::size_t end = line[p] == '"' ? line.find('"', p + 1) + 1 : line.find(' ', p);
    fields.push_back(line.substr(p, end - p));
    if (end == std::string::npos || end == 0) break;
    p = end;
  }
  return fields;
}

// The real format of the default FORMAT.
inline Format default_real_format() { return Format("(G12.6)"); }

// The user constants of one model, in name-table order within each kind.
struct ModelConstants {
  std::vector<std::pair<std::string, double>> real;
  std::vector<std::pair<std::string, std::int32_t>> integer;
  std::vector<std::pair<std::string, std::string>> character;
};

// Lays the constants of models 1, 2, ... into the name table, the value
// arrays, the packed store (each text ended by a NUL, a model's part starting
// on a new element) and the model directory, and sets the counts.
inline void set_user_constants(const std::vector<ModelConstants>& models) {
  std::vector<std::string> names;
  std::vector<double> reals;
  std::vector<std::int32_t> ints, pointers;
  std::string store;
  const auto S = static_cast<std::int32_t>(models.size());
  for (std::int32_t m = 1; m <= S; ++m) {
    const ModelConstants& c = models[m - 1];
    gar_modeldirectory(8, m) = static_cast<std::int32_t>(reals.size());
    gar_modeldirectory(9, m) = static_cast<std::int32_t>(ints.size());
    gar_modeldirectory(10, m) = static_cast<std::int32_t>(pointers.size());
    gar_modeldirectory(15, m) = static_cast<std::int32_t>(store.size() / 133);
    gar_modeldirectory(11, m) = static_cast<std::int32_t>(names.size());
    for (const auto& [n, v] : c.real) names.push_back(n), reals.push_back(v);
    gar_modeldirectory(12, m) = static_cast<std::int32_t>(names.size());
    for (const auto& [n, v] : c.integer) names.push_back(n), ints.push_back(v);
    gar_modeldirectory(13, m) = static_cast<std::int32_t>(names.size());
    std::string part;
    for (const auto& [n, v] : c.character) {
      names.push_back(n);
      pointers.push_back(static_cast<std::int32_t>(part.size()) + 1);
      part += v + '\0';
    }
    part.resize((part.size() + 132) / 133 * 133, ' ');
    store += part;
  }
  gar_modeldirectory(8, S + 1) = static_cast<std::int32_t>(reals.size());
  gar_modeldirectory(9, S + 1) = static_cast<std::int32_t>(ints.size());
  gar_modeldirectory(11, S + 1) = static_cast<std::int32_t>(names.size());
  FLAGS.NumRealUserConstants = static_cast<std::int32_t>(reals.size());
  FLAGS.NumIntegerUserConstants = static_cast<std::int32_t>(ints.size());
  FLAGS.NumCharUserConstants = static_cast<std::int32_t>(pointers.size());
  FLAGS.NumAllUserConstants = static_cast<std::int32_t>(names.size());
  FLAGS.NumCharUserElements = static_cast<std::int32_t>(store.size() / 133);
  gar_userconstnames.allocate(static_cast<std::int64_t>(names.size()));
  for (std::size_t i = 0; i < names.size(); ++i) gar_userconstnames(static_cast<std::int64_t>(i) + 1) = names[i];
  gar_userconstvaluesreal.allocate(static_cast<std::int64_t>(reals.size()));
  for (std::size_t i = 0; i < reals.size(); ++i) gar_userconstvaluesreal(static_cast<std::int64_t>(i) + 1) = reals[i];
  gar_userconstvaluesint.allocate(static_cast<std::int64_t>(ints.size()));
  for (std::size_t i = 0; i < ints.size(); ++i) gar_userconstvaluesint(static_cast<std::int64_t>(i) + 1) = ints[i];
  gar_userconstpointerschar.allocate(static_cast<std::int64_t>(pointers.size()));
  for (std::size_t i = 0; i < pointers.size(); ++i) {
    gar_userconstpointerschar(static_cast<std::int64_t>(i) + 1) = pointers[i];
  }
  gar_userconstvalueschar.allocate(FLAGS.NumCharUserElements);
  for (std::int32_t e = 1; e <= FLAGS.NumCharUserElements; ++e) {
    gar_userconstvalueschar(e) = std::string_view(store).substr(static_cast<std::size_t>(e - 1) * 133, 133);
  }
}

// HEATPIPE after its steady state: node 1 D "HOT PLATE" at 50 with C 1000,
// QI 55, QS 5; node 2 B "SINK" at 20; GL 2 between them; constants NI 7,
// UNDEF (undefined real), CC 'AB CD'; job of 1 September 2026 14:05:33;
// FORMAT "*", TIMEN 0, the base case "ORIGINAL".
inline void build_heatpipe() {
  SVMNAM("HEATPIPE");
  ModelBuilder b;
  b.submodel("HEATPIPE", 0).thermal = {{1, "HOT PLATE", 'D', 50.0}, {2, "SINK", 'B', 20.0}};
  b.dynamic_core(100).conductors(1, 0, 0, 0, 0);
  b.build();
  TmdNetwork n;
  n.gl(1, 2);
  n.build();
  gar_thermalnodecapacitances(1) = 1000.0;
  gar_thermalnodeheatsourcesinternal(1) = 55.0;
  gar_thermalnodeheatsourcessolar(1) = 5.0;
  gar_linearconds(1) = 2.0;
  gar_linearcondacts(1) = "A";
  set_user_constants({{{{"UNDEF", undefined_real()}}, {{"NI", 7}}, {{"CC", "AB CD"}}}});
  JOBINF.JobName = "HEATPIPE";
  JOBINF.JobDate = "01 September 2026";
  JOBINF.JobTime = "14:05:33";
  GLOC.FORMAT = "*";
  GLOC.PARNAM = "ORIGINAL";
  GLOR.TIMEN = 0.0;
  gff_file_state = GffFileState{};
}

}  // namespace tna::testing
