// Conductor statements of parameter cases: the status letters written by ON
// and OFF, and the values set by CHANGE or multiplied by SCALE, with the
// undefined values reported.
#include "params/conductor_statements.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "params/conductor_references.h"
#include "params/expressions.h"
#include "run/node_ties.h"
#include "store/dynamic_core.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "store/submodel_paths.h"
#include "thermal/connection_walkers.h"

namespace tna {

namespace {

constexpr std::int32_t kScaleNotFinite = 3;  // status of PARSTR

void fail(std::string_view text, std::int32_t number, std::int32_t& status) {
  SETERX(text, 3, number, "PARCND");
  status = number;
}

// The conductors of a kind that a reference names in the model as given,
// when ties are not taken into account. Ties move no entry: every end still
// lists the conductor in its own part of the connection lists (a thermal
// node's three sections lie from its head, each closed by a link word and a
// 0; a fluid node's in its own list), only the entries naming a tied node
// name its master; the two nodes that list a conductor are its ends as
// given. GV pairs and mass-flow links keep the nodes as given, so the
// selection itself holds every one the reference names.
class GivenConductors {
 public:
  // The conductors numbered first .. last of code (GL, GR or GF); none when
  // the lists are not laid out as loading builds them.
  GivenConductors(std::int32_t code, std::int32_t first, std::int32_t last) : code_(code), first_(first) {
    if (code < 42 || code > 44 || last < first) return;
    word_ = conductor_kind(code).word;
    const std::int32_t fluid_section = conductor_kind(code).section, thermal_section = fluid_section - 1;
    ends_.resize(static_cast<std::size_t>(last - first + 1));
    const auto note = [&](std::int32_t node, std::int32_t listed) {
      const std::int32_t g = listed < 0 ? -listed : listed;
      if (g < first || g > last) return;
      Ends& e = ends_[static_cast<std::size_t>(g - first)];
      if (e.count < 2) e.end[e.count] = {node, listed};
      ++e.count;
      listing_.push_back({node, g});
    };
    const std::int32_t nt = FLAGS.NumThermalNodes, nf = FLAGS.NumFluidNodes;
    const Slice1<std::int32_t> pcs = gar_pcsthermalold.all();
    const std::int64_t used = std::min<std::int64_t>(FLAGS.LenPcsThermalOld - FLAGS.LenNodeCopyList, pcs.size());
    for (std::int32_t i = 1; i <= nt; ++i) {
      std::int64_t at = gar_pcsptrsthermalold(i);
      for (std::int32_t section = 1; section <= 3; ++section) {
        for (; at >= 1 && at + 1 <= used && pcs(at) > 0; at += 2) {
          if (section == thermal_section) note(i, pcs(at + 1));
        }
        if (at < 1 || at + 1 > used || pcs(at) >= 0 || pcs(at + 1) != 0) {
          abandon();
          return;
        }
        at += 2;
      }
    }
    for (std::int32_t f = 1; f <= nf; ++f) {
      std::int32_t section = 0, g = 0, partner = 0;
      std::int64_t cursor = 0;
      LoopGuard guard("PARCND");
      for (;;) {
        guard.tick();
        SFUNPK(1, f, gar_thermalnodestatuses.all(), gar_pcsfluid.all(), gar_pcsptrsfluid.all(), section, cursor, g,
               partner);
        if (section > fluid_section) break;
        if (section == fluid_section) note(nt + f, g);
      }
    }
  }

  // The conductors, ascending, that join a node of given1 to one of given2
  // (sorted internal indices), for seq > 0 only the seq-th of those between
  // the same two nodes with the same owner: a conductor is counted at the
  // end the selection scans (list 1's, for GF list 2's, where it is listed
  // positive; of a pair of two scanned nodes, the lower), in that end's
  // order. A conductor with an end of status X is named by none.
  std::vector<std::int32_t> named(const std::vector<std::int32_t>& given1, const std::vector<std::int32_t>& given2,
                                  std::int32_t seq) const {
    const auto in = [](const std::vector<std::int32_t>& list, std::int32_t node) {
      return std::binary_search(list.begin(), list.end(), node);
    };
    std::vector<std::int32_t> names;
    for (std::size_t k = 0; k < ends_.size(); ++k) {
      const Ends& e = ends_[k];
      if (e.count != 2 || deleted(e.end[0].node) || deleted(e.end[1].node)) continue;
      const std::int32_t g = first_ + static_cast<std::int32_t>(k);
      const End &a = e.end[0], &b = e.end[1];
      // The end the selection scans, and its partner.
      const End* scanned = nullptr;
      const End* partner = nullptr;
      if (code_ == 44) {
        const bool a_into = a.listed > 0;
        const End& into = a_into ? a : b;
        const End& from = a_into ? b : a;
        if (into.listed > 0 && in(given2, into.node) && in(given1, from.node)) {
          scanned = &into;
          partner = &from;
        }
      } else {
        const bool ab = in(given1, a.node) && in(given2, b.node), ba = in(given1, b.node) && in(given2, a.node);
        if (ab && (!ba || a.node <= b.node)) {
          scanned = &a;
          partner = &b;
        } else if (ba) {
          scanned = &b;
          partner = &a;
        }
      }
      if (scanned == nullptr || (seq > 0 && running_number(g, scanned->node, partner->node) != seq)) continue;
      names.push_back(g);
    }
    return names;
  }

  // The two ends of conductor g of the scope, as given.
  std::array<std::int32_t, 2> ends(std::int32_t g) const {
    const Ends& e = ends_[static_cast<std::size_t>(g - first_)];
    return {e.end[0].node, e.end[1].node};
  }

 private:
  struct End {
    std::int32_t node = 0, listed = 0;  // listed: the conductor number as the end lists it
  };
  struct Ends {
    End end[2];
    std::int32_t count = 0;
  };
  struct Entry {
    std::int32_t node, g;
  };

  void abandon() {
    ends_.clear();
    listing_.clear();
  }
  static bool deleted(std::int32_t node) {
    return node <= FLAGS.NumThermalNodes && gar_thermalnodestatuses(node)[0] == 'X';
  }
  // The end of g other than node.
  std::int32_t other_end(std::int32_t g, std::int32_t node) const {
    const Ends& e = ends_[static_cast<std::size_t>(g - first_)];
    if (e.count != 2) return 0;
    return e.end[0].node == node ? e.end[1].node : e.end[0].node;
  }
  // g's running number among the conductors that node lists, in its order,
  // with the same partner and owner.
  std::int32_t running_number(std::int32_t g, std::int32_t node, std::int32_t partner) const {
    std::int32_t owner = 0, number = 0;
    SUBMDE(g, word_, owner);
    const auto from = std::lower_bound(listing_.begin(), listing_.end(), node,
                                       [](const Entry& x, std::int32_t n) { return x.node < n; });
    for (auto at = from; at != listing_.end() && at->node == node; ++at) {
      std::int32_t o = 0;
      SUBMDE(at->g, word_, o);
      if (o != owner || other_end(at->g, node) != partner) continue;
      ++number;
      if (at->g == g) return number;
    }
    return 0;
  }

  std::int32_t code_, first_, word_ = 0;
  std::vector<Ends> ends_;      // by conductor number - first
  std::vector<Entry> listing_;  // every end's entries, node by node in ascending order, each in its list's order
};

// The text of an empty selection. A tied node has no conductors of its own
// (they are listed at its master). Where a conductor the reference names in
// the model as given has a tied end whose master lies outside the reference
// submodel's subtree (which its node lists cannot name), the text says so:
// only (*) of a submodel whose subtree holds the conductor's owner and both
// its ends reaches it. Else, where the same reference with each tied node
// read as its master selects only conductors the reference names, the text
// names a tied end and its master: the conductor is named by the master's
// number. Otherwise (nothing named, or the masters' numbers would select
// another conductor) the text is the plain one. The retry writes the lists
// in place and selects into out; the caller uses neither afterwards.
std::string no_match_text(std::int32_t code, std::int32_t n1, std::int32_t start1, std::int32_t n2, std::int32_t start2,
                          std::int32_t seq, std::int32_t ref_sub, std::int32_t last_sub, Slice1<std::int32_t> out) {
  const std::string plain = "No matching conductors found";
  const auto given = [](std::int32_t start, std::int32_t n) {
    std::vector<std::int32_t> nodes;
    for (std::int32_t k = 0; k < n; ++k) nodes.push_back(gar_dynamiccoreint(start + k));
    std::sort(nodes.begin(), nodes.end());
    return nodes;
  };
  const std::vector<std::int32_t> given1 = given(start1, n1), given2 = given(start2, n2);
  const auto tied = [](const std::vector<std::int32_t>& nodes) {
    return std::any_of(nodes.begin(), nodes.end(), [](std::int32_t i) { return master_of(i) != 0; });
  };
  if (!tied(given1) && !tied(given2)) return plain;

  const ConductorKind k = conductor_kind(code);
  const GivenConductors conductors(code, gar_modeldirectory(k.word, ref_sub) + 1,
                                   gar_modeldirectory(k.word, last_sub + 1));
  const std::vector<std::int32_t> named = conductors.named(given1, given2, seq);
  // The first tied end of a named conductor whose master lies outside the
  // subtree, and the first whose master lies within it.
  const std::int32_t subtree_end = ref_sub + gar_modeldirectory(2, ref_sub) - 1;
  std::int32_t outside = 0, inside = 0;
  for (const std::int32_t g : named) {
    for (const std::int32_t node : conductors.ends(g)) {
      const std::int32_t master = master_of(node);
      if (master == 0) continue;
      const std::int32_t m = NDSSMD(master);
      std::int32_t& first_of_kind = m < ref_sub || m > subtree_end ? outside : inside;
      if (first_of_kind == 0) first_of_kind = node;
    }
  }
  if (outside != 0) {
    return plain + "@" + tie_text(outside) +
           ", which lies outside the reference submodel's subtree: only (*) of a submodel whose subtree holds the "
           "conductor's owner and both its ends reaches the conductor";
  }
  if (inside == 0) return plain;
  const auto resolved = [](std::vector<std::int32_t> nodes) {
    for (std::int32_t& i : nodes) {
      const std::int32_t master = master_of(i);
      if (master != 0) i = master;
    }
    std::sort(nodes.begin(), nodes.end());
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    return nodes;
  };
  const auto put = [](const std::vector<std::int32_t>& nodes, std::int32_t start) {
    for (std::size_t k = 0; k < nodes.size(); ++k) gar_dynamiccoreint(start + static_cast<std::int64_t>(k)) = nodes[k];
    return static_cast<std::int32_t>(nodes.size());
  };
  const std::int32_t m1 = put(resolved(given1), start1), m2 = put(resolved(given2), start2);
  std::int32_t count = 0, status = 0;
  select_conductors(code, m1, start1, m2, start2, seq, ref_sub, last_sub, out, count, status);
  for (std::int32_t j = 1; j <= count; ++j) {
    if (!std::binary_search(named.begin(), named.end(), out(j))) return plain;
  }
  if (count == 0) return plain;
  return plain + "@" + tie_text(inside) + ": a tied node's conductors are named by its master's number";
}

}  // namespace

void PARCND(std::string_view command, std::int32_t code, std::string_view reference, std::string_view value,
            std::int32_t current, std::int32_t& status) {
  status = 0;
  CoreLoan loan;  // gives the core back on every path
  if (code < 42 || code > 47) return fail("Invalid entity type - not a conductor", 1, status);
  std::int32_t n1 = 0, n2 = 0, start1 = 0, start2 = 0, seq = 0, ref_sub = 0, last_sub = 0;
  PARCNP(reference, current, n1, n2, start1, start2, seq, ref_sub, last_sub, status);
  if (status != 0) return;
  const ConductorKind k = conductor_kind(code);
  if (std::int64_t{FLAGS.NextFreeIntegerCore} + k.words > FLAGS.LenDynamicCore) {
    return fail("Insufficient dynamic core@Increase DYSTOR", 8, status);
  }
  const std::int64_t list_start = loan.take_int(k.words) + 1;
  const Slice1<std::int32_t> list = loan.int_slice(list_start, k.words);

  const std::string_view v = trim_right(value);
  const bool letters = v == "ON" || v == "OFF";
  double x = 0.0;
  if (!letters) {
    if (trim_right(command) == "CHANGE") {
      PARRGT(value, x, status);
    } else {
      PARRVL(value, x, status);
    }
    if (status != 0) return;
  }

  std::int32_t count = 0, st = 0;
  select_conductors(code, n1, start1, n2, start2, seq, ref_sub, last_sub, list, count, st);

  if (letters) {
    if (code == 45) return fail("Cannot change status of GVs", 9, status);
    if (code == 47) return fail("Cannot change status of GPs", 10, status);
    const std::string_view letter = v == "ON" ? "A" : "I";
    Slice1<Text<1>> acts = code == 42   ? gar_linearcondacts.all()
                           : code == 43 ? gar_radiativecondacts.all()
                           : code == 44 ? gar_fluidiccondacts.all()
                                        : gar_massflowlinkstatuses.all();
    PARSTZ(list, count, letter, acts, status);
  } else {
    Slice1<double> values = code == 42   ? gar_linearconds.all()
                            : code == 43 ? gar_radiativeconds.all()
                            : code == 44 ? gar_fluidicconds.all()
                            : code == 45 ? gar_vfacconds.all()
                            : code == 46 ? gar_massflowlinkflowrates.all()
                                         : gar_massflowlinkfittinglosses.all();
    PARSTR(list, count, command, x, values, status);
  }
  if (status == 0 && count == 0) {
    fail(no_match_text(code, n1, start1, n2, start2, seq, ref_sub, last_sub, list), 11, status);
  }
}

void PARSTZ(Slice1<std::int32_t> list, std::int32_t count, std::string_view letter, Slice1<Text<1>> letters,
            std::int32_t& status) {
  status = 0;
  const char c = letter.empty() ? ' ' : letter.front();
  for (std::int32_t i = 1; i <= count; ++i) letters(list(i)) = std::string_view(&c, 1);
}

void PARSTR(Slice1<std::int32_t> list, std::int32_t count, std::string_view command, double value,
            Slice1<double> values, std::int32_t& status) {
  status = 0;
  const bool change = trim_right(command) == "CHANGE";
  bool refused = false;
  for (std::int32_t i = 1; i <= count; ++i) {
    double& v = values(list(i));
    if (SLUNDF(v)) {
      SETERX("Entity undefined - possibly defined with model code@Value may be overwritten by model code "
             "expression during solution.",
             3, change ? 1 : 2, "PARSTR");
      if (!change) {
        status = 2;
        continue;
      }
    }
    if (change) {
      v = value;
    } else if (!scale_finite(v, value)) {
      if (!refused) report_scale_not_finite(value, "PARSTR", kScaleNotFinite);
      refused = true;
      status = kScaleNotFinite;
    }
  }
}

}  // namespace tna
