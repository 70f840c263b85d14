// Status masks, the METHOD bit test, the chained-list walker and the
// per-node conductance sums.
#include "thermal/conductance_sums.h"

#include <algorithm>

#include "store/control_constants.h"
#include "store/messages.h"

namespace tna {
namespace {

// Turns activity and status letters into 0/1 flags and uses them to choose which conductors enter
// one node's sums. A caller fills the masks first, through SLOGST or update_status_masks; take,
// S4GSUM, S1GSUM and SCondSumsAbsTempGrT4 then read flags, so a changed letter reaches them only
// once the masks are written again. SDGSUM instead walks the chained list through SUNPAK and
// next_chained_entry and tests the activity letters directly. MTDTST stands apart and reads METHOD
// from the global store.
bool active(const Text<1>& letter) { return letter[0] == 'A'; }
double fourth_power(double x) {
  const double x2 = x * x;
  return x2 * x2;
}
// Adds G and G (T(partner) + offset) of every counted pair of node's GL or GF
// section (GF: positive conductor numbers only) to sumG and sumGT.
void add_conductances(const ThermalNetwork& net, const StatusMasks& masks, std::int32_t node, ConductorKind kind,
                      Slice1<double> T, double offset, double& sumG, double& sumGT) {
  // Any kind other than kGL is taken as GF, so kGR must not be passed here.
  const Slice1<double> values = kind == kGL ? net.GL : net.GF;
  const Slice1<Logical> flags = kind == kGL ? masks.gl : masks.gf;
  net.for_each_pair(node, kind, [&](std::int32_t p, std::int32_t c) {
    // The sign test comes first because c indexes flags, which count from 1.
    if (c <= 0 || flags(c) == 0 || !masks.counts(p)) return;
    sumG += values(c);
    // S4GSUM passes offset 0, the other callers TABS. With G 2, T(p) 20 and offset 273, sumG gains
    // 2 and sumGT gains 586.
    sumGT += values(c) * (T(p) + offset);
  });
}

// Letters A-per-flag for one conductor kind.
void active_flags(std::int64_t n, Slice1<Text<1>> letters, Slice1<Logical> flags) {
  for (std::int64_t i = 1; i <= n; ++i) flags(i) = active(letters(i)) ? 1 : 0;
}

// Sets flags[i] to flag(i) for i = 0 .. n - 1; true when any changed.
template <class F>
bool update_flags(std::int64_t n, Logical* flags, F&& flag) {
  Logical changed = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    const Logical f = flag(i) ? 1 : 0;
    // The exclusive or gives 1 where the old and new flags differ, and the or keeps it. There is
    // no early exit, since the remaining flags must still be written.
    changed |= flags[i] ^ f;
    flags[i] = f;
  }
  return changed != 0;
}

}  // namespace

StatusMaskArrays::StatusMaskArrays(const ThermalNetwork& net)
    : gf(std::max<std::int64_t>(1, net.GF.size())),
      gl(std::max<std::int64_t>(1, net.GL.size())),
      gr(std::max<std::int64_t>(1, net.GR.size())),
      node(std::max<std::int64_t>(1, net.N)) {}

ActivePairLists::ActivePairLists(const ThermalNetwork& net) : node(std::max<std::int64_t>(0, net.N) + 1) {
  // Room for every pair, counted or not, so take can refill the list after any mask change without
  // allocating or checking n.
  std::int64_t pairs = 0;
  for (std::int32_t i = 1; i <= net.N; ++i) {
    for (const ConductorKind kind : {kGL, kGF, kGR}) pairs += net.section_count(i, kind);
  }
  active.allocate(std::max<std::int64_t>(1, pairs));
}

void ActivePairLists::take(const ThermalNetwork& net, const StatusMasks& masks) {
  const std::int32_t N = net.N;
  ActivePair* pairs = active.data();
  std::int32_t n = 0;
  const auto take_section = [&](std::int32_t i, ConductorKind kind, Slice1<Logical> flags) {
    net.for_each_pair(i, kind, [&](std::int32_t p, std::int32_t c) {
      if (c <= 0 || flags(c) == 0 || !masks.counts(p)) return;
      pairs[n++] = {p - 1, c - 1};
    });
  };
  for (std::int32_t i = 1; i <= N; ++i) {
    NodePairs& at = node(i);
    // The sections must be taken in the order GL, GF, GR, as each boundary is the running count
    // between them. If node 1 has two active GL, no GF and one GR, it gets first 0, gf 2, gr 2,
    // and node 2 starts at 3; equal boundaries mean an empty section.
    at.first = n;
    take_section(i, kGL, masks.gl);
    at.gf = n;
    take_section(i, kGF, masks.gf);
    at.gr = n;
    take_section(i, kGR, masks.gr);
  }
  node(N + 1) = {n, n, n};
}

void SLOGST(std::int64_t nGF, std::int64_t nGL, std::int64_t nGR, std::int64_t nNodes, Slice1<Text<1>> gf_letters,
            Slice1<Text<1>> gl_letters, Slice1<Text<1>> gr_letters, Slice1<Text<1>> statuses, Slice1<Logical> gf_flags,
            Slice1<Logical> gl_flags, Slice1<Logical> gr_flags, Slice1<Logical> node_flags) {
  active_flags(nGF, gf_letters, gf_flags);
  active_flags(nGL, gl_letters, gl_flags);
  active_flags(nGR, gr_letters, gr_flags);
  for (std::int64_t i = 1; i <= nNodes; ++i) {
    const char s = statuses(i)[0];
    // Any other letter gives 0. The chained walk differs: it passes over X and C only.
    node_flags(i) = (s == 'B' || s == 'D') ? 1 : 0;
  }
}

void SLOGST(const ThermalNetwork& net, const StatusMasks& masks) {
  SLOGST(net.GF.size(), net.GL.size(), net.GR.size(), net.N, net.GF_act, net.GL_act, net.GR_act, net.status, masks.gf,
         masks.gl, masks.gr, masks.node);
}

bool update_status_masks(const ThermalNetwork& net, const StatusMasks& masks) {
  // The returned lambda holds the data pointer itself, because the parameter l is gone by the time
  // it is called. Its index counts from 0, as update_flags does.
  const auto letters = [](Slice1<Text<1>> l) { return [p = l.data()](std::int64_t i) { return active(p[i]); }; };
  bool changed = false;
  // The |= runs its right side whatever changed already holds; a short-circuiting || would leave
  // the later masks stale after the first change.
  if (net.GF.size() > 0) changed |= update_flags(net.GF.size(), masks.gf.data(), letters(net.GF_act));
  if (net.GL.size() > 0) changed |= update_flags(net.GL.size(), masks.gl.data(), letters(net.GL_act));
  if (net.GR.size() > 0) changed |= update_flags(net.GR.size(), masks.gr.data(), letters(net.GR_act));
  const Text<1>* statuses = net.status.data();
  changed |= update_flags(net.N, masks.node.data(), [&](std::int64_t i) {
    const char s = statuses[i][0];
    return s == 'B' || s == 'D';
  });
  return changed;
}

bool MTDTST(std::int32_t bit) {
  const std::int64_t method = GLOI.METHOD;
  // 64 bits, because 2 * b would overflow 32 bits for a bit of 2^30.
  const std::int64_t b = bit;
  // A bit of 0 would make the remainder below divide by zero.
  if (method < 0 || b <= 0) return false;
  // For a power of two, the remainder drops the higher bits. METHOD 13 with bit 4 gives 13 % 8 =
  // 5, so true; with bit 2 it gives 13 % 4 = 1, so false.
  return method % (2 * b) >= b;
}

void SUNPAK(bool include_all, std::int32_t node, Slice1<Text<1>> statuses, Slice1<std::int32_t> pcs_old,
            Slice1<std::int32_t> heads_old, std::int32_t& kind, std::int64_t& cursor, std::int32_t& conductor,
            std::int32_t& partner) {
  next_chained_entry("SUNPAK", include_all, node, statuses, pcs_old, heads_old, kind, cursor, conductor, partner);
}

void next_chained_entry(std::string_view routine, bool include_all, std::int32_t node, Slice1<Text<1>> statuses,
                        Slice1<std::int32_t> pcs_old, Slice1<std::int32_t> heads_old, std::int32_t& kind,
                        std::int64_t& cursor, std::int32_t& conductor, std::int32_t& partner) {
  // A non-zero cursor still points at the pair returned last, so the caller must keep cursor and
  // kind unchanged between calls. Calling again after the end starts a new walk.
  if (cursor == 0) {
    cursor = heads_old(node);
    kind = 1;
  } else {
    cursor += 2;
  }
  // Each call passes a word of the list at most once.
  LoopGuard guard(routine, pcs_old.size());
  for (;;) {
    guard.tick();
    const std::int32_t e = pcs_old(cursor);
    partner = e;
    if (e > 0) {
      // A fluid partner (above the thermal nodes) has no thermal status to skip on.
      const bool skipped = e <= statuses.size() && (statuses(e)[0] == 'X' || statuses(e)[0] == 'C');
      if (include_all || !skipped) {
        conductor = pcs_old(cursor + 1);
        return;
      }
      cursor += 2;
    } else if (e < 0) {
      // A negative word is a jump: -40 carries on at word 40 within the same kind.
      cursor = -static_cast<std::int64_t>(e);
    } else {
      conductor = 0;
      ++kind;
      if (kind >= 4) {
        kind = 4;
        cursor = 0;
        partner = 0;
        return;
      }
      // The next kind starts right after the zero. If words 10 to 12 hold 5, 7, 0, one call
      // returns partner 5 with conductor 7, and the next finds the zero and goes on at word 13
      // with kind 2.
      cursor += 1;
    }
  }
}

double SDGSUM(const ThermalNetwork& net, std::int32_t node, double STEFAN, Slice1<double> T, double TABS) {
  double sum = 0.0;
  const double Ti = T(node) + TABS;
  LoopGuard guard("SDGSUM");
  for_each_chained_entry(net, node, false, [&](std::int32_t kind, std::int32_t c, std::int32_t p) {
    guard.tick();
    // The walker also returns partners above N, which must be dropped before T(p) is read.
    if (p > net.N) return;
    if (kind == kGL) {
      if (active(net.GL_act(c))) sum += net.GL(c);
    } else if (kind == kGR) {
      if (active(net.GR_act(c))) {
        const double Tj = T(p) + TABS;
        // This equals (Ti^4 - Tj^4) / (Ti - Tj) without the division, so equal temperatures are no
        // special case. For 300 and 200, 500 * 130000 = 6.5e7, as is 6.5e9 / 100.
        sum += (Ti + Tj) * net.GR(c) * STEFAN * (Ti * Ti + Tj * Tj);
      }
    } else if (c > 0 && active(net.GF_act(c))) {
      sum += net.GF(c);
    }
  });
  return sum;
}

void S4GSUM(const ThermalNetwork& net, const StatusMasks& masks, std::int32_t node, double STEFAN, Slice1<double> T,
            double TABS, double& sumG, double& sumGT) {
  // Zeroed here because add_conductances only adds to what it is given.
  sumG = 0.0;
  sumGT = 0.0;
  const double Ti = T(node) + TABS;
  net.for_each_pair(node, kGR, [&](std::int32_t p, std::int32_t c) {
    if (masks.gr(c) == 0 || !masks.counts(p)) return;
    const double Tj = T(p) + TABS;
    const double g = (Ti + Tj) * (Ti * Ti + Tj * Tj) * net.GR(c) * STEFAN;
    sumG += g;
    // Weighted with T(p), not Tj: g multiplies a temperature difference, in which TABS cancels.
    sumGT += g * T(p);
  });
  add_conductances(net, masks, node, kGL, T, 0.0, sumG, sumGT);
  add_conductances(net, masks, node, kGF, T, 0.0, sumG, sumGT);
}

void S1GSUM(const ThermalNetwork& net, const StatusMasks& masks, std::int32_t node, double STEFAN, Slice1<double> T,
            double TABS, double& sumG, double& sumGTabs, double& sumR, double& sumRT4) {
  // No term uses T(node), so the sums stay valid while only that node's temperature changes.
  sumG = sumGTabs = sumR = sumRT4 = 0.0;
  net.for_each_pair(node, kGR, [&](std::int32_t p, std::int32_t c) {
    if (masks.gr(c) == 0 || !masks.counts(p)) return;
    sumR += net.GR(c);
    sumRT4 += net.GR(c) * fourth_power(T(p) + TABS);
  });
  add_conductances(net, masks, node, kGL, T, TABS, sumG, sumGTabs);
  add_conductances(net, masks, node, kGF, T, TABS, sumG, sumGTabs);
  // STEFAN is applied once, after the GR walk is complete.
  sumR *= STEFAN;
  sumRT4 *= STEFAN;
}

void SCondSumsAbsTempGrT4(const ThermalNetwork& net, const StatusMasks& masks, const AppearanceCopies& copies,
                          std::int32_t node, double STEFAN, Slice1<double> T, Slice1<double> T4abs, double TABS,
                          double& sumG, double& sumGTabs, double& sumR, double& sumRT4) {
  sumG = sumGTabs = sumR = sumRT4 = 0.0;
  const auto appearances = [&](ConductorKind kind, auto&& f) {
    const std::int64_t first = net.section_start(node, kind);
    const std::int64_t count = net.section_count(node, kind);
    // An entry is two words, partner then appearance number, found at the network's own section
    // offsets.
    for (std::int64_t e = 0; e < count; ++e) f(copies.pcsfull(first + 2 * e), copies.pcsfull(first + 2 * e + 1));
  };
  appearances(kGL, [&](std::int32_t p, std::int32_t a) {
    if (copies.glactivefull(a) == 0 || !masks.counts(p)) return;
    sumG += copies.glfull(a);
    sumGTabs += copies.glfull(a) * (T(p) + TABS);
  });
  appearances(kGR, [&](std::int32_t p, std::int32_t a) {
    if (copies.gractivefull(a) == 0 || !masks.counts(p)) return;
    sumR += copies.grfull(a);
    // T4abs must already match T, since GL and GF read T itself.
    sumRT4 += copies.grfull(a) * T4abs(p);
  });
  // GF has no appearance copies, so its values and flags come from the network and the masks by
  // conductor number.
  add_conductances(net, masks, node, kGF, T, TABS, sumG, sumGTabs);
  sumR *= STEFAN;
  sumRT4 *= STEFAN;
}

}  // namespace tna
