// The layout of a TMD result file, shared by its writer, its appender and its
// reader: group, attribute and dataset names, element types (native int and
// double, blank-padded strings, the model-row compound), the column lists of
// node data with their entity codes, and the chunk and storage settings.
// Shapes are row-major, the slowest dimension (time) first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/array1.h"
#include "platform/hdf5_handles.h"

namespace tna {

// Groups: the root holds AnalysisSet1, which holds DataGroup1.
inline constexpr const char* kTmdAnalysisSet = "AnalysisSet1";
inline constexpr const char* kTmdDataGroup = "DataGroup1";

// Attributes. Text attributes are string(n) on a simple [1] dataspace, the
// two doubles on scalar dataspaces.
inline constexpr const char* kTmdDescription = "Description";    // root string(24), AnalysisSet1 string(24),
                                                                   // DataGroup1 string(100)
inline constexpr const char* kTmdFileVersionName = "FileVersion";  // root, string(5)
inline constexpr const char* kTmdStefanBoltzmann = "StefanBoltzmann";  // AnalysisSet1, double
inline constexpr const char* kTmdTAbs = "TAbs";                        // AnalysisSet1, double
inline constexpr const char* kTmdDate = "Date";                        // AnalysisSet1, string(17)
inline constexpr const char* kTmdVarnokVersionName = "VARNOK_version";  // DataGroup1, string(20)
inline constexpr const char* kTmdTime = "Time";                        // DataGroup1, string(8)

inline constexpr std::string_view kTmdFileVersion = "01.00";
inline constexpr std::string_view kTmdVarnokVersion = "2018 sp1            ";

// Lengths of the string types.
inline constexpr std::size_t kTmdModelNameLength = 24;   // Description of root and AnalysisSet1
inline constexpr std::size_t kTmdRunDescriptionLength = 100;
inline constexpr std::size_t kTmdDateLength = 17;
inline constexpr std::size_t kTmdTimeLength = 8;
inline constexpr std::size_t kTmdColumnNameLength = 32;  // elements of the *Attributes lists
inline constexpr std::size_t kTmdStringValueLength = 24;  // elements of the *StringData datasets
inline constexpr std::size_t kTmdModelPathLength = 2474;

// Datasets of AnalysisSet1, written once at creation.
inline constexpr const char* kTmdModels = "models";
// Datasets of DataGroup1, one element or plane per time record.
inline constexpr const char* kTmdTimes = "times";

// The model row of `models`: modelName string(24) at 0, parentId int at 24,
// modelPath string(2474) after the int; 2502 bytes.
inline constexpr const char* kTmdModelNameMember = "modelName";
inline constexpr const char* kTmdParentIdMember = "parentId";
inline constexpr const char* kTmdModelPathMember = "modelPath";
inline constexpr std::size_t kTmdParentIdOffset = kTmdModelNameLength;
inline constexpr std::size_t kTmdModelPathOffset = kTmdParentIdOffset + sizeof(int);
inline constexpr std::size_t kTmdModelRowSize = kTmdModelPathOffset + kTmdModelPathLength;
static_assert(kTmdModelRowSize == 2502);

// One column of a node data dataset: its name in the *Attributes list and
// the entity code that selects it (0: always present).
struct TmdColumn {
  std::string_view name;
  std::int32_t code;
};

inline constexpr TmdColumn kTmdThermalRealColumns[] = {
    {"Temperature", 2},
    {"Capacitance", 3},
    {"Total_Albedo_Heat_Source", 4},
    {"Total_Earth_Heat_Source", 5},
    {"Total_Internal_Heat_Source", 6},
    {"Total_Rest_Heat_Source", 7},
    {"Total_Solar_Heat_Source", 8},
    {"Area", 9},
    {"Solar_Absorptivity", 10},
    {"Infra-Red_Emissivity", 11},
    {"Incident_Albedo_Heat_Source", 12},
    {"Incident_Earth_Heat_Source", 13},
    {"Incident_Solar_Heat_Source", 14},
    {"X_Coordinate", 25},
    {"Y_Coordinate", 26},
    {"Z_Coordinate", 27},
};

inline constexpr TmdColumn kTmdFluidRealColumns[] = {
    {"Temperature", 2},
    {"Heat_Transfer_Area", 9},
    {"Equivalent_Diameter", 15},
    {"Length", 16},
    {"Static_Pressure", 17},
    {"Specific_Enthalpy", 18},
    {"Wall_Surface_Roughness", 19},
    {"Internal_Heat_Source", 20},
    {"Mass_Source", 21},
    {"Specific_Enthalpy_Of_Mass_Source", 22},
    {"Temperature_Of_Mass_Source", 23},
    {"X_Coordinate", 25},
    {"Y_Coordinate", 26},
    {"Z_Coordinate", 27},
    {"Vapour_Quality", 28},
    {"Cross-sectional_Flow_Area", 30},
    {"Nodal_Volume", 31},
    {"Relative_Humidity", 32},
    {"Mass_Source_Specific_Humidity", 33},
    {"Node_Compliance", 34},
    {"Partial_Derivative_@V/@t", 35},
};

inline constexpr TmdColumn kTmdThermalStringColumns[] = {{"Type", 0}, {"Label", 1}};
inline constexpr TmdColumn kTmdFluidStringColumns[] = {
    {"Type", 0}, {"Label", 1}, {"Fluid_Type", 24}, {"Flow_Regime", 29}, {"Fluid_State_Descriptor", 36}};

// The objects of one kind of node: the node list [N][2] (user number, model
// row), the three column lists and their record datasets, and the fixed
// columns of the real and string lists (user entities of the list's kind
// follow them; the integer list holds user integer entities only).
struct TmdNodeLayout {
  const char* nodes;
  const char* real_columns;
  const char* string_columns;
  const char* integer_columns;
  const char* real_data;
  const char* string_data;
  const char* integer_data;
  std::span<const TmdColumn> fixed_real;
  std::span<const TmdColumn> fixed_string;
};

inline constexpr TmdNodeLayout kTmdThermalNodes{
    "thermalNodes",         "thermalNodesRealAttributes", "thermalNodesStringAttributes",
    "thermalNodesIntegerAttributes", "thermalNodesRealData", "thermalNodesStringData",
    "thermalNodesIntegerData", kTmdThermalRealColumns, kTmdThermalStringColumns};
inline constexpr TmdNodeLayout kTmdFluidNodes{
    "fluidNodes",         "fluidNodesRealAttributes", "fluidNodesStringAttributes",
    "fluidNodesIntegerAttributes", "fluidNodesRealData", "fluidNodesStringData",
    "fluidNodesIntegerData", kTmdFluidRealColumns, kTmdFluidStringColumns};

// The columns of one list of a kind of node, in column order, as entity
// codes: the list's fixed columns whose flag is set ("Type", code 0, always),
// then its user entities p = 1.. whose flag is set, as codes 100 x kind + p
// (kind 1 real, 2 integer, 3 character). flags holds the 41 entity flags,
// then NREAL real, NINT integer and NCHAR character user entity flags. The
// column lists at creation and the planes of every record follow this one
// order.
enum class TmdList { kReal, kString, kInteger };
std::vector<std::int32_t> tmd_column_codes(const TmdNodeLayout& layout, TmdList list,
                                           const Array1<std::int32_t>& flags, std::int32_t NREAL, std::int32_t NINT,
                                           std::int32_t NCHAR);

// Conductor lists ([R][4] ints: id of the listing end, id of the other end,
// sequence number, model row) and their record datasets ([T][R][2] doubles:
// value, status value), by the kinds of the request's type flags (1 GL, 2
// GR, 3 GF, 4 GV, 5 M, 6 GP; M and GP share the mass-flow link list).
inline constexpr std::int32_t kTmdConductorRowWords = 4;
inline constexpr std::int32_t kTmdConductorDataWords = 2;
inline constexpr const char* kTmdConductorLists[] = {"conductorsGL", "conductorsGR", "conductorsGF",
                                                     "conductorsGV", "conductorsM_GP"};
inline constexpr const char* kTmdConductorData[] = {"conductorDataGL", "conductorDataGR", "conductorDataGF",
                                                    "conductorDataGV", "conductorDataM",  "conductorDataGP"};

// Storage of every dataset: chunked, deflate level 1, fill time on
// allocation. Record datasets are chunked ten records deep and at most 1000
// rows along the node or conductor axis.
inline constexpr unsigned kTmdDeflateLevel = 1;
inline constexpr hsize_t kTmdRecordChunk = 10;
inline constexpr hsize_t kTmdRowChunk = 1000;
inline hsize_t tmd_row_chunk(hsize_t rows) { return rows < kTmdRowChunk ? rows : kTmdRowChunk; }

// File access: the raw-data chunk cache and its preemption weight.
inline constexpr std::size_t kTmdChunkCacheBytes = 134217728;
inline constexpr double kTmdChunkCachePreemption = 1.0;

// The hash slots of a record dataset's chunk cache: the smallest prime at
// least ten times the chunks one record touches, so that they seldom share a
// slot. The file does not keep it: it is set when the dataset is opened.
std::size_t tmd_chunk_slots(hsize_t chunks_per_record);

// A new string(n) type: ASCII, blank padded (used for memory and file alike).
H5Type hsrmakestringdatatype(std::size_t n);
// Members of a compound type: an int, or a string(n), at the offset given.
void hsrinsertintegerfield(hid_t compound, const char* name, std::size_t offset, std::int32_t& status);
void hsrinsertstringfield(hid_t compound, const char* name, std::size_t offset, std::size_t n,
                          std::int32_t& status);
// The model-row compound type; status as the member insertions.
H5Type tmd_model_row_type(std::int32_t& status);

}  // namespace tna
