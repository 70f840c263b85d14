// Thermal_Node and Fluid_Node lines of a GFF time record, from the node
// arrays and the user-entity tables. Reads TIMEN, FLAGS, SPRSIZ, the model
// directory and the node arrays; writes lines on the GFF unit.
#include "output/gff_node_records.h"

#include <array>
#include <string>
#include <string_view>

#include "output/gff_fields.h"
#include "output/gff_format.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"

namespace tna {
namespace {

// The line capacity of the node writers.
constexpr std::size_t kNodeLineLength = 5000;

// The messages of one writer, by what failed.
struct NodeMessages {
  std::string_view routine;
  std::string_view kind;  // "thermal" or "fluid"
  // Message numbers, one for each step that can fail, passed on with the routine name.
  std::int32_t time, model, number, type, label, integer_entity, character_entity, line;
};
// The initialisers follow the member order, from time to line. The fluid numbers jump from 6 to 10
// because GFNODA uses 7, 8 and 9 itself for its three text fields.
constexpr NodeMessages kThermal{"GTNODA", "thermal", 2, 3, 4, 5, 6, 7, 8, 9};
constexpr NodeMessages kFluid{"GFNODA", "fluid", 2, 3, 4, 5, 6, 10, 11, 12};

// The fields needed per line, refused when the buffer is smaller (message 1).
void check_capacity(TextSlice buffer, std::int32_t fixed, const NodeMessages& msg) {
  // Every field of a line must fit at once. A thermal line with 2 real, 1 integer and 1 character
  // entity needs 21 + 4 = 25 fields.
  const std::int32_t need =
      fixed + SPRSIZ.NumUserCharEntities + SPRSIZ.NumUserIntEntities + SPRSIZ.NumUserRealEntities;
  if (buffer.size() >= need) return;
  static const Format kText("(A, I5, A, I5, A)");
  int io = 0;
  const std::string kind_text = " for " + std::string(msg.kind) + " nodes.";
  const std::vector<std::string> text = format_records(io, kText, " Size of BUFFER in GRECDB is ",
                                                       static_cast<std::int32_t>(buffer.size()), ":, need", need,
                                                       std::string_view(kind_text));
  // If the text could not be formatted, the error is still raised, with an empty message.
  SETERX(text.empty() ? std::string() : text.front(), 4, 1, msg.routine);
}

// The fields of the user-defined nodal entities of node i after field k:
// reals, then integers, then texts; k ends at the last field written.
void user_entity_fields(TextSlice buffer, std::int32_t& k, std::int64_t i, std::int64_t extent,
                        const Array1<double>& reals, const Array1<std::int32_t>& integers,
                        const Array1<Text<24>>& texts, const Format& real_format, const NodeMessages& msg) {
  // The values are stored entity by entity, each entity taking one run of extent nodes. With
  // extent 100, entity 2 of node 5 is element 1 * 100 + 5 = 105.
  const auto at = [&](std::int32_t j) { return (static_cast<std::int64_t>(j) - 1) * extent + i; };
  for (std::int32_t j = 1; j <= SPRSIZ.NumUserRealEntities; ++j) {
    // k is raised before each write, so it comes in as the last field already filled and the first
    // entity lands right behind the fixed fields. gff_element stops the run if the table is too
    // short for the index.
    SETVU(real_format, gff_element(reals, at(j), msg.routine), buffer(++k));
  }
  for (std::int32_t j = 1; j <= SPRSIZ.NumUserIntEntities; ++j) {
    gff_check_write(gff_integer_field(buffer(++k), gff_element(integers, at(j), msg.routine)), msg.integer_entity,
                    msg.routine);
  }
  for (std::int32_t j = 1; j <= SPRSIZ.NumUserCharEntities; ++j) {
    gff_check_write(gff_quoted_field(buffer(++k), gff_element(texts, at(j), msg.routine).view()),
                    msg.character_entity, msg.routine);
  }
}

// The fields common to both kinds: model, number, type code and label.
void head_fields(TextSlice buffer, std::int32_t m, std::int32_t number, std::int32_t type, std::string_view label,
                 const NodeMessages& msg) {
  // Field 1 is left alone here because it holds the time, which node_lines sets once for all
  // lines.
  gff_check_write(gff_integer_field(buffer(2), m), msg.model, msg.routine);
  gff_check_write(gff_integer_field(buffer(3), number), msg.number, msg.routine);
  gff_check_write(gff_integer_field(buffer(4), type), msg.type, msg.routine);
  gff_check_write(gff_quoted_field(buffer(5), label), msg.label, msg.routine);
}

// The position of letter in codes, 0 when absent.
std::int32_t letter_code(const Text<1>& letter, std::string_view codes) {
  // Codes count from 1, as the map lines of the header do: in "DBXC", X gives 3. A letter not in
  // the list gives 0, a code for which the header writes no map line.
  const std::size_t p = codes.find(letter[0]);
  return p == std::string_view::npos ? 0 : static_cast<std::int32_t>(p) + 1;
}

// The lines of one kind of node: the Time field once, then for every node of
// every model (directory entry `entry`, N nodes of the kind) the fixed fields
// 2 .. fixed written by fixed_fields(m, i), the user entities and the line.
template <class FixedFields>
void node_lines(const Format& real_format, TextSlice buffer, std::int32_t unit, std::int32_t record_type,
                const NodeMessages& msg, std::int32_t fixed, std::int32_t entry, std::int64_t N,
                const Array1<double>& reals, const Array1<std::int32_t>& integers, const Array1<Text<24>>& texts,
                FixedFields&& fixed_fields) {
  // Must come before the first field is written, since nothing later compares the field number
  // with the buffer size.
  check_capacity(buffer, fixed, msg);
  // TIMEN is the same for the whole record, so the field is filled once and stays valid as long as
  // fixed_fields writes only from field 2 on.
  gff_check_write(gff_real_field(buffer(1), real_format, GLOR.TIMEN), msg.time, msg.routine);
  // The stride of the user-entity tables, kept at 1 or more even when there are no nodes of this
  // kind.
  const std::int64_t extent = N > 1 ? N : 1;
  // Allocated once and handed to gff_data_line for every node, which saves an allocation per line.
  std::string line(kNodeLineLength, ' ');
  LoopGuard guard(msg.routine);
  const std::int32_t models = gff_model_count(msg.routine);
  for (std::int32_t m = 1; m <= models; ++m) {
    guard.tick();
    // A model without nodes of this kind gives last < first, so the loop below is skipped and no
    // line is written for it.
    const GffRange nodes = gff_model_items(entry, m, N, msg.routine);
    for (std::int64_t i = nodes.first; i <= nodes.last; ++i) {
      guard.tick();
      fixed_fields(m, i);
      // Set back for every node; after user_entity_fields it is the number of fields in this line,
      // which gff_data_line needs.
      std::int32_t k = fixed;
      user_entity_fields(buffer, k, i, extent, reals, integers, texts, real_format, msg);
      gff_check_write(gff_data_line(unit, record_type, buffer, k, line), msg.line, msg.routine);
    }
  }
}

}  // namespace

void GTNODA(const Format& real_format, TextSlice buffer, std::int32_t unit, std::int32_t record_type) {
  // The 21 fixed fields are the time, the 4 head fields and the 16 reals below. The 3 is the
  // directory entry that bounds each model's thermal nodes.
  node_lines(real_format, buffer, unit, record_type, kThermal, 21, 3, FLAGS.NumThermalNodes,
             gar_thermalnodeuserentityvalsreal, gar_thermalnodeuserentityvalsint, gar_thermalnodeuserentityvalschar,
             [&](std::int32_t m, std::int64_t i) {
               // The order of the letters sets the type code: D is 1, B 2, X 3 and C 4. Reordering
               // them would change the meaning of the codes against the map in the header.
               head_fields(buffer, m, gar_thermalnodenums(i), letter_code(gar_thermalnodestatuses(i), "DBXC"),
                           gar_thermalnodelabels(i).view(), kThermal);
               // The order here is the field order in the file, fields 6 to 21, and has to agree
               // with the attribute list of the record layout. A new value also raises the fixed
               // count passed above.
               const std::array<double, 16> values{
                   gar_thermalnodetemps(i),
                   gar_thermalnodecapacitances(i),
                   gar_thermalnodeheatsourcesalbedo(i),
                   gar_thermalnodeheatsourcesplanet(i),
                   gar_thermalnodeheatsourcesinternal(i),
                   gar_thermalnodeheatsourcessolar(i),
                   gar_thermalnodeheatsourcesother(i),
                   gar_thermalnodesurfaceareas(i),
                   gar_thermalnodeabsorptivities(i),
                   gar_thermalnodeemissivities(i),
                   gar_thermalnodeincidentfluxesalbedo(i),
                   gar_thermalnodeincidentfluxesplanet(i),
                   gar_thermalnodeincidentfluxessolar(i),
                   gar_thermalnodecoordsx(i),
                   gar_thermalnodecoordsy(i),
                   gar_thermalnodecoordsz(i),
               };
               std::int32_t k = 5;
               for (const double v : values) SETVU(real_format, v, buffer(++k));
             });
}

void GFNODA(const Format& real_format, TextSlice buffer, std::int32_t unit, std::int32_t record_type) {
  // The 29 fixed fields are the time, 4 head fields, 21 reals and 3 texts; entry 16 of the
  // directory bounds the fluid nodes of each model.
  node_lines(real_format, buffer, unit, record_type, kFluid, 29, 16, FLAGS.NumFluidNodes,
             gar_fluidnodeuserentityvalsreal, gar_fluidnodeuserentityvalsint, gar_fluidnodeuserentityvalschar,
             [&](std::int32_t m, std::int64_t q) {
               // Codes run from F as 1 to K as 11.
               head_fields(buffer, m, gar_fluidnodenums(q), letter_code(gar_fluidnodestatuses(q), "FJRHUIOQSVK"),
                           gar_fluidnodelabels(q).view(), kFluid);
               const std::array<double, 21> values{
                   gar_fluidnodetemps(q),
                   gar_fluidnodeheattransferareas(q),
                   gar_fluidnodehydraulicdiameters(q),
                   gar_fluidnodelengths(q),
                   gar_fluidnodepressures(q),
                   gar_fluidnodespecenthalpies(q),
                   gar_fluidnodewallroughnesses(q),
                   gar_fluidnodeheatsources(q),
                   gar_fluidnodemassflowsources(q),
                   gar_fluidnodemasssourcespecenthalpies(q),
                   gar_fluidnodemasssourcetemps(q),
                   gar_fluidnodecoordsx(q),
                   gar_fluidnodecoordsy(q),
                   gar_fluidnodecoordsz(q),
                   gar_fluidnodevapourqualities(q),
                   gar_fluidnodeflowareas(q),
                   gar_fluidnodevolumes(q),
                   gar_fluidnoderelhumidities(q),
                   gar_fluidnodemasssourcespechumidities(q),
                   gar_fluidnodecompliances(q),
                   gar_fluidnodevolumechangerates(q),
               };
               // Starts after the last head field, so the 21 reals fill fields 6 to 26.
               std::int32_t k = 5;
               for (const double v : values) SETVU(real_format, v, buffer(++k));
               // The text fields have fixed positions, directly behind the reals. Adding or
               // removing a real means moving 27, 28 and 29 and the fixed count with them, or a
               // text would overwrite a real or leave a stale field.
               gff_check_write(gff_quoted_field(buffer(27), gar_fluidnodefluidtypes(q).view()), 7, kFluid.routine);
               gff_check_write(gff_quoted_field(buffer(28), gar_fluidnodeflowregimes(q).view()), 8, kFluid.routine);
               gff_check_write(gff_quoted_field(buffer(29), gar_fluidnodestatedescriptors(q).view()), 9,
                               kFluid.routine);
             });
}

}  // namespace tna
