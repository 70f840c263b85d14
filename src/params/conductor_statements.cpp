// Conductor statements of parameter cases: the status letters written by ON
// and OFF, and the values set by CHANGE or multiplied by SCALE, with the
// undefined values reported.
#include "params/conductor_statements.h"

#include <algorithm>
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

// Whether each conductor of selected(1 .. count) joins, in the model as
// given, a node of given1 to one of given2 (sorted internal indices): the
// conductor the reference names when ties are not taken into account. Ties
// move no entry: every end still lists the conductor in its own part of the
// connection lists (a thermal node's three sections lie from its head, each
// closed by a link word and a 0; a fluid node's in its own list), only the
// entries naming a tied node name its master. A GF conductor is named from
// the node its heat flows into (list 2, where it is listed positive). GV
// pairs and mass-flow links keep the nodes as given, so a selection through
// masters never holds one the reference named.
bool named_as_given(std::int32_t code, const std::vector<std::int32_t>& given1,
                    const std::vector<std::int32_t>& given2, Slice1<std::int32_t> selected, std::int32_t count) {
  if (code < 42 || code > 44 || count < 1) return false;
  const std::int32_t fluid_section = conductor_kind(code).section, thermal_section = fluid_section - 1;
  std::vector<std::int32_t> wanted;
  for (std::int32_t k = 1; k <= count; ++k) wanted.push_back(selected(k));
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  struct End {
    std::int32_t node, listed;  // listed: the conductor number as the end lists it
  };
  std::vector<std::vector<End>> ends(wanted.size());
  const auto note = [&](std::int32_t node, std::int32_t listed) {
    const std::int32_t g = listed < 0 ? -listed : listed;
    const auto at = std::lower_bound(wanted.begin(), wanted.end(), g);
    if (at != wanted.end() && *at == g) ends[static_cast<std::size_t>(at - wanted.begin())].push_back({node, listed});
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
      // Not laid out as loading builds it: no claim is made.
      if (at < 1 || at + 1 > used || pcs(at) >= 0 || pcs(at + 1) != 0) return false;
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
  const auto in = [](const std::vector<std::int32_t>& list, std::int32_t node) {
    return std::binary_search(list.begin(), list.end(), node);
  };
  for (const std::vector<End>& e : ends) {
    if (e.size() != 2) return false;
    bool named = false;
    for (int a = 0; a < 2 && !named; ++a) {
      const End& scanned = e[static_cast<std::size_t>(a)];
      const End& other = e[static_cast<std::size_t>(1 - a)];
      named = code == 44 ? scanned.listed > 0 && in(given2, scanned.node) && in(given1, other.node)
                         : in(given1, scanned.node) && in(given2, other.node);
    }
    if (!named) return false;
  }
  return true;
}

// The text of an empty selection. A tied node has no conductors of its own
// (they are listed at its master): when the same reference with each tied
// node read as its master selects only the conductors the reference names
// in the model as given, the text says which node is tied and to which
// master, and how the conductor is reached: by the master's number, or,
// where a master lies outside the reference submodel's subtree (which its
// node lists cannot name), only by (*) of a submodel whose subtree holds
// the conductor's owner and both its ends. Where the masters' numbers
// would select another conductor, or nothing, the text is the plain one.
// The retry writes the lists in place and selects into out; the caller uses
// neither afterwards.
std::string no_match_text(std::int32_t code, std::int32_t n1, std::int32_t start1, std::int32_t n2, std::int32_t start2,
                          std::int32_t seq, std::int32_t ref_sub, std::int32_t last_sub, Slice1<std::int32_t> out) {
  const std::string plain = "No matching conductors found";
  const std::int32_t subtree_end = ref_sub + gar_modeldirectory(2, ref_sub) - 1;
  std::string tie, outside_tie;
  bool any_tied = false;
  const auto resolved = [&](std::int32_t start, std::int32_t n) {
    std::vector<std::int32_t> nodes;
    nodes.reserve(static_cast<std::size_t>(n));
    for (std::int32_t k = 0; k < n; ++k) {
      const std::int32_t i = gar_dynamiccoreint(start + k);
      const std::int32_t master = master_of(i);
      if (master == 0) {
        nodes.push_back(i);
        continue;
      }
      if (!any_tied) tie = tie_text(i);
      any_tied = true;
      const std::int32_t m = NDSSMD(master);
      if (outside_tie.empty() && (m < ref_sub || m > subtree_end)) outside_tie = tie_text(i);
      nodes.push_back(master);
    }
    std::sort(nodes.begin(), nodes.end());
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    return nodes;
  };
  const auto given = [](std::int32_t start, std::int32_t n) {
    std::vector<std::int32_t> nodes;
    for (std::int32_t k = 0; k < n; ++k) nodes.push_back(gar_dynamiccoreint(start + k));
    std::sort(nodes.begin(), nodes.end());
    return nodes;
  };
  const std::vector<std::int32_t> list1 = resolved(start1, n1), list2 = resolved(start2, n2);
  if (!any_tied) return plain;
  const std::vector<std::int32_t> given1 = given(start1, n1), given2 = given(start2, n2);
  const auto put = [](const std::vector<std::int32_t>& nodes, std::int32_t start) {
    for (std::size_t k = 0; k < nodes.size(); ++k) gar_dynamiccoreint(start + static_cast<std::int64_t>(k)) = nodes[k];
    return static_cast<std::int32_t>(nodes.size());
  };
  const std::int32_t m1 = put(list1, start1), m2 = put(list2, start2);
  std::int32_t count = 0, status = 0;
  select_conductors(code, m1, start1, m2, start2, seq, ref_sub, last_sub, out, count, status);
  if (!named_as_given(code, given1, given2, out, count)) return plain;
  if (!outside_tie.empty()) {
    return plain + "@" + outside_tie +
           ", which lies outside the reference submodel's subtree: only (*) of a submodel whose subtree holds the "
           "conductor's owner and both its ends reaches the conductor";
  }
  return plain + "@" + tie + ": a tied node's conductors are named by its master's number";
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
