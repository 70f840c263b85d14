// Node numbers, aliases, node reference texts and node selections. A "#"
// list is parsed again for every node tested; nothing is cached.
#include "store/node_references.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "platform/text.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/search_sort.h"
#include "store/submodel_paths.h"

namespace tna {
namespace {

// Internal indices run through the thermal nodes and then the fluid nodes, so this sum is the
// highest valid index. The cast comes before the addition so that the sum is formed in 64 bits.
std::int64_t node_count() { return static_cast<std::int64_t>(FLAGS.NumThermalNodes) + FLAGS.NumFluidNodes; }

// Eleven characters hold any 32-bit value: a sign and ten digits.
std::string decimal(std::int32_t n) { return std::string(trim_right(IToC(n, 11))); }

// The caller's context, the fixed text, cut to the message's length.
std::string context_text(std::string_view context, std::string_view fixed, std::size_t length) {
  std::string t = std::string(trim_right(context)) + std::string(fixed);
  if (t.size() > length) t.resize(length);
  return t;
}

// The internal indices of one kind owned by the scanned submodels: the
// subtree of r for r > 0, submodel -r alone for r < 0.
struct IndexRange {
  // Both ends are inclusive; first > last means no nodes, and a loop over the range then does
  // nothing.
  std::int32_t first, last;
};
// The directory word of submodel m is the number of nodes before its own, so its nodes end where
// the word of the next submodel begins. A subtree occupies consecutive submodel numbers, m itself
// included. With r = 3, a subtree size of 2 and words 10 at submodel 3 and 25 at submodel 5, the
// range is 11..25. The indices count within one kind; LSCHND adds the offset for fluid nodes.
IndexRange scanned(std::int32_t word, std::int32_t r) {
  const std::int32_t m = std::abs(r);
  const std::int32_t end = r > 0 ? m + gar_modeldirectory(kDirSubtree, m) : m + 1;
  return {gar_modeldirectory(word, m) + 1, gar_modeldirectory(word, end)};
}

}  // namespace

// Thermal nodes are searched first, so a number present in both kinds yields the thermal node.
// This is the inverse of NODNUM within one submodel.
std::int32_t INTNOD(std::int32_t m, std::int32_t n) {
  if (m < 1 || m > FLAGS.NumSubmodels) {
    SETERX("Invalid submodel", 2, 2, "INTNOD");
    return 0;
  }
  std::int32_t status = 0, found = 0, pos = 0;
  const std::int32_t t0 = gar_modeldirectory(kDirThermalNodes, m);
  const std::int32_t nt = gar_modeldirectory(kDirThermalNodes, m + 1) - t0;
  // The position found is relative to the slice, hence t0 is added back. The max keeps a negative
  // count from reaching slice.
  SRFNDI(gar_thermalnodenums.slice(t0 + 1, std::max(nt, 0)), nt, n, status, found, pos);
  if (found == 1) return t0 + pos;
  const std::int32_t f0 = gar_modeldirectory(kDirFluidNodes, m);
  const std::int32_t nf = gar_modeldirectory(kDirFluidNodes, m + 1) - f0;
  SRFNDI(gar_fluidnodenums.slice(f0 + 1, std::max(nf, 0)), nf, n, status, found, pos);
  // With 100 thermal nodes, f0 = 4 and pos = 2 the internal index is 106.
  if (found == 1) return FLAGS.NumThermalNodes + f0 + pos;
  SETERX("Node node found", 2, 1, "INTNOD");
  return 0;
}

std::int32_t NODNUM(std::int32_t i) {
  if (i < 1 || i > node_count()) {
    SETERX("Invalid node number - out of range", 2, 1, "NODNUM");
    return 0;
  }
  const std::int32_t nt = FLAGS.NumThermalNodes;
  // Index 106 with 100 thermal nodes reads fluid entry 6.
  return i <= nt ? gar_thermalnodenums(i) : gar_fluidnodenums(i - nt);
}

void LNDREF(std::int32_t i, std::int32_t& length, std::int32_t& n, TextRef path, std::int32_t& status) {
  // Checked here although NODNUM checks too: NODNUM would only warn and return 0, while this
  // caller treats a bad index as an internal error.
  if (i < 1 || i > node_count()) {
    SETERX("LNDREF: Fatal internal routine error@Invalid internal node number - contact Central Support", 4, 10,
           "LNDREF");
    return;
  }
  n = NODNUM(i);
  LSUBMD("ALL", NDSSMD(i), length, path, status);
}

std::string node_reference(std::int32_t i) {
  const std::string name = SUBMDN(i, "SUBMODEL");
  const std::string full = SUBMDN(i, "ALL");
  const std::string number = decimal(NODNUM(i));
  const std::string_view name_text = trim_right(name);
  const std::string_view path = trim_right(full);
  // Only the lengths are compared: a path no longer than the submodel's own name has no parent in
  // front of it, which marks the main model.
  if (name_text.size() == path.size()) return "Node " + number + " in main model";
  // 253 characters and the three dots make 256, so a path of 300 characters is shown in 256.
  const std::string shown = path.size() >= 256 ? std::string(path.substr(0, 253)) + "..." : std::string(path);
  return "Node " + number + " in model " + std::string(name_text) + " (" + shown + ")";
}

void MESBLD(std::int32_t i, TextRef text) {
  if (i == 0) return;
  const std::string reference = node_reference(i);
  // This is a 0-based offset: for "abc" it is 4, which leaves index 3 as the blank.
  const std::size_t start = trim_right(text.view()).size() + 1;  // one blank after the text
  // No room is left for even one character after the blank, so text stays as it is.
  if (start >= text.size()) return;
  TextRef(text.data() + start, text.size() - start).assign(reference);
}

// n is cleared first and set only on a match, because LKFNUM takes 0 to mean an unknown alias. A
// submodel without aliases is an ordinary miss, not an error.
void LGTALI(std::int32_t m, std::string_view alias, std::int32_t& n, std::int32_t& status) {
  n = 0;
  status = 0;
  if (m < 1 || m > FLAGS.NumSubmodels) {
    status = 2;
    return;
  }
  const std::int32_t a0 = gar_modeldirectory(kDirNodeAliases, m);
  const std::int32_t count = gar_modeldirectory(kDirNodeAliases, m + 1) - a0;
  if (count <= 0) return;
  std::int32_t st = 0, found = 0, pos = 0;
  SOFNDZ(gar_nodealiasnames.slice(a0 + 1, count), count, alias, st, found, pos);
  if (found == 1) n = gar_nodealiasnumbers(a0 + pos);
}

// The tests run from cheap to costly: selector, submodel of the node, blank label, then list or
// label text. A node outside the selected submodels returns false with status 0 before zlabel is
// looked at, so a malformed list goes unreported for it.
bool NDOFZL(std::int32_t p, std::int32_t nsub, std::int32_t nt, std::int32_t i, std::int32_t report,
            std::string_view context, std::string_view zlabel, std::int32_t& status) {
  status = 0;
  std::int32_t lo = 0, hi = 0, selection = 0;
  if (p >= 1 && p <= nsub) {
    lo = p;
    // The subtree size counts p itself: p = 3 with size 2 selects submodels 3..4.
    hi = p + gar_modeldirectory(kDirSubtree, p) - 1;
    // LKFNUM needs a plain submodel number as the default for groups without a prefix, so p = 5
    // and p = -5 both pass 5.
    selection = p;
  } else if (p <= -1 && p >= -nsub) {
    lo = hi = selection = -p;
  } else {
    status = 1;
    if (report != 0) {
      SETERX(context_text(context, ": Illegal current model number@Contact central support", 100), 3, 1, "NDOFZL");
    }
    return false;
  }
  const std::int32_t s = NDSSMD(i);
  if (s < lo || s > hi) return false;
  const std::string_view label = trim_right(zlabel);
  const std::size_t first = label.find_first_not_of(' ');
  if (first == std::string_view::npos) return true;
  if (label[first] == '#') {
    if (label.size() > static_cast<std::size_t>(kZlabelLength)) {
      status = 2;
      if (report != 0) {
        SETERX(context_text(context, ": ZLABEL too long@ ZLABEL must be less than 512 chars.", 100), 3, 2, "NDOFZL");
      }
      return false;
    }
    bool result = false;
    LKFNUM(selection, gar_modeldirectory, kDirWords, nsub, i, report, context, gar_modelnames, zlabel, result,
           status);
    return result;
  }
  const Text<24>& node_label = i <= nt ? gar_thermalnodelabels(i) : gar_fluidnodelabels(i - nt);
  // Only trailing blanks were trimmed, so leading blanks of zlabel must also occur in the node's
  // label. The comparison is case-sensitive.
  return node_label.view().find(label) != std::string_view::npos;
}

// Groups end at ";", items at "," or "-". For "#1-5,8;SUB:3" the first group ends at position 7;
// "1" opens a range, "5" closes it, and node 3 of submodel p matches there. Evaluation stops at
// the first match, so later mistakes are not seen: "#5,9-2" is true with status 0 for node 5 but
// gives status 2 for node 7.
void LKFNUM(std::int32_t p, const Array2<std::int32_t>& directory, std::int32_t nwords, std::int32_t nsub,
            std::int32_t i, std::int32_t report, std::string_view context, TextSlice names, std::string_view zlabel,
            bool& result, std::int32_t& status) {
  result = false;
  status = 0;
  // Records the status and reports it, but does not leave LKFNUM; each use must be followed by a
  // return.
  auto fail = [&](std::int32_t code, std::string_view fixed) {
    status = code;
    if (report != 0) SETERX(context_text(context, fixed, 100), 3, code, "LKFNUM");
  };
  const std::int32_t u = NODNUM(i);
  const std::int32_t s = NDSSMD(i);

  std::string work(kZlabelLength, ' ');
  std::int32_t inquote = 0, length = 0;
  SDBLKX(zlabel, inquote, work, length);
  // A quote left open makes the length that of the whole field; the work
  // text holds no more than its own 512 characters.
  const std::int32_t L = std::min(length, kZlabelLength);
  const std::string_view text(work.data(), static_cast<std::size_t>(L));
  auto char_at = [&](std::int32_t k) { return text[static_cast<std::size_t>(k - 1)]; };

  std::int32_t pos = 2;  // after the "#"
  LoopGuard groups("LKFNUM");
  while (pos <= L) {
    groups.tick();
    const std::size_t semicolon = text.find(';', static_cast<std::size_t>(pos - 1));
    // The 1-based position of the ";", or one past the text for the last group, so that a group's
    // characters always end at group_end - 1.
    const auto group_end = static_cast<std::int32_t>(semicolon == std::string_view::npos ? L + 1 : semicolon + 1);
    const std::size_t colon = text.find(':', static_cast<std::size_t>(pos - 1));
    std::int32_t group_model = p;
    // A colon at or after group_end belongs to a later group and must not be taken as this one's
    // prefix.
    if (colon != std::string_view::npos && static_cast<std::int32_t>(colon) + 1 < group_end) {
      // The prefix is resolved within the group's own text.
      std::int32_t st = 0;
      // The text is passed from its first character so that pos counts the same way on both sides.
      // The items are read from pos afterwards, so it must then stand behind the prefix.
      LSMINT(directory, nwords, nsub, report, p, names, text.substr(0, static_cast<std::size_t>(group_end - 1)),
             group_end - 1, pos, group_model, st);
      if (st != 0) {
        status = st;
        return;
      }
    }
    // Items of a group for another submodel are skipped unread, so mistakes in them are not
    // reported for this node.
    if (group_model != s) {
      pos = group_end + 1;
      continue;
    }
    bool range_open = false;
    std::int32_t range_first = 0;
    LoopGuard items("LKFNUM");
    for (;;) {
      items.tick();
      std::int32_t e = pos;
      while (e <= L && char_at(e) != ',' && char_at(e) != '-' && char_at(e) != ';') ++e;
      // A blank stands for the end of the text, where no delimiter exists.
      const char delimiter = e <= L ? char_at(e) : ' ';
      const std::string_view value = text.substr(static_cast<std::size_t>(pos - 1), static_cast<std::size_t>(e - pos));
      std::int32_t v = 0, digits = 0;
      const auto value_length = static_cast<std::int32_t>(value.size());
      if (value_length <= kZlabelValueLength) IINTC2(value, value_length, digits, v);
      // No digits means that the value is not a number and may be an alias. A value over the
      // length limit is never converted, so it arrives here too and is rejected.
      if (digits == 0) {
        std::int32_t st = 0;
        if (value_length <= kZlabelValueLength) LGTALI(group_model, value, v, st);
        if (value_length > kZlabelValueLength || v == 0) {
          fail(1, ": Unrecognised sub-model / alias in ZLABEL@" + std::string(value));
          return;
        }
      }
      if (delimiter == '-') {
        if (range_open) {
          fail(3, ": Illegal range construct in ZLABEL@Consecutive dashes as delimiters");
          return;
        }
        range_open = true;
        range_first = v;
      } else if (range_open) {
        // Equal ends are allowed: "5-5" selects node 5 alone.
        if (v < range_first) {
          fail(2, ": Illegal range construct in ZLABEL@Second value less than first");
          return;
        }
        range_open = false;
        if (range_first <= u && u <= v) result = true;
      } else if (v == u) {
        result = true;
      }
      if (result) return;
      pos = e + 1;
      // The test of pos lets a list end in a comma: in "#5," pos becomes 4 with L = 3, and no
      // empty item is read.
      if (delimiter == ';' || delimiter == ' ' || pos > L) break;
    }
    // A range is still open here only when the dash was the last character of the text, as in
    // "#7-".
    if (range_open) {
      fail(4, ": Illegal range construct in ZLABEL@No upper limit on range");
      return;
    }
  }
}

// r chooses the submodels that are scanned and p the selector each node must pass, so the result
// lies in both. On failure, list and count keep the nodes accepted so far.
void LSCHND(std::int32_t p, std::int32_t capacity, std::string_view type, std::int32_t with_x,
            std::string_view context, std::int32_t r, std::string_view zlabel, std::int32_t& status,
            Slice1<std::int32_t> list, std::int32_t& count) {
  status = 0;
  count = 0;
  const std::int32_t nsub = FLAGS.NumSubmodels;
  const std::int32_t nt = FLAGS.NumThermalNodes;
  // The 64-bit llabs keeps the most negative 32-bit value well defined. p = 0 passes this test but
  // is refused by NDOFZL at the first node tested.
  if (r == 0 || std::llabs(r) > nsub || std::llabs(p) > nsub) {
    status = 1;
    SETERX(context_text("Invalid submodel reference@Getting node list@@" + std::string(trim_right(context)),
                        " called", 130),
           3, 1, "LSCHND");
    return;
  }
  const std::int64_t room = std::min<std::int64_t>(capacity, list.size());
  // Appends the accepted nodes of one kind; false after a failure.
  auto pass = [&](IndexRange range, std::int32_t offset, bool skip_x, std::int32_t full_message) {
    for (std::int32_t k = range.first; k <= range.last; ++k) {
      // k indexes the thermal statuses, so skip_x must stay false for the fluid pass.
      if (skip_x && gar_thermalnodestatuses(k) == "X") continue;
      std::int32_t st = 0;
      const bool accepted = NDOFZL(p, nsub, nt, offset + k, 1, context, zlabel, st);
      // NDOFZL has already reported the failure; whatever its code, the caller sees 1.
      if (st != 0) {
        status = 1;
        return false;
      }
      if (!accepted) continue;
      // Tested only when another node has been accepted, so a list filled exactly is still a
      // success.
      if (count >= room) {
        status = 1;
        SETERX(context_text(context,
                            ": Not enough room to store node list@Increase array size or DYSTOR as appropriate", 130),
               3, full_message, "LSCHND");
        return false;
      }
      list(++count) = offset + k;
    }
    return true;
  };
  const bool thermal = text_equal(type, "THERMAL") || text_equal(type, "BOTH");
  const bool fluid = text_equal(type, "FLUID") || text_equal(type, "BOTH");
  if (thermal && nt > 0 && !pass(scanned(kDirThermalNodes, r), 0, with_x == 0, 2)) return;
  // The returned value is not needed, as pass has already set status.
  if (fluid && FLAGS.NumFluidNodes > 0 && status == 0) pass(scanned(kDirFluidNodes, r), nt, false, 3);
}

}  // namespace tna
