// The 304 dispatchers as one table, fluid type number by property-state code:
// each entry names its rule and correlation; the condensable fluids share one
// layout. Values pass through absolute units, (T + TABS) - TABS, as written.
#include "fluids/dispatchers.h"

#include <array>

#include "fluidprops/conductivity.h"
#include "fluidprops/dry_air.h"
#include "fluidprops/enthalpy_integral.h"
#include "fluidprops/liquid_density.h"
#include "fluidprops/martin_hou.h"
#include "fluidprops/saturated_density.h"
#include "fluidprops/saturated_enthalpy.h"
#include "fluidprops/saturation_pressure.h"
#include "fluidprops/saturation_temperature.h"
#include "fluidprops/specific_heat_tables.h"
#include "fluidprops/surface_tension.h"
#include "fluidprops/vapour_density.h"
#include "fluidprops/viscosity.h"
#include "fluids/property_functions.h"
#include "store/control_constants.h"
#include "store/messages.h"

namespace tna {
namespace {

// Argument orders of the correlations.
using NodeTemp = double (*)(std::int32_t NODE, double T, double TABS);  // also (NODE, PABS, P)
using TempOnly = double (*)(double T, double TABS);
using PressTempNode = double (*)(double P, double T, std::int32_t NODE);
using NodePressTabs = double (*)(std::int32_t NODE, double PABS, double P, double TABS);
using NodeFive = double (*)(std::int32_t NODE, double PABS, double P, double TABS, double T);
using FourReal = double (*)(double, double, double, double);  // (P, PABS, T, TABS) or (PABS, P, TABS, T)
using ThreeReal = double (*)(double PABS, double TABS, double T);

// Each rule fixes how QP turns its arguments into a result: some call a function held in the
// entry, others combine neighbouring codes, go back through the property functions or evaluate a
// fixed formula. T' and P' are the values after the trip through absolute units. A new rule needs
// a case in QP's switch and, if it calls a correlation, a helper that fills the matching pointer.
enum class Rule : std::uint8_t {
  None,
  NodeT,         // f(NODE, T', TABS)
  T,             // f(T', TABS)
  PTNode,        // f(P', T', NODE)
  NodePabsP,     // f(NODE, PABS, P')
  NodePabsPTabsT,  // f(NODE, PABS, P', TABS, T')
  PPabsTTabs,    // f(P', PABS, T', TABS)
  PabsPTabsT,    // f(PABS, P', TABS, T')
  SatTemp,       // (f(NODE, PABS, P', TABS) + TABS) - TABS
  SatPress,      // (f(PABS, TABS, T') + PABS) - PABS
  Enthalpy,      // XGHPT1(P', T', X, FT, NODE)
  Temperature,   // (XGTPH1(P', H, X, FT, NODE) + TABS) - TABS
  Homogeneous,   // 1 / ((1 - X)/code-1 + X/code+1)
  Linear,        // (code+1 - code-1) X + code-1
  HumidDensity,  // dry air and water vapour at their partial pressures
  HumidCp,       // (X cp of water vapour + cp of dry air) / (X + 1)
  HumidMix,      // (0.6221 dry + X vapour) / (X + 0.6221)
  Constant,      // k
  FixedHumidCp,  // (1868.07 X + 1011.57) / (X + 1)
  FixedHumidEnthalpy,  // ((X 1868.07 + 1011.57) / (X + 1)) 273.16
  AbsoluteTemp,  // k - TABS
  JouleThomson,  // temperature difference of step k
  SaturatedJouleThomson,  // XJT at quality 1
  Compressibility,        // pressure difference of sign k
  WaterCompressibility,   // 1.01 / (w^2 rho), w the correction's speed of sound
  IdealCompressibility,   // 1 / (P + PABS)
};

// An entry fills only the pointers its rule calls and leaves the rest null. QP calls them without
// a null test, so rule and pointer must be set together, as the helpers below do. k is read only
// by Constant, AbsoluteTemp, JouleThomson and Compressibility.
struct Entry {
  Rule rule = Rule::None;
  double k = 0.0;
  NodeTemp node_temp = nullptr;
  TempOnly temp_only = nullptr;
  PressTempNode press_temp_node = nullptr;
  NodePressTabs node_press_tabs = nullptr;
  NodeFive node_five = nullptr;
  FourReal four_real = nullptr;
  ThreeReal three_real = nullptr;
};

Entry rule(Rule r, double k = 0.0) { return {r, k}; }
Entry node_t(NodeTemp f) { Entry e{Rule::NodeT}; e.node_temp = f; return e; }
// This stores the same pointer type as node_t, because (NODE, T, TABS) and (NODE, PABS, P) have
// one signature. The compiler cannot catch a wrong choice; the rule alone decides which values
// reach the correlation.
Entry node_pabs_p(NodeTemp f) { Entry e{Rule::NodePabsP}; e.node_temp = f; return e; }
Entry t_only(TempOnly f) { Entry e{Rule::T}; e.temp_only = f; return e; }
Entry p_t_node(PressTempNode f) { Entry e{Rule::PTNode}; e.press_temp_node = f; return e; }
Entry node_five(NodeFive f) { Entry e{Rule::NodePabsPTabsT}; e.node_five = f; return e; }
Entry p_pabs_t_tabs(FourReal f) { Entry e{Rule::PPabsTTabs}; e.four_real = f; return e; }
// Both four-argument orders fit FourReal too, so a correlation put through the wrong one of these
// two helpers compiles and receives P and PABS, and T and TABS, exchanged.
Entry pabs_p_tabs_t(FourReal f) { Entry e{Rule::PabsPTabsT}; e.four_real = f; return e; }
Entry sat_temp(NodePressTabs f) { Entry e{Rule::SatTemp}; e.node_press_tabs = f; return e; }
Entry sat_press(ThreeReal f) { Entry e{Rule::SatPress}; e.three_real = f; return e; }
Entry humid_mix(TempOnly dry, NodeTemp vapour) {
  Entry e{Rule::HumidMix};
  e.temp_only = dry;
  e.node_temp = vapour;
  return e;
}

// The correlations of one condensable fluid, by property and side.
struct Condensable {
  std::int32_t ft;
  // Entry members let a fluid bring its own argument order: vapour density goes through node_five
  // for ammonia and pabs_p_tabs_t for the others. Bare pointers have one order for all condensable
  // fluids. build_table fills this struct by position, so the member order must match its
  // initialisers.
  Entry liquid_density, saturated_liquid_density, saturated_vapour_density, vapour_density;
  NodeTemp liquid_cp;
  Entry vapour_cp;
  NodeTemp liquid_conductivity, vapour_conductivity, liquid_viscosity, vapour_viscosity;
  TempOnly surface_tension;
  NodeTemp liquid_enthalpy, vapour_enthalpy;
  NodePressTabs saturation_temperature;
  ThreeReal saturation_pressure;
  Entry liquid_compressibility;
};

// Ten properties by five states: code = 5 (property - 1) + state, where the states are 1 liquid, 2
// saturated liquid, 3 two-phase, 4 saturated vapour and 5 vapour. Viscosity is property 4, so its
// saturated vapour code is 15 + 4 = 19.
constexpr std::int32_t kCodes = 50;
using Table = std::array<Entry, 10 * kCodes>;

Entry& at(Table& t, std::int32_t ff, std::int32_t pp) {
  // Both numbers count from 1 and are not checked here; water (2) with code 1 is slot 50.
  return t[static_cast<std::size_t>((ff - 1) * kCodes + (pp - 1))];
}

// Codes not set here, such as 21, 33 and 42, keep Rule::None and count as missing. Specific heat,
// conductivity and viscosity use one correlation for the saturated and the single-phase state of a
// side; density has a separate one for each.
void add_condensable(Table& t, const Condensable& c) {
  auto set = [&](std::int32_t pp, const Entry& e) { at(t, c.ft, pp) = e; };
  set(1, c.liquid_density);
  set(2, c.saturated_liquid_density);
  set(3, rule(Rule::Homogeneous));
  set(4, c.saturated_vapour_density);
  set(5, c.vapour_density);
  set(6, node_t(c.liquid_cp));
  set(7, node_t(c.liquid_cp));
  set(8, rule(Rule::Linear));
  set(9, c.vapour_cp);
  set(10, c.vapour_cp);
  set(11, node_t(c.liquid_conductivity));
  set(12, node_t(c.liquid_conductivity));
  set(13, rule(Rule::Linear));
  set(14, node_t(c.vapour_conductivity));
  set(15, node_t(c.vapour_conductivity));
  set(16, node_t(c.liquid_viscosity));
  set(17, node_t(c.liquid_viscosity));
  set(18, rule(Rule::Linear));
  set(19, node_t(c.vapour_viscosity));
  set(20, node_t(c.vapour_viscosity));
  set(22, t_only(c.surface_tension));
  set(26, rule(Rule::Enthalpy));
  set(27, node_pabs_p(c.liquid_enthalpy));
  set(28, rule(Rule::Linear));
  set(29, node_pabs_p(c.vapour_enthalpy));
  set(30, rule(Rule::Enthalpy));
  set(31, rule(Rule::Temperature));
  set(32, sat_temp(c.saturation_temperature));
  set(35, rule(Rule::Temperature));
  set(37, sat_press(c.saturation_pressure));
  set(41, rule(Rule::JouleThomson, -0.001));
  set(44, rule(Rule::SaturatedJouleThomson));
  set(45, rule(Rule::JouleThomson, 0.001));
  set(46, c.liquid_compressibility);
  set(50, rule(Rule::Compressibility, -1.0));
}

// The gaseous fluids AIR (3) and AIRW (4).
void add_gases(Table& t) {
  // AIR gets no plain liquid or two-phase codes, so a plain property call finds an entry only with
  // X of 1 or more.
  at(t, 3, 5) = p_pabs_t_tabs(PRHO00);
  at(t, 3, 9) = rule(Rule::Constant, 1111.5554);
  at(t, 3, 10) = t_only(PCP00);
  at(t, 3, 15) = t_only(PCND00);
  at(t, 3, 20) = t_only(PVSC00);
  at(t, 3, 27) = rule(Rule::Constant, 0.0);
  at(t, 3, 29) = rule(Rule::Constant, 1111.5554);
  // The saturation temperature is fixed at 1 K absolute, which is -272.15 for a TABS of 273.15.
  // Code 29 equals code 9 times this temperature, and AIRW keeps the same tie with 273.16 K, so
  // the three values have to change together.
  at(t, 3, 32) = rule(Rule::AbsoluteTemp, 1.0);

  at(t, 4, 5) = rule(Rule::HumidDensity);
  at(t, 4, 9) = rule(Rule::FixedHumidCp);
  at(t, 4, 10) = rule(Rule::HumidCp);
  at(t, 4, 15) = humid_mix(PCND00, PCND02);
  at(t, 4, 20) = humid_mix(PVSC00, PVSC02);
  at(t, 4, 27) = rule(Rule::Constant, 0.0);
  at(t, 4, 29) = rule(Rule::FixedHumidEnthalpy);
  at(t, 4, 32) = rule(Rule::AbsoluteTemp, 273.16);
  for (std::int32_t ff = 3; ff <= 4; ++ff) {
    at(t, ff, 30) = rule(Rule::Enthalpy);
    at(t, ff, 35) = rule(Rule::Temperature);
    at(t, ff, 45) = rule(Rule::Constant, 0.0);
    at(t, ff, 50) = rule(Rule::IdealCompressibility);
  }
}

Table build_table() {
  Table t{};
  // The six refrigerants share this difference rule; water has its own formula and ammonia its own
  // correlation.
  const Entry liquid_kt = rule(Rule::Compressibility, 1.0);
  add_condensable(t, {1, node_five(PROL15), node_t(PRHO15), node_t(PRHO16), node_five(PROS16), PCP15, node_t(PCP16),
                      PCND15, PCND16, PVSC15, PVSC16, PSIG15, PETH15, PETH16, PTS16, PSAT16, node_t(PKT15)});
  add_condensable(t, {2, p_pabs_t_tabs(PROL01), node_t(PRHO01), node_pabs_p(PRHO02), pabs_p_tabs_t(PROS02), PCP01,
                      node_t(PCP02), PCND01, PCND02, PVSC01, PVSC02, PSIG01, PETH01, PETH02, PTS02, PSAT02,
                      rule(Rule::WaterCompressibility)});
  add_condensable(t, {5, node_five(PROL03), node_t(PRHO03), node_pabs_p(PRHO04), pabs_p_tabs_t(PROS04), PCP03,
                      p_t_node(PCP04), PCND03, PCND04, PVSC03, PVSC04, PSIG03, PETH03, PETH04, PTS04, PSAT04,
                      liquid_kt});
  // Correlation numbers do not follow the fluid type numbers: R114 is type 6 with 11 and 12, while
  // R12 is type 7 with 05 and 06.
  add_condensable(t, {6, node_five(PROL11), node_t(PRHO11), node_pabs_p(PRHO12), pabs_p_tabs_t(PROS12), PCP11,
                      p_t_node(PCP12), PCND11, PCND12, PVSC11, PVSC12, PSIG11, PETH11, PETH12, PTS12, PSAT12,
                      liquid_kt});
  add_condensable(t, {7, node_five(PROL05), node_t(PRHO05), node_pabs_p(PRHO06), pabs_p_tabs_t(PROS06), PCP05,
                      p_t_node(PCP06), PCND05, PCND06, PVSC05, PVSC06, PSIG05, PETH05, PETH06, PTS06, PSAT06,
                      liquid_kt});
  // The vapour specific heat of R21 takes no pressure and goes through node_t; the other five
  // refrigerants pass pressure as well.
  add_condensable(t, {8, node_five(PROL07), node_t(PRHO07), node_pabs_p(PRHO08), pabs_p_tabs_t(PROS08), PCP07,
                      node_t(PCP08), PCND07, PCND08, PVSC07, PVSC08, PSIG07, PETH07, PETH08, PTS08, PSAT08,
                      liquid_kt});
  add_condensable(t, {9, node_five(PROL09), node_t(PRHO09), node_pabs_p(PRHO10), pabs_p_tabs_t(PROS10), PCP09,
                      p_t_node(PCP10), PCND09, PCND10, PVSC09, PVSC10, PSIG09, PETH09, PETH10, PTS10, PSAT10,
                      liquid_kt});
  add_condensable(t, {10, node_five(PROL13), node_t(PRHO13), node_pabs_p(PRHO14), pabs_p_tabs_t(PROS14), PCP13,
                      p_t_node(PCP14), PCND13, PCND14, PVSC13, PVSC14, PSIG13, PETH13, PETH14, PTS14, PSAT14,
                      liquid_kt});
  add_gases(t);
  return t;
}

const Table& table() {
  // Built on the first lookup and constant afterwards. Being a local static, it is ready even for
  // a lookup during static initialisation, whatever the order of the source files.
  static const Table t = build_table();
  return t;
}

const Entry* find(std::int32_t ff, std::int32_t pp) {
  // Without the test on pp, a code past 50 would read the next fluid's row: type 1 with code 51 is
  // slot 50, which is water's code 1.
  if (ff < 1 || ff > 10 || pp < 1 || pp > kCodes) return nullptr;
  const Entry& e = table()[static_cast<std::size_t>((ff - 1) * kCodes + (pp - 1))];
  return e.rule == Rule::None ? nullptr : &e;
}

}  // namespace

// A missing dispatcher is an ordinary answer here but an error in QP, so property() asks this
// first.
bool has_dispatcher(std::int32_t FF, std::int32_t PP) { return find(FF, PP) != nullptr; }

// FF and PP pick the entry, while FT is handed on to the functions the rule calls; property()
// passes the same number for both. Rules that need other codes or properties re-enter QP or the X
// functions, so calls nest.
double QP(std::int32_t FF, std::int32_t PP, double P, double T, double H, double X, std::int32_t FT,
          std::int32_t NODE) {
  const Entry* found = find(FF, PP);
  if (found == nullptr) ERROR("QP");
  const Entry& e = *found;
  const double TABS = GLOR.TABS, PABS = GLOR.PABS;
  // Not a no-op in floating point: the sum rounds T to the spacing of the absolute value, about
  // 3e-14 at most near 273. Replacing it by T, or letting the compiler reassociate, would change
  // last digits of results.
  const double Tm = (T + TABS) - TABS;
  const double Pm = (P + PABS) - PABS;
  switch (e.rule) {
    case Rule::None:
      break;
    case Rule::NodeT:
      return e.node_temp(NODE, Tm, TABS);
    case Rule::T:
      return e.temp_only(Tm, TABS);
    case Rule::PTNode:
      return e.press_temp_node(Pm, Tm, NODE);
    case Rule::NodePabsP:
      return e.node_temp(NODE, PABS, Pm);
    case Rule::NodePabsPTabsT:
      return e.node_five(NODE, PABS, Pm, TABS, Tm);
    case Rule::PPabsTTabs:
      return e.four_real(Pm, PABS, Tm, TABS);
    case Rule::PabsPTabsT:
      return e.four_real(PABS, Pm, TABS, Tm);
    case Rule::SatTemp:
      return (e.node_press_tabs(NODE, PABS, Pm, TABS) + TABS) - TABS;
    case Rule::SatPress:
      return (e.three_real(PABS, TABS, Tm) + PABS) - PABS;
    case Rule::Enthalpy:
      return XGHPT1(Pm, Tm, X, FT, NODE);
    case Rule::Temperature:
      return (XGTPH1(Pm, H, X, FT, NODE) + TABS) - TABS;
    case Rule::Homogeneous: {
      // The saturated densities, codes 2 and 4, sit either side of code 3. Specific volumes are
      // mixed, not densities: X = 0.1 with 1000 and 10 kg/m3 gives 1 / (0.0009 + 0.01), about 91.7
      // kg/m3.
      const double rf = QP(FF, PP - 1, P, T, H, X, FT, NODE);
      const double rg = QP(FF, PP + 1, P, T, H, X, FT, NODE);
      return 1.0 / ((1.0 - X) / rf + X / rg);
    }
    case Rule::Linear: {
      // Codes 8, 13, 18 and 28 each lie between their saturated liquid and saturated vapour codes.
      // With 4200 and 2000 at X = 0.25 the result is -2200 * 0.25 + 4200 = 3650.
      const double a = QP(FF, PP - 1, P, T, H, X, FT, NODE);
      const double b = QP(FF, PP + 1, P, T, H, X, FT, NODE);
      return (b - a) * X + a;
    }
    case Rule::HumidDensity: {
      const double PA = P + PABS;
      // X = 0.01 at 100000 Pa absolute gives pv = 1000 / 0.6321, about 1582 Pa; the dry air keeps
      // the other 98418 Pa.
      const double pv = X * PA / (X + 0.6221);
      const double pa = (P + PABS) - pv;
      // Both correlations take pressure in model units, hence the minus PABS, but their argument
      // orders differ.
      const double rho_a = PRHO00(pa - PABS, PABS, Tm, TABS);
      const double rho_v = PROS02(PABS, pv - PABS, TABS, Tm);
      return rho_a + rho_v;
    }
    case Rule::HumidCp: {
      const double cpa = PCP00(Tm, TABS);
      const double cpv = PCP02(NODE, Tm, TABS);
      return (X * cpv + cpa) / (X + 1.0);
    }
    case Rule::HumidMix: {
      const double va = e.temp_only(Tm, TABS);
      const double vv = e.node_temp(NODE, Tm, TABS);
      // Dry air alone counts at X = 0, and both parts count equally at X = 0.6221.
      return (0.6221 * va + X * vv) / (X + 0.6221);
    }
    case Rule::Constant:
      return e.k;
    case Rule::FixedHumidCp:
      return (1868.07 * X + 1011.57) / (X + 1.0);
    case Rule::FixedHumidEnthalpy:
      return ((X * 1868.07 + 1011.57) / (X + 1.0)) * 273.16;
    case Rule::AbsoluteTemp:
      return e.k - TABS;
    case Rule::JouleThomson: {
      // The step is 0.001 K, down for liquid and up for vapour, so the second density is taken
      // further from saturation.
      const double dT = e.k;
      const double Tabs = T + TABS;
      const double T2 = Tabs + dT;
      const double Pabs = P + PABS;
      const double rho1 = XRHO(Pabs - PABS, Tabs - TABS, X, FT, NODE);
      const double rho2 = XRHO(Pabs - PABS, T2 - TABS, X, FT, NODE);
      const double cp = XCP(Pabs - PABS, Tabs - TABS, X, FT, NODE);
      // This is (T beta - 1) / (rho cp), with the expansion coefficient beta taken from the
      // density difference. Where density goes as 1/T the result tends to zero, the constant that
      // the gases have for code 45.
      return -(1.0 + ((rho2 - rho1) * Tabs) / (rho1 * dT)) / (rho1 * cp);
    }
    case Rule::SaturatedJouleThomson:
      // Quality 1 makes XJT take the vapour state, so code 44 ends in code 45.
      return XJT(Pm, Tm, 1.0, FT, NODE);
    case Rule::Compressibility: {
      const double Pabs = P + PABS;
      // Only the sign of k is read. The step is 0.1 % of the absolute pressure, up for liquid and
      // down for vapour, again away from saturation: +200 or -200 Pa at 200000 Pa.
      const double dP = e.k > 0.0 ? 0.001 * Pabs : -(0.001 * Pabs);
      const double Tabs = T + TABS;
      const double rho1 = XRHO(Pabs - PABS, Tabs - TABS, X, FT, NODE);
      const double rho2 = XRHO((Pabs + dP) - PABS, Tabs - TABS, X, FT, NODE);
      // The sign of dP cancels. Density proportional to pressure would give 1 / Pabs, which the
      // gases use directly.
      return (rho2 - rho1) / (rho1 * dP);
    }
    case Rule::WaterCompressibility: {
      const double w = water_correction_sound_speed(Pm, Tm);
      const double rho = XRHO(Pm, Tm, X, FT, NODE);
      // With w = 1500 m/s and rho = 1000 kg/m3 this is 1.01 / 2.25e9, about 4.5e-10 1/Pa.
      return 1.01 / ((w * w) * rho);
    }
    case Rule::IdealCompressibility:
      return 1.0 / (P + PABS);
  }
  // Each case but None returns, and find() hands out no None entry, so control gets here only if a
  // rule lacks a case.
  ERROR("QP");
}

}  // namespace tna
