// The fluid node checks of the fluid solutions: the geometry at the entry of
// each solution, the single phase at the entry and during the run of the
// transients. They read the model's arrays, change nothing and end the run
// through a FATAL message when a node fails.
#include "fluidloop/fluid_entry_checks.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "fluidloop/humid_air.h"
#include "fluidprops/density_derivatives.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "platform/edit.h"
#include "platform/text.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"

namespace tna {
namespace {

// Reference numbers of the three messages, apart from the solutions' own.
constexpr std::int32_t kGeometryNumber = 20;
constexpr std::int32_t kTwoPhaseNumber = 21;
constexpr std::int32_t kSaturationNumber = 22;

constexpr std::string_view kTwoPhaseSolution = "two-phase flow is solved by FGENFI";

constexpr std::int32_t kHumidAirNumber = 23;

// Infinity and not-a-number fail as well as zero and negative values.
bool positive(double x) { return std::isfinite(x) && x > 0.0; }

// Pairs an array with its message name, so that one check can serve every geometry quantity and
// still report which one failed.
struct Quantity {
  const char* name;  // as the message gives it
  Slice1<double> values;
};

// Callers rely on this not returning: they go on as if the value had passed. Severity 4 in SETERX
// is what ends the run.
[[noreturn]] void geometry_stops(std::string_view solution, const Quantity& q, std::int32_t n,
                                 const std::string& use, std::string_view needed = "A finite positive number") {
  SETERX(std::string(solution) + ": Fluid node geometry not valid: " + q.name + " = " +
             fluid_message_number(q.values(n)) + "@" + std::string(needed) + " is needed: " + use +
             fluid_node_reference(n),
         4, kGeometryNumber, solution);
  ERROR(solution);  // not reached: severity 4 ends the run
}

void require_positive(std::string_view solution, const Quantity& q, std::int32_t n, const std::string& use) {
  if (!positive(q.values(n))) geometry_stops(solution, q, n, use);
}

// Zero passes here, unlike in require_positive; negative, infinite and not-a-number values stop
// the run.
void require_not_negative(std::string_view solution, const Quantity& q, std::int32_t n, const std::string& use) {
  const double x = q.values(n);
  if (!(std::isfinite(x) && x >= 0.0)) geometry_stops(solution, q, n, use, "A finite number of 0 or more");
}

// A fluid with a liquid and a vapour phase: every fluid but AIR and AIRW.
bool has_two_phases(std::int32_t type) { return type >= 1 && type <= 10 && type != 3 && type != 4; }

std::int32_t fluid_type(std::int32_t n) { return FTYPEI(gar_fluidnodefluidtypes(n).view()); }

}  // namespace

std::string fluid_message_number(double value) {
  std::string s = edit_1PE(value, 13, 5);
  // The number is edited into a field of 13 characters; its leading blanks go, so that it can
  // stand directly after other text in a message.
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

std::string solution_prefix() {
  const std::string module(trim_right(GLOC.MODULE.view()));
  // Without a module name the prefix is empty, so that no message opens with a lone colon.
  return module.empty() ? module : module + ": ";
}

// n counts the fluid nodes of all models together; the message gives the model's name and the
// node's own number instead. The text brings its own leading separator, so callers append it as it
// is.
std::string fluid_node_reference(std::int32_t n) {
  return " : Model=" + std::string(trim_right(gar_modelnames(gar_fluidnodemodelnums(n)).view())) +
         ", Node=" + std::to_string(gar_fluidnodenums(n));
}

// The links are checked before the nodes, and the first value that fails ends the run, so one call
// reports one fault at most.
void check_fluid_geometry(std::string_view solution, FluidEquations equations) {
  const std::int32_t NF = FLAGS.NumFluidNodes, NL = FLAGS.NumMassFlowLinks;
  if (NF <= 0) return;
  const bool transient = equations == FluidEquations::kTransient;
  const Quantity area{"flow area FLA", gar_fluidnodeflowareas.all()};
  const Quantity diameter{"hydraulic diameter FD", gar_fluidnodehydraulicdiameters.all()};
  const Quantity length{"length FL", gar_fluidnodelengths.all()};
  const Quantity volume{"volume VOL", gar_fluidnodevolumes.all()};

  for (std::int32_t j = 1; j <= NL; ++j) {
    if (!(gar_massflowlinkstatuses(j) == "A")) continue;
    // Outside the transients only active links of type 1 are checked; a transient checks each
    // active link whatever its type.
    if (!transient && gar_massflowlinktypes(j) != 1) continue;
    const std::string use = "the momentum equation of mass-flow link " + std::to_string(j) + " divides by it";
    // The ends of link j stand at 2j - 1 and 2j, so link 3 has entries 5 and 6. The index is
    // formed in 64 bits so that doubling cannot overflow.
    for (std::int64_t end = 2 * static_cast<std::int64_t>(j) - 1; end <= 2 * static_cast<std::int64_t>(j); ++end) {
      const std::int32_t n = gar_massflowlinkcondnodepairs(end);
      require_positive(solution, area, n, use);
      require_positive(solution, diameter, n, use);
      // Friction and inertia take each end's length, the link point the
      // ratio of the two: an end may have none (a reservoir, a junction of
      // zero length), not a negative one.
      require_not_negative(solution, length, n, use);
    }
    if (transient) {
      const std::int32_t n1 = gar_massflowlinkcondnodepairs(2 * static_cast<std::int64_t>(j) - 1);
      const std::int32_t n2 = gar_massflowlinkcondnodepairs(2 * static_cast<std::int64_t>(j));
      // Each end may have zero length on its own, but not both: 0 and 0.5 pass, 0 and 0 stop. The
      // message names the node at end 2.
      if (!positive(length.values(n1) + length.values(n2))) {
        geometry_stops(solution, length, n2, "the momentum equation of mass-flow link " + std::to_string(j) +
                                                 " divides by the sum of its end lengths",
                       "A positive sum of the two end lengths");
      }
    }
  }
  for (std::int32_t n = 1; n <= NF; ++n) {
    const Text<1>& status = gar_fluidnodestatuses(n);
    // These statuses store heat in a transient, so a zero length the link check lets through is
    // refused here. Nodes of other statuses may keep it.
    if (transient && (status == "F" || status == "J" || status == "Q" || status == "S")) {
      const std::string use = "the node's heat capacity is its length x flow area x density";
      require_positive(solution, length, n, use);
      require_positive(solution, area, n, use);
    }
    // Nodes of status H and R are exempt from the volume-control checks below, whatever their
    // flag.
    if (status == "H" || status == "R") continue;
    const Text<1>& flag = gar_fluidnodevolumecontrolflags(n);
    if (flag == "A") {
      // A node of no length keeps its flow area whatever its volume.
      require_not_negative(solution, length, n, "the flow area of volume control A is the volume over the length");
      // The volume is needed only where it is divided by a length that is not negligible.
      if (!SMINDL(length.values(n))) {
        require_positive(solution, volume, n, "the flow area and diameter of volume control A follow the volume");
      }
    } else if (flag == "L") {
      require_positive(solution, area, n, "the length of volume control L is the volume over the flow area");
    }
  }
}

void refuse_two_phase_nodes(std::string_view solution) {
  for (std::int32_t n = 1; n <= FLAGS.NumFluidNodes; ++n) {
    const double x = gar_fluidnodevapourqualities(n);
    // Qualities of exactly 0 or 1 count as single phase and pass; 0.3 is refused. A quality that
    // is not a number fails both comparisons and is refused too.
    if (!has_two_phases(fluid_type(n)) || x <= 0.0 || x >= 1.0) continue;
    SETERX(std::string(solution) + ": Fluid node in a two-phase state: " + std::string(kTwoPhaseSolution) +
               "@Vapour quality VQ = " + fluid_message_number(x) +
               " at T = " + fluid_message_number(gar_fluidnodetemps(n)) +
               " and P = " + fluid_message_number(gar_fluidnodepressures(n)) + fluid_node_reference(n),
           4, kTwoPhaseNumber, solution);
  }
}

void refuse_humid_air_nodes(std::string_view solution) {
  // The type number is looked up once, so that the loop compares integers and not names.
  const std::int32_t airw = FTYPEI("AIRW");
  for (std::int32_t n = 1; n <= FLAGS.NumFluidNodes; ++n) {
    if (fluid_type(n) != airw) continue;
    SETERX(std::string(solution) + ": Humid air is not solved by " + std::string(solution) +
               "@Fluid node of fluid AIRW: humid air is solved by FLTMTS, FLTNTF and FLTNTS" + fluid_node_reference(n),
           4, kHumidAirNumber, solution);
  }
}

void check_humid_air_source(std::int32_t n, std::string_view routine) {
  if (!is_humid_air(gar_fluidnodefluidtypes(n))) return;
  const double FM = gar_fluidnodemassflowsources(n), FW = gar_fluidnodemasssourcespechumidities(n);
  // FW matters only when the source brings something in: with FM undefined, zero or negative it is
  // not looked at, and may itself be undefined.
  if (SDUNDF(FM) || !(FM > 0.0)) return;
  // An FW of 0 is valid and means that the source brings in dry air.
  if (!SDUNDF(FW) && std::isfinite(FW) && FW >= 0.0) return;
  // Short enough for one line of the box, so that "FW" and what follows it
  // are never split.
  SETERX(solution_prefix() + "Humid-air source: FW " +
             (SDUNDF(FW) ? std::string("not defined") : "= " + fluid_message_number(FW)) +
             "@The humidity ratio FW (kg of water vapour per kg of dry air) of what the mass source FM = " +
             fluid_message_number(FM) + " brings in must be a finite number of 0 or more" + fluid_node_reference(n),
         4, 9, routine);
}

void check_humid_air_sources(std::string_view routine) {
  for (std::int32_t n = 1; n <= FLAGS.NumFluidNodes; ++n) check_humid_air_source(n, routine);
}

// X holds fresh qualities, one per fluid node, and is compared with the stored ones. FLTSIT must
// call this between SNFE and SCPRHO, because the same array holds specific heats afterwards.
void stop_at_saturation(Slice1<double> X) {
  const std::int32_t NT = FLAGS.NumThermalNodes;
  for (std::int32_t n = 1; n <= FLAGS.NumFluidNodes; ++n) {
    const std::int32_t type = fluid_type(n);
    if (!has_two_phases(type)) continue;
    const bool liquid = gar_fluidnodevapourqualities(n) <= 0.0;
    // Only the side of zero counts. A node stored as liquid with quality 0 stops at X = 0.02; one
    // stored as vapour with quality 1 goes on at X = 0.98 and stops once X is 0 or less.
    if ((X(n) <= 0.0) == liquid) continue;
    const double P = gar_fluidnodepressures(n), T = gar_fluidnodetemps(n);
    const std::string solution(trim_right(GLOC.MODULE.view()));
    SETERX(solution + ": Fluid node reached saturation: " + std::string(kTwoPhaseSolution) + "@" +
               (liquid ? "Liquid at T = " : "Vapour at T = ") + fluid_message_number(T) +
               (liquid ? " above its saturation temperature " : " at or below its saturation temperature ") +
               fluid_message_number(XTEMPS(P, type, NT + n)) + " at P = " + fluid_message_number(P) +
               fluid_node_reference(n),
           4, kSaturationNumber, solution);
  }
}

// The same test as stop_at_saturation for a single node, but the answer is returned, so the caller
// decides what follows. Fluids without two phases always give false.
bool past_saturation(std::int32_t n) {
  const std::int32_t type = fluid_type(n);
  if (!has_two_phases(type)) return false;
  const bool liquid = gar_fluidnodevapourqualities(n) <= 0.0;
  const double X = XGXPT(gar_fluidnodepressures(n), gar_fluidnodetemps(n), type, FLAGS.NumThermalNodes + n);
  return (X <= 0.0) != liquid;
}

// For callers without a quality array: the qualities are worked out from the stored pressures and
// temperatures, then judged by the overload above.
void stop_at_saturation() {
  const std::int32_t NT = FLAGS.NumThermalNodes, NF = FLAGS.NumFluidNodes;
  if (NF <= 0) return;
  Array1<double> X;
  X.allocate(NF);
  for (std::int32_t n = 1; n <= NF; ++n) {
    const std::int32_t type = fluid_type(n);
    // Fluids without two phases keep their stored quality, which spares them the property call;
    // the overload passes over them anyway, so the value only fills the slot.
    X(n) = has_two_phases(type)
               ? XGXPT(gar_fluidnodepressures(n), gar_fluidnodetemps(n), type, NT + n)
               : gar_fluidnodevapourqualities(n);
  }
  stop_at_saturation(X.all());
}

}  // namespace tna
