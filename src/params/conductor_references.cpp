// Conductor references of parameter cases: the submodel path, the two node
// lists (or "*" and "*-ONLY") and the optional sequence number of a
// reference such as GL:SUB1:(1,2,3), with the lists in the integer core.
#include "params/conductor_references.h"

#include <string>

#include "params/conductor_walks.h"
#include "params/node_lists.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/submodel_paths.h"
#include "store/text_services.h"

namespace tna {
namespace {

// Message number and status are the same value, so a caller can tell the failures apart by status
// alone. It returns void so that the parser can leave with "return fail(...)".
void fail(const std::string& text, std::int32_t number, std::int32_t& status) {
  SETERX(text, 3, number, "PARCNP");
  status = number;
}

// One node list into the core after NextFreeIntegerCore; status 4 or 5 (the
// number given) when the core cannot hold every node.
void lay_out(std::string_view text, std::int32_t sub, std::int32_t number, std::int32_t& start,
             std::int32_t& count, std::int32_t& status) {
  // PARNDS tells the length of a list only after writing it, so space for every thermal and fluid
  // node is demanded beforehand. A short list is therefore refused too when the core is nearly
  // full.
  const std::int32_t room = FLAGS.NumThermalNodes + FLAGS.NumFluidNodes;
  start = FLAGS.NextFreeIntegerCore + 1;
  count = 0;
  // The sum is taken in 64 bits so that a large core position plus the node count cannot wrap and
  // pass the test.
  if (std::int64_t{start} + room > FLAGS.LenDynamicCore) {
    fail("Insufficient dynamic core@Increase DYSTOR", number, status);
    return;
  }
  PARNDS(text, sub, room, gar_dynamiccoreint.slice(start, room), count, status);
  if (status != 0) return;
  // Only the words used are kept, and nothing is kept when the parser fails. With
  // NextFreeIntegerCore at 100 and three nodes, the list lies at 101 to 103, the index becomes 104
  // and the next list starts at 105.
  FLAGS.NextFreeIntegerCore = start + count;
}

}  // namespace

void PARGNP(Slice1<std::int32_t> scan, std::int32_t ns, Slice1<std::int32_t> partner, std::int32_t np,
            std::int32_t seq, Slice1<std::int32_t> pcs, const Array2<std::int32_t>& heads, std::int32_t first,
            std::int32_t last, std::int32_t nf, std::int32_t nt, std::int32_t row, Slice1<std::int32_t> out,
            std::int32_t& count, std::int32_t& status) {
  status = 0;
  // These directory entries must agree with the word that conductor_kind gives for codes 42, 43
  // and 44.
  const std::int32_t word = row == 1 ? 4 : row == 3 ? 6 : 5;
  conductor_walk::thermal_lists(scan, ns, partner, np, seq, pcs, heads, first, last, nf, nt, row, word,
                                [&](std::int32_t g, std::int32_t, std::int32_t, std::int32_t) {
                                  // count is raised but never reset here, so the caller must set
                                  // it before the first search. This lets select_conductors gather
                                  // the thermal and fluid results in one list.
                                  out(++count) = g;
                                  return true;
                                });
}

void PARGFP(Slice1<std::int32_t> scan, std::int32_t ns, Slice1<std::int32_t> partner, std::int32_t np,
            std::int32_t seq, Slice1<std::int32_t> link_ends, Slice1<std::int32_t> fpcs,
            Slice1<std::int32_t> fheads, std::int32_t first, std::int32_t last, std::int32_t section,
            std::int32_t word, std::int32_t nf, std::int32_t nt, Slice1<Text<1>> thermal_statuses,
            Slice1<std::int32_t> out, std::int32_t& count, std::int32_t& status) {
  status = 0;
  conductor_walk::fluid_lists(scan, ns, partner, np, seq, link_ends, fpcs, fheads, first, last, section, word, nf, nt,
                              thermal_statuses, "PARGFP", [&](std::int32_t g, std::int32_t, std::int32_t, std::int32_t) {
                                out(++count) = g;
                                return true;
                              });
}

// Works from left to right: path, enclosing parentheses, split at the commas, both lists into the
// core, then the sequence number. Failures 6 and 7 thus come when NextFreeIntegerCore has already
// moved past both lists.
void PARCNP(std::string_view reference, std::int32_t current, std::int32_t& n1, std::int32_t& n2,
            std::int32_t& start1, std::int32_t& start2, std::int32_t& seq, std::int32_t& ref_sub,
            std::int32_t& last_sub, std::int32_t& status) {
  status = 0;
  n1 = n2 = start1 = start2 = seq = 0;
  const std::string_view r = trim_right(reference);
  const std::string whole(r);
  const auto L = static_cast<std::int32_t>(r.size());
  std::int32_t colon = 0, paren = 0;
  SQNDEX(r, ":", colon);
  SQNDEX(r, "(", paren);
  std::int32_t position = 1;
  ref_sub = current;
  // A colon counts as the end of a path only when it stands before the "(". Without any "(", paren
  // is 0, no path is resolved and the delimiter test below rejects the reference.
  if (colon > 0 && colon < paren) {
    std::int32_t result = 0, st = 0;
    LSMINT(gar_modeldirectory, kDirWords, FLAGS.NumSubmodels, 0, current, gar_modelnames, r, L, position, result,
           st);
    if (st != 0) return fail("Unrecognised submodel name@" + whole, 2, status);
    ref_sub = result;
  }
  last_sub = ref_sub;
  // The bounds are tested first because an empty reference has L = 0, where neither the indexed
  // character nor r.back() may be read.
  if (position < 1 || position > L || r[static_cast<std::size_t>(position - 1)] != '(' || r.back() != ')') {
    return fail("Node pair not delimited by ()@" + whole, 2, status);
  }
  // 1-based positions within r; text(a, b) is characters a .. b.
  const auto text = [&](std::int32_t a, std::int32_t b) {
    // An empty range is normal input: in "(,5)" the first comma is at 2, so list 1 is text(2, 1).
    return b < a ? std::string_view() : r.substr(static_cast<std::size_t>(a - 1), static_cast<std::size_t>(b - a + 1));
  };
  std::string_view list1, list2, sequence;
  bool has_sequence = false;
  std::int32_t k1 = 0;
  SQNDEX(r, ",", k1);
  if (k1 > 0) {
    list1 = text(position + 1, k1 - 1);
    std::int32_t k = 0;
    // The search starts after the first comma, so k counts from there. For "(1,2,3)", k1 = 3 and k
    // = 2 give k2 = 5, hence list 1 "1", list 2 "2" and sequence "3". Any further comma stays in
    // the sequence text.
    SQNDEX(r.substr(static_cast<std::size_t>(k1)), ",", k);
    if (k > 0) {
      const std::int32_t k2 = k1 + k;
      list2 = text(k1 + 1, k2 - 1);
      sequence = text(k2 + 1, L - 1);
      has_sequence = true;
    } else {
      list2 = text(k1 + 1, L - 1);
    }
  } else {
    // Seven characters are one more than "*-ONLY" has, enough to tell a longer text from it. A
    // single node such as "(5)" and the empty "()" both end as status 3.
    const std::string_view inner = text(position + 1, L - 1).substr(0, 7);
    if (inner == "*") {
      // Directory entry 2 counts the submodels of the subtree, the reference submodel included:
      // submodel 3 with a count of 4 ends at 6. This is the sole difference between "*" and
      // "*-ONLY", as both lay out the same lists.
      last_sub = ref_sub + gar_modeldirectory(2, ref_sub) - 1;
    } else if (inner != "*-ONLY") {
      return fail("Ill-formed node pair reference@" + whole, 3, status);
    }
    list1 = list2 = "*";
  }
  // The lists are held as 256-character texts.
  list1 = list1.substr(0, 256);
  list2 = list2.substr(0, 256);
  lay_out(list1, ref_sub, 4, start1, n1, status);
  if (status != 0) return;
  lay_out(list2, ref_sub, 5, start2, n2, status);
  if (status != 0) return;
  // An empty sequence, as in "(1,2,)", is taken as none given and leaves seq at 0.
  if (!has_sequence || sequence.empty()) return;
  std::int32_t flag = 0, value = 0;
  IINTC2(sequence, static_cast<std::int32_t>(sequence.size()), flag, value);
  if (flag == 0) return fail("Sequence number not an integer@" + std::string(sequence), 6, status);
  // Zero must be refused because seq 0 means every matching conductor to the searches.
  if (value < 1) return fail("Sequence number not valid@" + std::string(sequence), 7, status);
  seq = value;
}

void PARGGV(Slice1<std::int32_t> list1, std::int32_t n1, Slice1<std::int32_t> list2, std::int32_t n2,
            std::int32_t seq, Slice1<std::int32_t> pairs, std::int32_t first, std::int32_t last,
            Slice1<std::int32_t> out, std::int32_t& count, std::int32_t& status) {
  status = 0;
  conductor_walk::gv_pairs(
      list1, n1, list2, n2, seq, pairs, first, last,
      [&](std::int32_t row, std::int32_t, std::int32_t, std::int32_t) { out(++count) = row; },
      [&] {
        SETERX("Error searching node pair list@Contact Central Support", 3, 1, "PARGGV");
        // Nothing after this clears the status within the search, so one report is enough to make
        // the whole call return 1.
        status = 1;
      });
}

ConductorKind conductor_kind(std::int32_t code) {
  // The default takes in 46 and 47 but also every other code, so callers must check the range
  // first, as PARCND does. Doubled sizes leave room for two entries per conductor or link, and the
  // 64-bit product keeps the doubling from overflowing.
  switch (code) {
    case 42: return {4, 1, 2, 2 * std::int64_t{FLAGS.NumLinearConds}};
    case 43: return {6, 3, 3, 2 * std::int64_t{FLAGS.NumRadiativeConds}};
    case 44: return {5, 5, 4, 2 * std::int64_t{FLAGS.NumFluidicConds}};
    case 45: return {7, 0, 0, std::int64_t{FLAGS.NumVfacConds}};
    default: return {17, 0, 1, 2 * std::int64_t{FLAGS.NumMassFlowLinks}};
  }
}

// Turns the submodel range into a range of conductor numbers, then passes the two lists to the
// search that fits the kind. The lists must still lie in the core where PARCNP put them.
void select_conductors(std::int32_t code, std::int32_t n1, std::int32_t start1, std::int32_t n2,
                       std::int32_t start2, std::int32_t seq, std::int32_t ref_sub, std::int32_t last_sub,
                       Slice1<std::int32_t> out, std::int32_t& count, std::int32_t& status) {
  status = 0;
  const ConductorKind k = conductor_kind(code);
  // A submodel's directory entry is the last number before its own conductors. With 10 for ref_sub
  // and 25 for the submodel after last_sub, the scope is 11 to 25; equal entries give last <
  // first, an empty scope.
  const std::int32_t first = gar_modeldirectory(k.word, ref_sub) + 1;
  const std::int32_t last = gar_modeldirectory(k.word, last_sub + 1);
  const std::int32_t nt = FLAGS.NumThermalNodes, nf = FLAGS.NumFluidNodes;
  const Slice1<std::int32_t> l1 = gar_dynamiccoreint.slice(start1, n1), l2 = gar_dynamiccoreint.slice(start2, n2);
  if (code == 45) {
    PARGGV(l1, n1, l2, n2, seq, gar_vfaccondnodepairs.all(), first, last, out, count, status);
    return;
  }
  // GF is held by the node its heat flows into: list 2 is scanned.
  const bool swapped = code == 44;
  const Slice1<std::int32_t> scan = swapped ? l2 : l1, partner = swapped ? l1 : l2;
  // The counts must be exchanged together with the lists, or a slice would be walked with the
  // other list's length.
  const std::int32_t ns = swapped ? n2 : n1, np = swapped ? n1 : n2;
  // Row 0 marks mass-flow links, which are searched for in the fluid lists alone. For the other
  // kinds the fluid search below appends to what this one found.
  if (k.row != 0) {
    PARGNP(scan, ns, partner, np, seq, gar_pcsthermal.all(), gar_pcsptrsthermal, first, last, nf, nt, k.row, out,
           count, status);
  }
  PARGFP(scan, ns, partner, np, seq, gar_massflowlinkcondnodepairs.all(), gar_pcsfluid.all(), gar_pcsptrsfluid.all(),
         first, last, k.section, k.word, nf, nt, gar_thermalnodestatuses.all(), out, count, status);
}

}  // namespace tna
