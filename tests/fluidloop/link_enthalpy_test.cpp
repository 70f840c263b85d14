#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "../fluidprops/reported_messages.h"
#include "fluidloop/link_enthalpy.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"

namespace tna {
namespace {

// Fluid nodes joined only by the given links (end 1, end 2), all momentum
// links, active, without phase-separating ends.
struct Links {
  Array1<std::int32_t> ends, type, fpcs, fheads;
  Array1<double> M, LINKH, LINKX;
  Array1<Text<1>> status, thermal{1};
  Array2<Logical> psflag;
  Array2<double> psqual;
  Links(std::int32_t NF, const std::vector<std::pair<int, int>>& links) {
    const auto n = static_cast<std::int64_t>(links.size());
    ends.allocate(2 * n);
    type.allocate(n);
    M.allocate(n);
    LINKH.allocate(n);
    LINKX.allocate(n);
    status.allocate(n);
    psflag.allocate(2, n);
    psqual.allocate(2, n);
    std::vector<std::int32_t> words;
    fheads.allocate(NF);
    for (int i = 1; i <= NF; ++i) {
      fheads(i) = static_cast<std::int32_t>(words.size()) + 1;
      for (std::int64_t L = 1; L <= n; ++L) {
        const auto& [a, b] = links[static_cast<std::size_t>(L - 1)];
        if (a == i) words.insert(words.end(), {b, static_cast<std::int32_t>(L)});
        if (b == i) words.insert(words.end(), {a, static_cast<std::int32_t>(L)});
      }
      words.insert(words.end(), {0, 0, 0, 0});
    }
    fpcs.allocate(static_cast<std::int64_t>(words.size()));
    for (std::size_t p = 0; p < words.size(); ++p) fpcs(static_cast<std::int64_t>(p) + 1) = words[p];
    for (std::int64_t L = 1; L <= n; ++L) {
      ends(2 * L - 1) = links[static_cast<std::size_t>(L - 1)].first;
      ends(2 * L) = links[static_cast<std::size_t>(L - 1)].second;
      type(L) = 1;
      status(L) = "A";
      psflag(1, L) = psflag(2, L) = 0;
      psqual(1, L) = psqual(2, L) = 0.0;
      LINKH(L) = LINKX(L) = -1.0;
    }
  }
  LinkEnthalpyArrays view() {
    return {ends.all(), M.all(), type.all(), status.all(), &psflag, &psqual,
            LINKH.all(), LINKX.all(), fpcs.all(), fheads.all(), thermal.all()};
  }
};

class LinkEnthalpyStart : public testing::ReportedMessages {};

TEST_F(LinkEnthalpyStart, FlaggedMomentumEndCarriesTheSetMixtureOthersTheNodeState) {
  GLOR.TABS = 0.0;
  GLOR.PABS = 0.0;
  // Links 1 and 2 join nodes 1 and 2; link 3 is evaporative.
  Links l(2, {{1, 2}, {1, 2}, {1, 2}, {1, 2}});
  l.M(1) = 0.0;   // flows from end 1: its flag decides
  l.psflag(1, 1) = 1;
  l.psqual(1, 1) = 0.25;
  l.M(2) = -1.0;  // flows from end 2, flagged only at end 1
  l.psflag(1, 2) = 1;
  l.M(3) = 1.0;
  l.type(3) = 2;
  l.psflag(1, 3) = 1;
  l.M(4) = -2.0;
  l.psflag(2, 4) = 1;
  l.psqual(2, 4) = 1.0;
  Array1<double> FE(2), VQ(2), P(2);
  Array1<Text<24>> FT(2);
  for (std::int32_t i = 1; i <= 2; ++i) {
    FE(i) = 1000.0 * i;
    VQ(i) = 0.1 * i;
    P(i) = 101325.0;
    FT(i) = "WATER";
  }
  MHXINI(l.view(), 2, 5, FE.all(), VQ.all(), P.all(), FT.all());
  const std::int32_t water = FTYPEI("WATER");
  const double Ts = XTEMPS(101325.0, water, 0);
  const double hl = XENTHS(101325.0, Ts, 0.0, water, 0), hv = XENTHS(101325.0, Ts, 1.0, water, 0);
  EXPECT_EQ(l.LINKX(1), 0.25);
  EXPECT_DOUBLE_EQ(l.LINKH(1), 0.75 * hl + 0.25 * hv);
  EXPECT_EQ(l.LINKH(2), 2000.0);  // node 2's own state
  EXPECT_EQ(l.LINKX(2), 0.2);
  EXPECT_EQ(l.LINKH(3), 1000.0);  // evaporative: node 1's own state
  EXPECT_EQ(l.LINKX(3), 0.1);
  EXPECT_EQ(l.LINKX(4), 1.0);
  EXPECT_DOUBLE_EQ(l.LINKH(4), hv);
  expect_none();
}

// Node 1 of 1 kg at mixture quality 0.5 (hl 100, hv 300, FE 200), no inflow,
// step 1 s; link 1 draws 0.8 kg/s through a flagged end 1.
TEST(PhaseSeparatingOutflow, TakesWhatTheNodeHoldsWhenItHoldsTooLittle) {
  struct Case { double x, flow, LINKX; } cases[] = {
      {0.0, 0.8, 0.375},   // all 0.5 kg of liquid plus 0.3 kg of vapour
      {1.0, 0.8, 0.625},   // all 0.5 kg of vapour plus 0.3 kg of liquid
      {0.3, 0.4, 0.3},     // enough of both: the set quality holds
  };
  for (const auto& c : cases) {
    Links l(2, {{1, 2}});
    l.M(1) = c.flow;
    l.psflag(1, 1) = 1;
    l.psqual(1, 1) = c.x;
    PhaseBalance b;
    PHSCHT(l.view(), 1, 1.0, 200.0, 0.0, 0.0, "D", 100.0, 300.0, 1.0, b);
    EXPECT_EQ(b.PSOUT, 1);
    EXPECT_DOUBLE_EQ(b.LAV, 0.5);
    EXPECT_DOUBLE_EQ(b.VAV, 0.5);
    EXPECT_DOUBLE_EQ(b.LDEM, (1.0 - c.x) * c.flow);
    auto v = l.view();
    MHXSET(v, 1, 200.0, 0.5, 100.0, 300.0, b);
    EXPECT_DOUBLE_EQ(l.LINKX(1), c.LINKX) << c.x;
    EXPECT_DOUBLE_EQ(l.LINKH(1), 100.0 + c.LINKX * 200.0) << c.x;
  }
}

TEST(PhaseSeparatingOutflow, InflowMixedOutOfTwoPhaseOrInactiveLinksCarryTheNodeState) {
  // Link 2 brings 2 kg/s at 1000 into node 1: the mix lies above hv.
  Links l(3, {{1, 2}, {3, 1}, {1, 3}});
  l.M(1) = 0.8;
  l.psflag(1, 1) = 1;
  l.M(2) = 2.0;
  l.LINKH(2) = 1000.0;
  l.M(3) = 0.5;
  l.status(3) = "I";
  l.psflag(1, 3) = 1;
  PhaseBalance b;
  PHSCHT(l.view(), 1, 1.0, 200.0, 0.0, 0.0, "D", 100.0, 300.0, 1.0, b);
  EXPECT_EQ(b.PSOUT, 0);
  EXPECT_EQ(b.LOK, 1);
  EXPECT_EQ(b.VOK, 1);
  EXPECT_DOUBLE_EQ(b.LDEM, 0.8);  // the inactive link demands nothing
  EXPECT_DOUBLE_EQ(b.VAV, 3.0);
  auto v = l.view();
  MHXSET(v, 1, 200.0, 0.5, 100.0, 300.0, b);
  EXPECT_EQ(l.LINKH(1), 200.0);
  EXPECT_EQ(l.LINKX(1), 0.5);
  EXPECT_EQ(l.LINKH(3), -1.0);  // not active: untouched
  // An enthalpy-fixed node has plenty of both.
  l.M(2) = 0.0;
  PHSCHT(l.view(), 1, 1.0, 200.0, 0.0, 0.0, "K", 100.0, 300.0, 1.0, b);
  EXPECT_EQ(b.PSOUT, 1);
  EXPECT_EQ(b.LAV, 1e20);
  EXPECT_EQ(b.LOK, 1);
}

}  // namespace
}  // namespace tna
