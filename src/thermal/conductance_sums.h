// Conductance sums and status masks: the small routines every thermal kernel
// uses to find one node's conductors and sum them. SLOGST turns status and
// activity letters into the status masks, MTDTST tests a METHOD bit, SUNPAK
// walks the chained list one entry at a time, and SDGSUM, S4GSUM, S1GSUM and
// SCondSumsAbsTempGrT4 give one node's sums in the form each kernel family
// needs. None of them allocates, prints or changes model data.
//
// A pair counts in a compact-list sum only when its conductor's flag and its
// partner's node flag are set (GF also only with a positive conductor index).
// Partners above N (fluid nodes) never count in these thermal sums.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/array1.h"
#include "platform/text.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "thermal/thermal_network.h"

namespace tna {

// The four status masks: 32-bit flags, 1 true and 0 false.
struct StatusMasks {
  Slice1<Logical> gf, gl, gr;  // conductor active ("A")
  Slice1<Logical> node;        // node status "B" or "D"

  bool counts(std::int64_t partner) const { return partner >= 1 && partner <= node.size() && node(partner) != 0; }
};

// Owning storage for the masks of one solution call: one flag per conductor
// of each kind (at least one each) and one per node.
struct StatusMaskArrays {
  Array1<Logical> gf, gl, gr, node;
  explicit StatusMaskArrays(const ThermalNetwork& net);
  StatusMasks view() { return {gf.all(), gl.all(), gr.all(), node.all()}; }
};

// A pair of the compact list that counts: its partner's index and its
// conductor's number, both less 1 (the kernels index raw storage).
struct ActivePair {
  std::int32_t partner, conductor;
};

// Where node i's active pairs sit: GL at first .. gf - 1, GF at gf .. gr - 1,
// GR at gr up to the next node's first.
struct NodePairs {
  std::int32_t first, gf, gr;
};

// The kernels' own layout of the compact list, from the heap, made once per
// time loop: of every node, the pairs that count under the status masks
// (conductor flag and partner's node flag set, partner a thermal node, GF
// with a positive number) in the order of the list, at the positions
// (counted from 0) that node(i) gives; node(N + 1).first ends the last
// node's. Only the structure is kept: the conductor values are read where
// they are used, as VARIABLES1 may change them. A sum over the active pairs
// adds the same terms in the same order as a walk of the compact list that
// tests every pair. take() lays them out again; a caller does so whenever
// the masks have changed (update_status_masks).
struct ActivePairLists {
  Array1<ActivePair> active;
  Array1<NodePairs> node;

  ActivePairLists() = default;
  explicit ActivePairLists(const ThermalNetwork& net);
  void take(const ThermalNetwork& net, const StatusMasks& masks);
};

// Writes the masks from the letters. A count of 0 or less leaves its mask
// untouched.
void SLOGST(std::int64_t nGF, std::int64_t nGL, std::int64_t nGR, std::int64_t nNodes, Slice1<Text<1>> gf_letters,
            Slice1<Text<1>> gl_letters, Slice1<Text<1>> gr_letters, Slice1<Text<1>> statuses, Slice1<Logical> gf_flags,
            Slice1<Logical> gl_flags, Slice1<Logical> gr_flags, Slice1<Logical> node_flags);
// The usual call: the network's counts and letters into the masks.
void SLOGST(const ThermalNetwork& net, const StatusMasks& masks);
// The usual call, telling whether any flag changed: a kernel that keeps
// lists of the pairs that count takes them again only then.
bool update_status_masks(const ThermalNetwork& net, const StatusMasks& masks);

// True when the bit of value `bit` is set in a non-negative METHOD.
bool MTDTST(std::int32_t bit);

// The next entry of node's chained list, one per call. Start with cursor 0;
// kind returns 1 (GL), 2 (GR), 3 (GF), then 4 with cursor, conductor and
// partner 0 when the list is finished. Partners of status X or C are passed
// over unless include_all is set.
void SUNPAK(bool include_all, std::int32_t node, Slice1<Text<1>> statuses, Slice1<std::int32_t> pcs_old,
            Slice1<std::int32_t> heads_old, std::int32_t& kind, std::int64_t& cursor, std::int32_t& conductor,
            std::int32_t& partner);

// The walk of SUNPAK, its pass guard reporting under `routine`: the one
// walker of the chained list for every caller.
void next_chained_entry(std::string_view routine, bool include_all, std::int32_t node, Slice1<Text<1>> statuses,
                        Slice1<std::int32_t> pcs_old, Slice1<std::int32_t> heads_old, std::int32_t& kind,
                        std::int64_t& cursor, std::int32_t& conductor, std::int32_t& partner);

// Calls f(kind, conductor, partner) for every entry SUNPAK returns for node,
// in list order.
template <class F>
void for_each_chained_entry(const ThermalNetwork& net, std::int32_t node, bool include_all, F&& f) {
  std::int32_t kind = 1, conductor = 0, partner = 0;
  std::int64_t cursor = 0;
  LoopGuard guard("SUNPAK", net.pcs_old.size());  // an entry is two words of the list
  for (;;) {
    guard.tick();
    SUNPAK(include_all, node, net.status, net.pcs_old, net.heads_old, kind, cursor, conductor, partner);
    if (kind > 3) return;
    f(kind, conductor, partner);
  }
}

// Total active conductance of node over the chained list, radiation
// linearised: STEFAN GR (Ti + Tj)(Ti^2 + Tj^2) on absolute temperatures.
// Tests the activity letters, not the masks.
double SDGSUM(const ThermalNetwork& net, std::int32_t node, double STEFAN, Slice1<double> T, double TABS);

// Linearised conductance sum and conductance-weighted partner temperatures
// (model units) over the compact list, sections GR, GL, GF. T is the array the
// linearisation is taken at.
void S4GSUM(const ThermalNetwork& net, const StatusMasks& masks, std::int32_t node, double STEFAN, Slice1<double> T,
            double TABS, double& sumG, double& sumGT);

// The four radiation-separated sums over the compact list, sections GR, GL,
// GF: sumG and sumGTabs (absolute partner temperatures) of GL and GF, sumR =
// STEFAN sum GR and sumRT4 = STEFAN sum GR Tj^4.
void S1GSUM(const ThermalNetwork& net, const StatusMasks& masks, std::int32_t node, double STEFAN, Slice1<double> T,
            double TABS, double& sumG, double& sumGTabs, double& sumR, double& sumRT4);

// The per-appearance conductor copies of the Crank-Nicolson time loop: pcsfull
// is laid out like the compact list, with the appearance number in place of
// the conductor number in its GL and GR sections.
struct AppearanceCopies {
  Slice1<std::int32_t> pcsfull;
  Slice1<double> glfull, grfull;
  Slice1<Logical> glactivefull, gractivefull;
};

// The sums of S1GSUM from the appearance copies and the absolute fourth
// powers T4abs of every node, sections GL, GR, GF.
void SCondSumsAbsTempGrT4(const ThermalNetwork& net, const StatusMasks& masks, const AppearanceCopies& copies,
                          std::int32_t node, double STEFAN, Slice1<double> T, Slice1<double> T4abs, double TABS,
                          double& sumG, double& sumGTabs, double& sumR, double& sumRT4);

}  // namespace tna
