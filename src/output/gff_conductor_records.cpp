// Thermal_Conductor and Fluid_Conductor lines of a GFF time record. A
// conductor between thermal nodes is written once, from its lower-indexed
// node; one with a fluid node at an end from the fluid node; a link's GP line
// from its first end. Reads TIMEN, FLAGS, the model directory, the node,
// conductor and link arrays and the connection lists; writes lines.
#include "output/gff_conductor_records.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "output/gff_fields.h"
#include "output/gff_format.h"
#include "output/tmd_conductor_lists.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/submodel_paths.h"

namespace tna {
namespace {

constexpr std::size_t kConductorLineLength = 1000;

// The ten fields of a conductor line, kept from line to line, and the line.
// Field 1, the Time, is written once for the time record (message
// time_number of the routine when it fails).
struct LineFields {
  LineFields(const Format& real_format, std::int32_t time_number, std::string_view routine,
             std::string_view lead = kGffWriteError)
      : line(kConductorLineLength, ' ') {
    gff_check_write(gff_real_field((*this)(1), real_format, GLOR.TIMEN), time_number, routine, lead);
  }
  TextSlice slice() { return TextSlice(f[0].c, 10, kGffFieldLength); }
  TextRef operator()(std::int32_t k) { return slice()(k); }
  // Joins the fields and writes the data line; returns its I/O status.
  int write(std::int32_t unit, std::int32_t record_type) {
    return gff_data_line(unit, record_type, slice(), 10, line);
  }

  std::array<Text<kGffFieldLength>, 10> f;
  std::string line;
};

// 1 for "A", 2 for "I", 0 for any other letter.
std::int32_t status_code(const Text<1>& letter) {
  if (letter[0] == 'A') return 1;
  if (letter[0] == 'I') return 2;
  return 0;
}

// Value and activity of conductor k of kind 1 GL, 2 GR, 3 GF.
double conductor_value(std::int32_t kind, std::int64_t k, std::string_view routine) {
  if (kind == 1) return gff_element(gar_linearconds, k, routine);
  if (kind == 2) return gff_element(gar_radiativeconds, k, routine);
  return gff_element(gar_fluidicconds, k, routine);
}
const Text<1>& conductor_activity(std::int32_t kind, std::int64_t k, std::string_view routine) {
  if (kind == 1) return gff_element(gar_linearcondacts, k, routine);
  if (kind == 2) return gff_element(gar_radiativecondacts, k, routine);
  return gff_element(gar_fluidiccondacts, k, routine);
}

// The sequence counts of one From node and section: only the partners met
// are cleared again, so a node costs the length of its list, not the size of
// the model.
class SequenceCounts {
 public:
  SequenceCounts(Slice1<std::int32_t> counts, std::string_view routine) : counts_(counts), routine_(routine) {
    for (std::int64_t i = 1; i <= counts_.size(); ++i) counts_(i) = 0;
  }
  // A new From node: every count back to 0, from its first section.
  void start_node() {
    clear();
    section_ = 1;
  }
  // Counts a pair of section s with partner w; returns its running number.
  // The counts start again at every section.
  std::int32_t next(std::int32_t s, std::int64_t w) {
    if (s != section_) {
      clear();
      section_ = s;
    }
    if (w < 1 || w > counts_.size()) ERROR(routine_);
    if (counts_(w) == 0) met_.push_back(w);
    return ++counts_(w);
  }

 private:
  Slice1<std::int32_t> counts_;
  std::string_view routine_;
  std::vector<std::int64_t> met_;
  std::int32_t section_ = 1;

  void clear() {
    for (const std::int64_t w : met_) counts_(w) = 0;
    met_.clear();
  }
};

// The conductors or links of model m of one kind: directory entry `entry`
// counted from the main model's; the last model's bound is the total.
GffRange model_conductors(std::int32_t entry, std::int32_t m, std::int64_t total, std::string_view routine) {
  const std::int64_t base = gar_modeldirectory(entry, 1);
  const std::int64_t first = gar_modeldirectory(entry, m) - base + 1;
  const std::int64_t last =
      m == FLAGS.NumSubmodels ? total : gar_modeldirectory(entry, static_cast<std::int64_t>(m) + 1) - base;
  if (first < 1 || last > total) ERROR(routine);
  return {first, last};
}

// An internal node index within 1 .. bound, else an unrecoverable error.
std::int32_t checked_node(std::int64_t node, std::int64_t bound, std::string_view routine) {
  if (node < 1 || node > bound) ERROR(routine);
  return static_cast<std::int32_t>(node);
}

// A write whose failure has no message of its own ends the run through ERROR.
void unchecked_write(int status, std::string_view routine) {
  if (status != 0) ERROR(routine);
}

}  // namespace

void GTCNDB(const Format& real_format, std::int32_t unit, std::int32_t record_type, Slice1<std::int32_t> counts) {
  constexpr std::string_view routine = "GTCNDB";
  LineFields fields(real_format, 2, routine);
  const std::int32_t NT = FLAGS.NumThermalNodes;
  SequenceCounts sequence(counts, routine);
  LoopGuard guard(routine);
  const std::int32_t models = gff_model_count(routine);
  for (std::int32_t m = 1; m <= models; ++m) {
    const GffRange nodes = gff_model_items(3, m, NT, routine);
    for (std::int64_t j = nodes.first; j <= nodes.last; ++j) {
      // Conductors of a tied copy are written from their lower-indexed partner only.
      if (gar_thermalnodestatuses(j) == "C") continue;
      (void)gff_integer_field(fields(4), NDSSMD(static_cast<std::int32_t>(j)));
      gff_check_write(gff_integer_field(fields(5), gar_thermalnodenums(j)), 3, routine);
      sequence.start_node();
      tmd_walk_sections(gar_pcsthermalold, gar_pcsptrsthermalold(j), 3, guard,
                        [&](std::int32_t s, std::int32_t w, std::int32_t r) {
                          if (!(j < w && w <= NT)) return;
                          const std::int64_t k = r < 0 ? -static_cast<std::int64_t>(r) : r;
                          (void)gff_integer_field(fields(2), s);
                          gff_check_write(gff_integer_field(fields(3), CDSSMD(static_cast<std::int32_t>(k), s)), 4,
                                          routine);
                          (void)gff_integer_field(fields(6), NDSSMD(w));
                          gff_check_write(gff_integer_field(fields(7), gar_thermalnodenums(w)), 5, routine);
                          gff_check_write(gff_integer_field(fields(8), sequence.next(s, w)), 6, routine);
                          const double value = conductor_value(s, k, routine);
                          SETVU(real_format, r < 0 ? -value : value, fields(9));
                          gff_check_write(gff_integer_field(fields(10), status_code(conductor_activity(s, k, routine))),
                                          6 + s, routine);
                          gff_check_write(fields.write(unit, record_type), 10, routine);
                        });
    }
  }
}

void GVFB(const Format& real_format, std::int32_t unit, std::int32_t record_type) {
  constexpr std::string_view routine = "GVFB";
  constexpr std::string_view lead = "Error writing view factor data for VARNOK neutral file : Fortran IO status = ";
  LineFields fields(real_format, 1, routine, lead);
  const std::int32_t NT = FLAGS.NumThermalNodes;
  LoopGuard guard(routine);
  const std::int32_t models = gff_model_count(routine);
  for (std::int32_t m = 1; m <= models; ++m) {
    guard.tick();
    (void)gff_integer_field(fields(2), 4);
    const GffRange gv = model_conductors(7, m, FLAGS.NumVfacConds, routine);
    for (std::int64_t k = gv.first; k <= gv.last; ++k) {
      guard.tick();
      const std::int32_t a = checked_node(gff_element(gar_vfaccondnodepairs, 2 * k - 1, routine), NT, routine);
      const std::int32_t b = checked_node(gff_element(gar_vfaccondnodepairs, 2 * k, routine), NT, routine);
      (void)gff_integer_field(fields(3), CDSSMD(static_cast<std::int32_t>(k), 4));
      (void)gff_integer_field(fields(4), NDSSMD(a));
      gff_check_write(gff_integer_field(fields(5), gar_thermalnodenums(a)), 2, routine, lead);
      (void)gff_integer_field(fields(6), NDSSMD(b));
      gff_check_write(gff_integer_field(fields(7), gar_thermalnodenums(b)), 3, routine, lead);
      gff_check_write(gff_integer_field(fields(8), 1), 4, routine, lead);
      SETVU(real_format, gff_element(gar_vfacconds, k, routine), fields(9));
      gff_check_write(gff_integer_field(fields(10), status_code(gff_element(gar_vfaccondacts, k, routine))), 5,
                      routine, lead);
      unchecked_write(fields.write(unit, record_type), routine);
    }
  }
}

void GFCNDB(const Format& real_format, std::int32_t unit, std::int32_t record_type, Slice1<std::int32_t> counts) {
  constexpr std::string_view routine = "GFCNDB";
  LineFields fields(real_format, 2, routine);
  const std::int32_t NT = FLAGS.NumThermalNodes, NF = FLAGS.NumFluidNodes;
  SequenceCounts sequence(counts, routine);
  LoopGuard guard(routine);
  const std::int32_t models = gff_model_count(routine);
  for (std::int32_t m = 1; m <= models; ++m) {
    const GffRange nodes = gff_model_items(16, m, NF, routine);
    for (std::int64_t j = nodes.first; j <= nodes.last; ++j) {
      const std::int64_t self = NT + j;  // the fluid node's internal index
      (void)gff_integer_field(fields(4), NDSSMD(static_cast<std::int32_t>(self)));
      gff_check_write(gff_integer_field(fields(5), gar_fluidnodenums(j)), 3, routine);
      sequence.start_node();
      tmd_walk_sections(
          gar_pcsfluid, gar_pcsptrsfluid(j), 4, guard, [&](std::int32_t s, std::int32_t w, std::int32_t r) {
            gff_check_write(gff_integer_field(fields(8), sequence.next(s, w)), 5, routine);
            if (s == 1) {
              // A link is written from its first end: here w is the fluid position of the other end.
              if (gff_element(gar_massflowlinkcondnodepairs, 2 * static_cast<std::int64_t>(r), routine) != w) return;
              checked_node(w, NF, routine);
              gff_check_write(gff_integer_field(fields(2), 4), 6, routine);
              (void)gff_integer_field(fields(3), CDSSMD(r, 5));
              (void)gff_integer_field(fields(6), NDSSMD(NT + w));
              gff_check_write(gff_integer_field(fields(7), gar_fluidnodenums(w)), 4, routine);
              SETVU(real_format, gff_element(gar_massflowlinkfittinglosses, r, routine), fields(9));
              gff_check_write(
                  gff_integer_field(fields(10), status_code(gff_element(gar_massflowlinkstatuses, r, routine))), 7,
                  routine);
              gff_check_write(fields.write(unit, record_type), 8, routine);
              return;
            }
            const std::int32_t t = s - 1;
            std::int32_t to_number = 0;
            if (w <= NT) {
              to_number = gar_thermalnodenums(w);
            } else {
              // A conductor between two fluid nodes: written once, from its lower-indexed end.
              if (w <= self) return;
              to_number = gar_fluidnodenums(checked_node(static_cast<std::int64_t>(w) - NT, NF, routine));
            }
            const std::int64_t k = r < 0 ? -static_cast<std::int64_t>(r) : r;
            gff_check_write(gff_integer_field(fields(2), t), 9, routine);
            (void)gff_integer_field(fields(3), CDSSMD(static_cast<std::int32_t>(k), t));
            (void)gff_integer_field(fields(6), NDSSMD(w));
            gff_check_write(gff_integer_field(fields(7), to_number), 4, routine);
            const double value = conductor_value(t, k, routine);
            SETVU(real_format, r < 0 ? -value : value, fields(9));
            gff_check_write(gff_integer_field(fields(10), status_code(conductor_activity(t, k, routine))), 9 + t,
                            routine);
            gff_check_write(fields.write(unit, record_type), 13, routine);
          });
    }
  }
}

void GMFB(const Format& real_format, std::int32_t unit, std::int32_t record_type) {
  constexpr std::string_view routine = "GMFB";
  LineFields fields(real_format, 1, routine);
  const std::int32_t NT = FLAGS.NumThermalNodes, NF = FLAGS.NumFluidNodes;
  LoopGuard guard(routine);
  const std::int32_t models = gff_model_count(routine);
  for (std::int32_t m = 1; m <= models; ++m) {
    guard.tick();
    gff_check_write(gff_integer_field(fields(2), 5), 2, routine);
    const GffRange links = model_conductors(17, m, FLAGS.NumMassFlowLinks, routine);
    for (std::int64_t k = links.first; k <= links.last; ++k) {
      guard.tick();
      const std::int32_t a = checked_node(gff_element(gar_massflowlinkcondnodepairs, 2 * k - 1, routine), NF, routine);
      const std::int32_t b = checked_node(gff_element(gar_massflowlinkcondnodepairs, 2 * k, routine), NF, routine);
      (void)gff_integer_field(fields(3), CDSSMD(static_cast<std::int32_t>(k), 5));
      (void)gff_integer_field(fields(4), NDSSMD(NT + a));
      gff_check_write(gff_integer_field(fields(5), gar_fluidnodenums(a)), 3, routine);
      (void)gff_integer_field(fields(6), NDSSMD(NT + b));
      gff_check_write(gff_integer_field(fields(7), gar_fluidnodenums(b)), 4, routine);
      gff_check_write(gff_integer_field(fields(8), 1), 5, routine);
      SETVU(real_format, gff_element(gar_massflowlinkflowrates, k, routine), fields(9));
      gff_check_write(gff_integer_field(fields(10), status_code(gff_element(gar_massflowlinkstatuses, k, routine))),
                      6, routine);
      gff_check_write(fields.write(unit, record_type), 7, routine);
    }
  }
}

}  // namespace tna
