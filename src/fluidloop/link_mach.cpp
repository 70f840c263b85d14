// Mach numbers of the link flows and the WARNING of flows past the speed of
// sound.
#include "fluidloop/link_mach.h"

#include <cmath>
#include <string>

#include "fluidloop/fluid_entry_checks.h"
#include "fluidprops/density_derivatives.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "platform/edit.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"

namespace tna {
namespace {

// The Mach number of a flow M through fluid node n's section, at the node's
// state: |M| / (rho FLA c), c from its density slopes. Humid air (AIRW),
// whose density slopes the fluid-loop solutions do not form, takes dry
// air's at its pressure and temperature: its vapour, a few hundredths of
// its mass at most, moves the speed by about as much. 0 where the state
// gives no speed of sound.
double mach_at(std::int32_t n, double M, std::int32_t FT, std::int32_t airw) {
  const double P = gar_fluidnodepressures(n), T = gar_fluidnodetemps(n);
  const std::int32_t node = FLAGS.NumThermalNodes + n;
  double X = gar_fluidnodevapourqualities(n);
  if (FT == airw) {
    FT = FTYPEI("AIR");
    X = 1.0;
  }
  double drdh = 0.0, drdP = 0.0, rho = 0.0;
  XDRHO(XENTH(P, T, X, FT, node), FT, node, GLOR.PABS, P, X, GLOR.TABS, T, drdh, drdP, rho);
  const double compressibility = drdP + drdh / rho;
  const double mach = std::fabs(M) * std::sqrt(compressibility) / (rho * gar_fluidnodeflowareas(n));
  return compressibility > 0.0 && std::isfinite(mach) ? mach : 0.0;
}

// Whether a flow M through fluid node n's section may be near the speed of
// sound, by a first look at the density of the solution's last hydraulic
// pass (`density`, when it holds the node): a single-phase fluid's speed of
// sound is not far below sqrt(P / rho) (a perfect gas's is sqrt(gamma) times
// it, a liquid's many times), and a flow below a tenth of that is not
// looked at again. A two-phase node's (whose speed may be a few metres a
// second) always is, and so is one the look cannot judge.
bool may_pass_sound(std::int32_t n, double M, Slice1<double> density, std::int32_t airw) {
  const double X = gar_fluidnodevapourqualities(n);
  if (X > 0.0 && X < 1.0 && FTYPEI(gar_fluidnodefluidtypes(n).view()) != airw) return true;
  if (density.size() < n) return true;
  const double rho = density(n), P = gar_fluidnodepressures(n) + GLOR.PABS;
  constexpr double kFirstLook = 0.1;
  const double v = std::fabs(M) / (rho * gar_fluidnodeflowareas(n));
  return !(rho > 0.0 && P > 0.0 && v < kFirstLook * std::sqrt(P / rho));
}

std::string node_of_model(std::int32_t n) {
  return "fluid node " + std::to_string(gar_fluidnodenums(n)) + " of model " +
         std::string(gar_modelnames(gar_fluidnodemodelnums(n)).trimmed());
}

}  // namespace

void note_supersonic_links(SupersonicLinks& s) {
  const std::int32_t NM = FLAGS.NumMassFlowLinks;
  const std::int32_t airw = NM > 0 ? FTYPEI("AIRW") : 0;
  for (std::int32_t j = 1; j <= NM; ++j) {
    const double M = gar_massflowlinkflowrates(j);
    if (!(gar_massflowlinkstatuses(j) == "A") || gar_massflowlinktypes(j) != 1 || M == 0.0) continue;
    for (const std::int64_t e : {2 * static_cast<std::int64_t>(j) - 1, 2 * static_cast<std::int64_t>(j)}) {
      const std::int32_t n = gar_massflowlinkcondnodepairs(e);
      if (!may_pass_sound(n, M, s.density, airw)) continue;
      const double mach = mach_at(n, M, FTYPEI(gar_fluidnodefluidtypes(n).view()), airw);
      if (!(mach > 1.0)) continue;
      if (s.first == 0) {
        s.first = j;
        s.first_node = n;
        s.first_time = GLOR.TIMEN;
        s.first_mach = mach;
      }
      if (mach > s.largest) {
        s.largest = mach;
        s.largest_link = j;
        s.largest_time = GLOR.TIMEN;
      }
    }
  }
}

void report_supersonic_links(std::string_view driver, std::string_view routine, const SupersonicLinks& s) {
  if (s.first == 0) return;
  const std::int32_t a = gar_massflowlinkcondnodepairs(2 * static_cast<std::int64_t>(s.first) - 1);
  const std::int32_t b = gar_massflowlinkcondnodepairs(2 * static_cast<std::int64_t>(s.first));
  SETERX(std::string(driver) + ": Link flow faster than sound@Mass-flow link " + std::to_string(s.first) + ", from " +
             node_of_model(a) + " to " + node_of_model(b) +
             ", was the first whose flow passed its fluid's speed of sound: Mach " +
             fluid_message_number(s.first_mach) + " at " + node_of_model(s.first_node) + " at TIME = " +
             fluid_message_number(s.first_time) + ". The largest Mach number of any link was " +
             fluid_message_number(s.largest) + ", link " + std::to_string(s.largest_link) + "'s at TIME = " +
             fluid_message_number(s.largest_time) + ". The momentum equations of " + std::string(driver) +
             " have no choke: flows past the speed of sound are kept as they give them, where the flow would "
             "choke<NL>FGENFI chokes the flows of jets and narrow ends at the speed of sound",
         2, 11, routine);
}

}  // namespace tna
