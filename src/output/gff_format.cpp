// The layout of GFF neutral files: record types, attribute lists, maps, the
// record types present for a file's block flags, and the real format. Reads
// FLAGS; leaves nothing behind.
#include "output/gff_format.h"

#include "platform/text.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"

namespace tna {
namespace {

using A = GffAttribute;

// Fixed tables describe the columns, block and code texts of each record type, and small functions
// answer queries on them. Block flags and the counts in FLAGS decide which types are present; a
// type then leads to its layout, and an attribute's map to the texts of its codes. The tables are
// constant, but the directory functions at the end read the model arrays. There gff_model_count
// goes first, because it checks the directory bounds that gff_model_items relies on.
constexpr GffAttribute kThermalNode[] = {
    A{"Time", "FLOAT"},
    A{"Model_Name", "INTEGER", GffMap::Model},
    A{"Node_Number", "INTEGER"},
    A{"Type", "INTEGER", GffMap::ThermalNodeType},
    A{"Label", "STRING"},
    A{"Temperature", "FLOAT"},
    A{"Capacitance", "FLOAT"},
    A{"Total_Albedo_Heat_Source", "FLOAT"},
    A{"Total_Earth_Heat_Source", "FLOAT"},
    A{"Total_Internal_Heat_Source", "FLOAT"},
    A{"Total_Solar_Heat_Source", "FLOAT"},
    A{"Total_Rest_Heat_Source", "FLOAT"},
    A{"Area", "FLOAT"},
    A{"Solar_Absorptivity", "FLOAT"},
    A{"Infra-Red_Emissivity", "FLOAT"},
    A{"Incident_Albedo_Heat_Source", "FLOAT"},
    A{"Incident_Earth_Heat_Source", "FLOAT"},
    A{"Incident_Solar_Heat_Source", "FLOAT"},
    A{"X_Coordinate", "FLOAT"},
    A{"Y_Coordinate", "FLOAT"},
    A{"Z_Coordinate", "FLOAT"},
};

// The conductor record types differ only in the map of their Type codes.
constexpr std::array<GffAttribute, 10> conductor_attributes(GffMap type_map) {
  // Column order is the contract with the conductor writers, which fill fields 1 to 10 by number:
  // 2 is the type code, 9 the value, 10 the status. Moving an attribute here means renumbering the
  // fields there.
  return {A{"Time", "FLOAT"},
          A{"Type", "INTEGER", type_map},
          A{"Model_Name_For_Conductors", "INTEGER", GffMap::Model},
          A{"Model_Name_From_Node", "INTEGER", GffMap::Model},
          A{"From_Node", "INTEGER"},
          A{"Model_Name_To_Node", "INTEGER", GffMap::Model},
          A{"To_Node", "INTEGER"},
          A{"Sequence_Number", "INTEGER"},
          A{"Value", "FLOAT"},
          A{"Status", "INTEGER", GffMap::Status}};
}
constexpr auto kThermalConductor = conductor_attributes(GffMap::ThermalConductorType);

// The first six columns carry the same names as in kThermalNode; only the map of Type differs.
constexpr GffAttribute kFluidNode[] = {
    A{"Time", "FLOAT"},
    A{"Model_Name", "INTEGER", GffMap::Model},
    A{"Node_Number", "INTEGER"},
    A{"Type", "INTEGER", GffMap::FluidNodeType},
    A{"Label", "STRING"},
    A{"Temperature", "FLOAT"},
    A{"Heat_Transfer_Area", "FLOAT"},
    A{"Equivalent_Diameter", "FLOAT"},
    A{"Length", "FLOAT"},
    A{"Static_Pressure", "FLOAT"},
    A{"Specific_Enthalpy", "FLOAT"},
    A{"Wall_Surface_Roughness", "FLOAT"},
    A{"Internal_Heat_Source", "FLOAT"},
    A{"Mass_Source", "FLOAT"},
    A{"Specific_Enthalpy_Of_Mass_Source", "FLOAT"},
    A{"Temperature_Of_Mass_Source", "FLOAT"},
    A{"X_Coordinate", "FLOAT"},
    A{"Y_Coordinate", "FLOAT"},
    A{"Z_Coordinate", "FLOAT"},
    A{"Vapour_Quality", "FLOAT"},
    A{"Cross-sectional_Flow_Area", "FLOAT"},
    A{"Nodal_Volume", "FLOAT"},
    A{"Relative_Humidity", "FLOAT"},
    A{"Mass_Source_Specific_Humidity", "FLOAT"},
    A{"Node_Compliance", "FLOAT"},
    A{"Partial_Derivative_@V/@t", "FLOAT"},
    A{"Fluid_Type", "STRING"},
    A{"Flow_Regime", "STRING"},
    A{"Fluid_State_Descriptor", "STRING"},
};

constexpr auto kFluidConductor = conductor_attributes(GffMap::FluidConductorType);

// The user-constant record types: the name attribute and the value's type.
constexpr std::array<GffAttribute, 4> constant_attributes(std::string_view name, std::string_view value_type) {
  // Matches the four fields that constant_lines fills: time, model index, quoted name, value.
  return {A{"Time", "FLOAT"}, A{"Model_Name", "INTEGER", GffMap::Model}, A{name, "STRING"}, A{"Value", value_type}};
}
constexpr auto kIntegerConstant = constant_attributes("Integer_User_Constant_Name", "INTEGER");
constexpr auto kRealConstant = constant_attributes("Real_User_Constant_Name", "FLOAT");
constexpr auto kCharacterConstant = constant_attributes("Character_User_Constant_Name", "STRING");

// Indexed by record type value less 1, so the rows must stay in the order of the GffRecordType
// values.
const GffRecordLayout kLayouts[] = {
    {"Thermal_Node", kGffNodesBlock, "", kThermalNode, true},
    {"Thermal_Conductor", kGffConductorsBlock, "We only output 1 of the pairs of 2-way conductors", kThermalConductor,
     false},
    {"Fluid_Node", kGffNodesBlock, "", kFluidNode, true},
    {"Fluid_Conductor", kGffConductorsBlock, "For GL/GR/GF, From_Node is the Fluid node", kFluidConductor, false},
    {"Integer_User_Constant", kGffConstantsBlock, "", kIntegerConstant, false},
    {"Real_User_Constant", kGffConstantsBlock, "", kRealConstant, false},
    {"Character_User_Constant", kGffConstantsBlock, "", kCharacterConstant, false},
};

// In these lists a code is the 1-based position of its text, so entries may be appended but not
// reordered.
constexpr std::string_view kThermalNodeTypes[] = {"D", "B", "X", "C"};
// GTCNDB writes its section number 1 to 3 as the code, and GVFB writes 4 for GV.
constexpr std::string_view kThermalConductorTypes[] = {"GL", "GR", "GF", "GV"};
constexpr std::string_view kFluidNodeTypes[] = {"F", "J", "R", "H", "U", "I", "O", "Q", "S", "V", "K"};
// GFCNDB writes section 1 as code 4 (GP) and sections 2 to 4 as 1 to 3; GMFB writes 5 for M.
constexpr std::string_view kFluidConductorTypes[] = {"GL", "GR", "GF", "GP", "M"};
constexpr std::string_view kStatuses[] = {"A", "I"};

// Whether the model holds items of the record type's kind.
bool count_holds(GffRecordType type) {
  switch (type) {
    case GffRecordType::ThermalNode:
    case GffRecordType::ThermalConductor:
      // Thermal types count as present whatever the model's size, so only the block flags can
      // leave them out.
      return true;
    case GffRecordType::FluidNode:
    case GffRecordType::FluidConductor:
      return FLAGS.NumFluidNodes > 0;
    case GffRecordType::IntegerUserConstant:
      return FLAGS.NumIntegerUserConstants > 0;
    case GffRecordType::RealUserConstant:
      return FLAGS.NumRealUserConstants > 0;
    case GffRecordType::CharacterUserConstant:
      return FLAGS.NumCharUserConstants > 0;
  }
  return false;
}

}  // namespace

// No range check: type must be one of the values 1 to 7.
const GffRecordLayout& gff_record_layout(GffRecordType type) { return kLayouts[static_cast<int>(type) - 1]; }

std::span<const std::string_view> gff_map_texts(GffMap map) {
  switch (map) {
    case GffMap::ThermalNodeType:
      return kThermalNodeTypes;
    case GffMap::ThermalConductorType:
      return kThermalConductorTypes;
    case GffMap::FluidNodeType:
      return kFluidNodeTypes;
    case GffMap::FluidConductorType:
      return kFluidConductorTypes;
    case GffMap::Status:
      return kStatuses;
    case GffMap::None:
    case GffMap::Model:
      // Neither has a fixed list here, so both end in the empty span below.
      break;
  }
  return {};
}

bool gff_block_selected(const GffBlockFlags& flags, std::int32_t block) {
  // The first flag selects all blocks; otherwise the block's own flag decides, and only the value
  // 1 counts. Block 3 looks at flags[2], so block must be at least 1.
  return flags[0] == 1 || flags[static_cast<std::size_t>(block) - 1] == 1;
}

std::vector<GffRecordType> gff_present_record_types(const GffBlockFlags& flags) {
  std::vector<GffRecordType> present;
  // Types come out in ascending order. With flags[0] at 1, no fluid nodes and only integer
  // constants, the result is types 1, 2 and 5. A new record type needs a higher bound here as well
  // as a row in kLayouts.
  for (std::int32_t t = 1; t <= 7; ++t) {
    const auto type = static_cast<GffRecordType>(t);
    if (gff_block_selected(flags, gff_record_layout(type).block) && count_holds(type)) present.push_back(type);
  }
  return present;
}

std::string gff_real_format_text(std::string_view format) {
  // An asterisk asks for the default, twelve columns with six significant digits, which fits a
  // field of kGffFieldLength.
  if (text_equal(format, "*")) return "(G12.6)";
  return concat("(", padded(format, 8), ")");
}


std::int32_t gff_model_count(std::string_view routine) {
  const std::int32_t S = FLAGS.NumSubmodels;
  // One column more than the submodels is required because a model's upper bound is read from the
  // column after it.
  if (S < 1 || gar_modeldirectory.extent1() < 18 || gar_modeldirectory.extent2() < static_cast<std::int64_t>(S) + 1) {
    ERROR(routine);
  }
  // The count sits in entry 2 of the main model's column. Zero is accepted and leaves the callers'
  // model loops empty.
  const std::int32_t n = gar_modeldirectory(2, 1);
  if (n < 0 || n > S) ERROR(routine);
  return n;
}

GffRange gff_model_items(std::int32_t entry, std::int32_t m, std::int64_t total, std::string_view routine) {
  const std::int64_t before = gar_modeldirectory(entry, m);
  const std::int64_t upto = gar_modeldirectory(entry, static_cast<std::int64_t>(m) + 1);
  if (before < 0 || upto > total) ERROR(routine);
  // The directory stores how many items precede each model. Entries 5 and 9 give items 6 to 9,
  // while 5 and 5 give 6 to 5, an empty range that the callers' loops skip.
  return {before + 1, upto};
}

}  // namespace tna
