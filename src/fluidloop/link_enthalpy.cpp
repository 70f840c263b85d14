// Link enthalpies at start, the phase balance of a node and the enthalpies of
// its phase-separating outflows.
#include "fluidloop/link_enthalpy.h"

#include <cmath>

#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "store/messages.h"
#include "store/real_tests.h"
#include "thermal/connection_walkers.h"

namespace tna {
namespace {

// Gives each link the enthalpy and quality of what leaves its upstream node, working node by node
// through the connection list. MHXINI sets starting values for all nodes. During a step, PHSCHT
// compares the liquid and vapour at one node with what its flagged outflows ask for, and MHXSET
// turns that PhaseBalance into LINKH and LINKX for the same node. PHSCHT reads LINKH on inflowing
// links, so those values must already be set.
std::int32_t end_node(const LinkEnthalpyArrays& l, std::int32_t e, std::int32_t L) {
  return l.ends(2 * static_cast<std::int64_t>(L) - 2 + e);
}
// The end that the sign of the flow makes upstream: 1 for M >= 0, else 2.
std::int32_t upstream_end(const LinkEnthalpyArrays& l, std::int32_t L) { return l.M(L) >= 0.0 ? 1 : 2; }
bool is_upstream(const LinkEnthalpyArrays& l, std::int32_t i, std::int32_t L) {
  return end_node(l, upstream_end(l, L), L) == i;
}
// Both tests are strict, so a link at zero flow is an inflow to neither node, although is_upstream
// still gives it to its end 1.
bool is_inflow(const LinkEnthalpyArrays& l, std::int32_t i, std::int32_t L) {
  return (l.M(L) > 0.0 && end_node(l, 2, L) == i) || (l.M(L) < 0.0 && end_node(l, 1, L) == i);
}
bool flagged(const LinkEnthalpyArrays& l, std::int32_t L) { return (*l.psflag)(upstream_end(l, L), L) != 0; }
double set_quality(const LinkEnthalpyArrays& l, std::int32_t L) { return (*l.psqual)(upstream_end(l, L), L); }

// Calls f(L) for each mass-flow link of node i, in list order.
template <class F>
void for_each_link(const LinkEnthalpyArrays& l, std::int32_t i, const char* routine, F f) {
  // SFUNPK keeps its place in `section` and `cursor`, so both start at 0 and must live across the
  // whole loop.
  std::int32_t section = 0, L = 0, partner = 0;
  std::int64_t cursor = 0;
  LoopGuard guard(routine);
  for (;;) {
    guard.tick();
    SFUNPK(0, i, l.thermal_statuses, l.fpcs, l.fheads, section, cursor, L, partner);
    if (section != 1) return;
    f(L);
  }
}

}  // namespace

void MHXINI(const LinkEnthalpyArrays& links, std::int32_t NF, std::int32_t NT, Slice1<double> FE,
            Slice1<double> VQ, Slice1<double> P, Slice1<Text<24>> FT) {
  for (std::int32_t i = 1; i <= NF; ++i) {
    for_each_link(links, i, "MHXINI", [&](std::int32_t L) {
      // Only the upstream node may write a link; without this test the node at its other end could
      // overwrite the values.
      if (!is_upstream(links, i, L)) return;
      if (links.type(L) == 1 && flagged(links, L)) {
        const double x = set_quality(links, L);
        const std::int32_t ft = FTYPEI(FT(i).view());
        const std::int32_t node = NT + i;
        const double Ts = XTEMPS(P(i), ft, node);
        const double hl = XENTHS(P(i), Ts, 0.0, ft, node);
        const double hv = XENTHS(P(i), Ts, 1.0, ft, node);
        links.LINKX(L) = x;
        links.LINKH(L) = (1.0 - x) * hl + x * hv;
      } else {
        links.LINKH(L) = FE(i);
        links.LINKX(L) = VQ(i);
      }
    });
  }
}

void PHSCHT(const LinkEnthalpyArrays& links, std::int32_t i, double DT, double FEI, double FHI, double FMI,
            const Text<1>& STATUSI, double HL, double HV, double MASSI, PhaseBalance& r) {
  r = PhaseBalance{};
  double SM = 0.0, SH = 0.0;
  if (FMI > 0.0) {
    SM = FMI;
    SH = FHI * FMI;
  }
  for_each_link(links, i, "PHSCHT", [&](std::int32_t L) {
    if (links.status(L) != "A") return;
    const double m = std::fabs(links.M(L));
    if (is_inflow(links, i, L)) {
      SM += m;
      if (links.type(L) == 1) SH += links.LINKH(L) * m;
      else if (links.type(L) == 2) SH += HV * m;
    } else if (links.type(L) == 1 && flagged(links, L)) {
      const double x = set_quality(links, L);
      // A flow of 0.2 at set quality 0.9 over a DT of 5 asks for 0.1 of liquid and 0.9 of vapour.
      r.LDEM += (1.0 - x) * m * DT;
      r.VDEM += x * m * DT;
      r.PSOUT = 1;
    }
  });
  if (STATUSI == "R" || STATUSI == "K") {
    // The supply at an R or K node is made too large to run short; only an enthalpy outside HL to
    // HV turns separation off.
    r.LAV = r.VAV = 1e20;
    r.LOK = r.VOK = 1;
    if (FEI < HL || FEI > HV) r.PSOUT = 0;
    return;
  }
  // Mass-weighted mix of contents and inflow: MASSI 3 at 100 with DT 1, SM 1 and SH 500 gives (300
  // + 500) / 4 = 200.
  const double G = SMINDL(SM) ? FEI : (FEI * MASSI + DT * SH) / (MASSI + DT * SM);
  double xm = (G - HL) / (HV - HL);
  // Written as a negation so that a NaN, as from 0 / 0 when HV equals HL and G, also becomes 0.
  if (!(xm > 0.0)) xm = 0.0;
  if (xm > 1.0) xm = 1.0;
  r.LAV = (1.0 - xm) * (MASSI + DT * SM);
  r.VAV = xm * (MASSI + DT * SM);
  if (HL <= G && G <= HV) {
    // The relative margin of 1e-6 keeps rounding from reporting a shortage when demand just equals
    // supply.
    r.LOK = r.LAV - r.LDEM >= -1e-6 * r.LAV ? 1 : 0;
    r.VOK = r.VAV - r.VDEM >= -1e-6 * r.VAV ? 1 : 0;
  } else {
    // Outside the saturation range there is one phase only, so MHXSET gives the flagged links FEI
    // and VQI too.
    r.PSOUT = 0;
    r.LOK = r.VOK = 1;
  }
}

void MHXSET(LinkEnthalpyArrays& links, std::int32_t i, double FEI, double VQI, double HL, double HV,
            const PhaseBalance& b) {
  for_each_link(links, i, "MHXSET", [&](std::int32_t L) {
    if (links.status(L) != "A" || !is_upstream(links, i, L)) return;
    if (b.PSOUT == 0 || !flagged(links, L)) {
      links.LINKH(L) = FEI;
      links.LINKX(L) = VQI;
      return;
    }
    const double x = set_quality(links, L);
    double q = x;
    // The short phase is cut to its supply and the other fills the rest of the flow. With x = 0.2,
    // LDEM = 8 and LAV = 4 the liquid share halves from 0.8 to 0.4, so q = 0.6. LOK is 0 only when
    // demand exceeds supply, which keeps LDEM above zero.
    if (b.LOK == 0) q = 1.0 - (1.0 - x) * b.LAV / b.LDEM;
    else if (b.VOK == 0) q = b.VAV * x / b.VDEM;
    links.LINKX(L) = q;
    links.LINKH(L) = HL + q * (HV - HL);
  });
}

}  // namespace tna
