// Heat flows into one thermal or fluid node for the cyclic solution's rates.
#include "thermal/cyclic_heat_flows.h"

#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "thermal/connection_walkers.h"
#include "thermal/cyclic_fluid_services.h"

namespace tna {
namespace {

double fourth(double x) { return (x * x) * (x * x); }

}  // namespace

// Three separate walks over the node's pairs, one per conductor kind, each adding only to its own
// output. The outputs are zeroed first, so a node without active conductors gives three zeros, and
// whatever the caller held in them is lost.
void SCNDHF(const ThermalNetwork& net, std::int32_t node, double STEFAN, Slice1<double> T, Slice1<double> TF,
            double TABS, double& gf_flow, double& gl_flow, double& gr_flow) {
  gf_flow = gl_flow = gr_flow = 0.0;
  const double Ti = T(node) + TABS;
  // The partner's absolute temperature; false for a thermal partner of
  // status X, which is left out.
  auto partner_temperature = [&](std::int32_t j, double& Tj) {
    // Partner numbers above N denote fluid nodes: with N = 10, partner 12 reads TF(2).
    if (j > net.N) {
      Tj = TF(j - net.N) + TABS;
      return true;
    }
    if (net.status(j) == "X") return false;
    Tj = T(j) + TABS;
    return true;
  };
  net.for_each_pair(node, kGR, [&](std::int32_t j, std::int32_t q) {
    double Tj = 0.0;
    // A warmer partner gives a positive term. Both temperatures must be absolute here, while in
    // the linear flows below TABS cancels in the difference.
    if (net.GR_act(q) == "A" && partner_temperature(j, Tj)) gr_flow += net.GR(q) * STEFAN * (fourth(Tj) - fourth(Ti));
  });
  net.for_each_pair(node, kGL, [&](std::int32_t j, std::int32_t q) {
    double Tj = 0.0;
    if (net.GL_act(q) == "A" && partner_temperature(j, Tj)) gl_flow += net.GL(q) * (Tj - Ti);
  });
  net.for_each_pair(node, kGF, [&](std::int32_t j, std::int32_t q) {
    double Tj = 0.0;
    // The sign of q is tested first because q is also the index into GF_act and GF.
    if (q > 0 && net.GF_act(q) == "A" && partner_temperature(j, Tj)) gf_flow += net.GF(q) * (Tj - Ti);
  });
}

FluidHeatFlows SFCDHF(std::int32_t k, std::int32_t fluid_type, double STEFAN, double TABS) {
  FluidHeatFlows flows;
  const std::int32_t N = FLAGS.NumThermalNodes;
  const double Tk = gar_fluidnodetemps(k) + TABS;

  const double source = gar_fluidnodemassflowsources(k);
  // Only fluid entering at its own temperature brings heat relative to the node; with a zero or
  // negative source the term stays 0 and XCP is not called.
  if (source > 0.0) {
    const double Tsource = gar_fluidnodemasssourcetemps(k);
    // The specific heat is taken midway between the two temperatures: a source at 350 and a node
    // at 300 give 325.
    const double Tm = (Tsource + gar_fluidnodetemps(k)) / 2.0;
    const double cp = cyclic_fluid_services().XCP(gar_fluidnodepressures(k), Tm, gar_fluidnodevapourqualities(k),
                                                   fluid_type, N + k);
    flows.mass_source = source * cp * (Tsource - gar_fluidnodetemps(k));
  }

  const Slice1<Text<1>> statuses = gar_thermalnodestatuses.all();
  const Slice1<std::int32_t> fpcs = gar_pcsfluid.all();
  const Slice1<std::int32_t> fheads = gar_pcsptrsfluid.all();
  std::int32_t section = 0, conductor = 0, partner = 0;
  std::int64_t cursor = 0;
  for (std::int64_t passes = 1;; ++passes) {
    if (passes > LoopGuard::kLimit) {
      SETERX("Too many links defined", 3, 1, "SFCDHF");
      return flows;
    }
    // The section and cursor carry the walk's position from call to call, so the loop must not
    // change them.
    SFUNPK(0, k, statuses, fpcs, fheads, section, cursor, conductor, partner);
    if (section > 4) return flows;
    switch (section) {
      case 1: {
        if (gar_massflowlinkstatuses(conductor) != "A") break;
        const double rate = gar_massflowlinkflowrates(conductor);
        // Link c keeps its ends at 2c - 1 and 2c, so link 3 uses entries 5 and 6. A positive rate
        // runs from first to second: the flow enters k as second end with a positive rate, or as
        // first end with a negative one. Zero or leaving flow adds nothing.
        const bool second = gar_massflowlinkcondnodepairs(2 * conductor) == k;
        const bool first = gar_massflowlinkcondnodepairs(2 * conductor - 1) == k;
        if ((second && rate > 0.0) || (first && rate < 0.0)) {
          // In this section the partner is a fluid node; in the next three it indexes the thermal
          // node temperatures.
          flows.link += gar_massflowlinkconds(conductor) * (gar_fluidnodetemps(partner) + TABS - Tk);
        }
        break;
      }
      case 2:
        if (gar_linearcondacts(conductor) == "A") {
          flows.gl += gar_linearconds(conductor) * (gar_thermalnodetemps(partner) + TABS - Tk);
        }
        break;
      case 3:
        if (gar_radiativecondacts(conductor) == "A") {
          flows.gr += gar_radiativeconds(conductor) * STEFAN * (fourth(gar_thermalnodetemps(partner) + TABS) - fourth(Tk));
        }
        break;
      case 4:
        if (conductor > 0 && gar_fluidiccondacts(conductor) == "A") {
          flows.gf += gar_fluidicconds(conductor) * (gar_thermalnodetemps(partner) + TABS - Tk);
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace tna
