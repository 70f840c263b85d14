// Node lists of parameter-case references. A "#" list flags the selected
// nodes in the list itself (entry i set to i) and moves them to the front at
// the end, so it needs no work space and never yields a node twice.
#include "params/node_lists.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "params/constant_statements.h"
#include "platform/edit.h"
#include "platform/text.h"
#include "store/array_fills.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/node_references.h"
#include "store/packed_store.h"
#include "store/search_sort.h"
#include "store/submodel_paths.h"
#include "store/text_services.h"

namespace tna {
namespace {

// Turns the text of a node reference into internal node indices: thermal nodes by their own index,
// fluid nodes by theirs plus the number of thermal nodes, so a list comes out ascending. PARNDS
// strips a submodel prefix and branches on the first character left. Plain numbers and aliases
// give one node, asterisk forms give whole submodels. Quoted texts and character constants go to
// NDSOZL, which matches labels or hands a "#" list to LNDSZL. Both PARNDS and NDSOZL refuse a list
// shorter than the model's node count before anything is written, because label matching appends
// without checking the capacity.
constexpr std::size_t kReference = 256;

// The sum is formed in 64 bits, so two large 32-bit counts cannot overflow before the comparison
// with a capacity.
std::int64_t node_count() { return std::int64_t{FLAGS.NumThermalNodes} + FLAGS.NumFluidNodes; }

void report(std::string_view text, std::int32_t number, std::string_view routine) {
  SETERX(text, 3, number, routine);
}

std::string missing_node_text(std::int32_t number) {
  return "Node does not exist in sub-model@Node Number: " + edit_I(number, 10);
}

// Appends the thermal, then the fluid internal indices of the submodel rows
// first..last whose label contains text.
void append_rows(std::int32_t first, std::int32_t last, std::string_view text, Slice1<std::int32_t> list,
                 std::int32_t& count) {
  const std::int32_t nt = FLAGS.NumThermalNodes;
  // A directory row holds the number of nodes before its submodel, so the nodes of rows first to
  // last run from the entry of first plus 1 to the entry of row last + 1. The directory must
  // therefore have a row after the last submodel.
  for (std::int32_t i = gar_modeldirectory(kDirThermalNodes, first) + 1;
       i <= gar_modeldirectory(kDirThermalNodes, last + 1); ++i) {
    if (gar_thermalnodelabels(i).view().find(text) != std::string_view::npos) list(++count) = i;
  }
  for (std::int32_t f = gar_modeldirectory(kDirFluidNodes, first) + 1; f <= gar_modeldirectory(kDirFluidNodes, last + 1);
       ++f) {
    if (gar_fluidnodelabels(f).view().find(text) != std::string_view::npos) list(++count) = nt + f;
  }
}

// The part of text before its first single quote: a submodel prefix never
// reaches into a quoted text.
std::string_view before_quote(std::string_view text) { return text.substr(0, text.find('\'')); }

// The text of the p-th character constant of submodel w, at most the
// length of text: status 0, or -1 when it cannot be read.
void constant_text(std::int32_t w, std::int32_t p, std::string& text, std::int32_t& length, std::int32_t& status) {
  std::int64_t first = 0;
  std::int32_t full = 0;
  text.assign(text.size(), ' ');
  length = 0;
  // Status is set to failure in advance, so the early return below reports -1 with a blank text
  // and length 0.
  status = -1;
  if (!character_constant_text(w, p, first, full)) return;
  status = 0;
  // The position first counts characters through elements of 133 characters each. Position 133 is
  // column 133 of element 1; position 134 gives 133 % 133 + 1 = column 1 and 133 / 133 + 1 =
  // element 2.
  std::int32_t col = static_cast<std::int32_t>((first - 1) % 133 + 1);
  std::int32_t elem = static_cast<std::int32_t>((first - 1) / 133 + 1);
  // A constant longer than the caller's buffer is cut to the buffer's size without an error.
  std::int32_t n = std::min(full, static_cast<std::int32_t>(text.size()));
  length = n;
  if (n > 0) SMOVAV(TextSlice(gar_userconstvalueschar), character_constant_elements(), col, elem, n, text);
}

// Flags the nodes of submodel g itself numbered lo to hi.
void flag_range(std::int32_t g, std::int32_t lo, std::int32_t hi, Slice1<std::int32_t> list, std::int32_t capacity) {
  // Every node of the submodel is looked at, so user numbers need not be in order. A number in lo
  // to hi that belongs to no node is passed over silently, and flagging a node twice stores the
  // same value again.
  const std::int32_t nt = FLAGS.NumThermalNodes;
  for (std::int32_t i = gar_modeldirectory(kDirThermalNodes, g) + 1; i <= gar_modeldirectory(kDirThermalNodes, g + 1);
       ++i) {
    const std::int32_t n = gar_thermalnodenums(i);
    if (n >= lo && n <= hi && i <= capacity) list(i) = i;
  }
  for (std::int32_t f = gar_modeldirectory(kDirFluidNodes, g) + 1; f <= gar_modeldirectory(kDirFluidNodes, g + 1);
       ++f) {
    const std::int32_t n = gar_fluidnodenums(f);
    if (n >= lo && n <= hi && nt + f <= capacity) list(nt + f) = nt + f;
  }
}

}  // namespace

// On success list(1 .. count) holds the selected nodes. Statuses from the prefix search, NDSOZL
// and LNDSZL are passed on unchanged and may coincide with the numbers set here, so the reported
// message tells the cases apart, not the status alone.
void PARNDS(std::string_view text, std::int32_t current, std::int32_t capacity, Slice1<std::int32_t> list,
            std::int32_t& count, std::int32_t& status) {
  count = 0;
  status = 0;
  const std::int32_t nsub = FLAGS.NumSubmodels;
  if (capacity < node_count()) {
    status = 1;
    report("Node list is too short for data@Contact central support", 1, "PARNDS");
  }
  if (current < 1 || current > nsub) {
    status = 2;
    report("Model number is invalid@Contact central support", 2, "PARNDS");
  }
  // Both argument checks run before this return, so two bad arguments give two messages and status
  // 2.
  if (status != 0) return;

  const std::string_view reference = trim_right(text.substr(0, std::min(text.size(), kReference)));
  // Without a colon these defaults stand: the working submodel is current and the body starts at
  // character 1.
  std::int32_t colon = 0, w = current, position = 1;
  SQNDEX(reference, ":", colon);
  if (colon > 0) {
    const std::string_view prefix = before_quote(reference);
    LSMINT(gar_modeldirectory, kDirWords, nsub, 1, current, gar_modelnames, prefix,
           static_cast<std::int32_t>(prefix.size()), position, w, status);
    if (status != 0) return;
  }
  const std::string_view body = reference.substr(static_cast<std::size_t>(position - 1));
  const auto n = static_cast<std::int32_t>(body.size());
  // A body may be empty; the blank stands in for its first character and sends it to the name
  // branch.
  const char first = body.empty() ? ' ' : body[0];

  if (first >= '0' && first <= '9') {
    std::int32_t flag = 0, number = 0;
    IINTC2(body, n, flag, number);
    if (flag == 0) {
      status = 4;
      report("Unrecognised format for node reference@" + std::string(body), 4, "PARNDS");
      return;
    }
    const std::int32_t i = INTNOD(w, number);
    if (i > 0) {
      list(1) = i;
      count = 1;
    } else {
      status = 3;
      report(missing_node_text(number), 3, "PARNDS");
    }
  } else if (first == '*') {
    std::int32_t last = w;
    if (body == "*") {
      // The subtree entry counts the submodel itself: with w = 3 and an entry of 4, rows 3 to 6
      // are taken. For "*-ONLY" last stays w.
      last = w + gar_modeldirectory(kDirSubtree, w) - 1;
    } else if (body != "*-ONLY") {
      status = 5;
      report("Unrecognised format for node reference@" + std::string(body), 5, "PARNDS");
      return;
    }
    // The empty text is found in every label, so this takes all nodes of the rows.
    append_rows(w, last, "", list, count);
  } else if (first == '\'') {
    if (body[static_cast<std::size_t>(n - 1)] != '\'') {
      status = 6;
      report("String not terminated with quote@" + std::string(body), 6, "PARNDS");
      return;
    }
    // Two quotes with nothing between them give an empty text, which matches every label of the
    // submodel and its subtree.
    const std::string_view inner = n > 2 ? body.substr(1, static_cast<std::size_t>(n - 2)) : std::string_view();
    NDSOZL(inner, w, list, capacity, 1, count, status, static_cast<std::int32_t>(inner.size()));
  } else {
    std::int32_t number = 0, st = 0;
    LGTALI(w, body, number, st);
    // An alias is tried before a constant, so it wins when both have the same name. Once it yields
    // a number, a missing node is an error and the constants are not searched.
    if (st == 0 && number > 0) {
      const std::int32_t i = INTNOD(w, number);
      if (i > 0) {
        list(1) = i;
        count = 1;
      } else {
        status = 7;
        report(missing_node_text(number), 7, "PARNDS");
      }
      return;
    }
    // A character user constant of the working submodel holding a selection.
    const std::int32_t names = gar_modeldirectory(kDirCharNames, w);
    // The character constants of w run from its own start entry up to where the constants of the
    // next row begin, so the difference is their count.
    const std::int32_t nc = gar_modeldirectory(kDirConstantNames, w + 1) - names;
    std::int32_t found = 0, p = 0;
    if (nc > 0 && body.size() <= 18) {
      SOFNDZ(gar_userconstnames.slice(names + 1, nc), nc, body, st, found, p);
    }
    if (found == 0) {
      status = nc > 0 ? 8 : 9;
      report("NodeSpec cannot be interpreted@Not recognised as valid format or value", status, "PARNDS");
      return;
    }
    std::string selection(kReference, ' ');
    std::int32_t length = 0;
    constant_text(w, p, selection, length, status);
    if (status != 0) return;
    NDSOZL(std::string_view(selection).substr(0, static_cast<std::size_t>(length)), w, list, capacity, 1, count,
           status, length);
  }
}

// A positive sub searches that submodel and its subtree, a negative one only submodel -sub. The
// match is a plain substring test on the label. No match is not an error: count is 0 and status 0.
void NDSOZL(std::string_view text, std::int32_t sub, Slice1<std::int32_t> list, std::int32_t capacity,
            std::int32_t report_flag, std::int32_t& count, std::int32_t& status, std::int32_t length) {
  count = 0;
  status = 0;
  if (capacity < node_count()) {
    status = 1;
    if (report_flag != 0) report("Node list is too short for data@Contact central support", 1, "NDSOZL");
    return;
  }
  const std::string_view t = text.substr(0, static_cast<std::size_t>(std::clamp<std::int32_t>(
                                                length, 0, static_cast<std::int32_t>(text.size()))));
  if (!t.empty() && t[0] == '#') {
    LNDSZL(sub, report_flag, "NDSOZL", t, list, capacity, count, status);
    return;
  }
  const std::int32_t nsub = FLAGS.NumSubmodels;
  std::int32_t first = 0, last = 0;
  if (sub >= 1 && sub <= nsub) {
    first = sub;
    last = sub + gar_modeldirectory(kDirSubtree, sub) - 1;
  } else if (sub <= -1 && sub >= -nsub) {
    first = last = -sub;
  } else {
    status = 2;
    if (report_flag != 0) report("Invalid model number@Contact central support", 2, "NDSOZL");
    return;
  }
  append_rows(first, last, t, list, count);
}

// Reads groups separated by ";", each with an optional submodel prefix ending in ":", and in them
// numbers or aliases separated by "," or joined by "-" to a range. In "#1,5-8" node 1 and nodes 5
// to 8 are flagged. The result is in index order, not in the order of the text.
void LNDSZL(std::int32_t sub, std::int32_t report_flag, std::string_view caller, std::string_view text,
            Slice1<std::int32_t> list, std::int32_t capacity, std::int32_t& count, std::int32_t& status) {
  count = 0;
  status = 0;
  const std::string name(trim_right(caller));
  // The status is set even when reporting is off; the loops end on it.
  auto fail = [&](std::int32_t number, const std::string& message) {
    status = number;
    if (report_flag != 0) SETERX(name + message, 3, number, "LNDSZL");
  };
  std::string work(text.size(), ' ');
  std::int32_t inquote = 0, L = 0;
  SDBLKX(text, inquote, work, L);
  const std::string_view all = std::string_view(work).substr(0, static_cast<std::size_t>(L));
  if (L > kHashListLength) {
    fail(1, ": Unrecognised sub-model / alias in ZLABEL@" + std::string(all));
    return;
  }
  // The sign of sub has no effect here, since an item selects nodes of one submodel itself and not
  // of its subtree.
  const std::int32_t g0 = std::abs(sub);
  // The flags live in the first capacity entries (no more than the list holds).
  const auto fill = static_cast<std::int32_t>(std::clamp<std::int64_t>(capacity, 0, list.size()));
  // The final scan takes any entry equal to its own index as selected, so values left from earlier
  // use must be cleared first.
  if (fill > 0) {
    std::int32_t st = 0;
    SZEROI(fill, list, st);
  }
  // Positions are 1-based, as in the text of the list.
  auto at = [&](std::int32_t p) { return all[static_cast<std::size_t>(p - 1)]; };
  auto find_from = [&](char c, std::int32_t from, std::int32_t to) {
    for (std::int32_t p = from; p <= to; ++p) {
      if (at(p) == c) return p;
    }
    return 0;
  };
  // Position 1 is the "#".
  std::int32_t p = 2;
  LoopGuard groups("LNDSZL");
  while (p <= L && status == 0) {
    groups.tick();
    const std::int32_t semicolon = find_from(';', p, L);
    const std::int32_t e = semicolon > 0 ? semicolon - 1 : L;
    // Each group starts again from the calling submodel; a prefix does not carry over past a ";".
    std::int32_t g = g0;
    const std::int32_t colon = find_from(':', p, e);
    if (colon > 0) {
      // The text is cut at the group's end but kept from the list's start, so that p means the
      // same position in it as in the whole list.
      const std::string_view group = all.substr(0, static_cast<std::size_t>(e));
      LSMINT(gar_modeldirectory, kDirWords, FLAGS.NumSubmodels, report_flag, g0, gar_modelnames, group, e, p, g,
             status);
      if (status != 0) break;
    }
    // A group with no item (";;", ",;" or a prefix just before ";") holds an
    // empty item, which names no node; without this the group would be
    // looked at again and again, the position never moving.
    if (p > e) {
      fail(1, ": Unrecognised sub-model / alias in ZLABEL@");
      break;
    }
    bool open = false;
    std::int32_t low = 0;
    LoopGuard items("LNDSZL");
    while (p <= e && status == 0) {
      items.tick();
      const std::int32_t comma = find_from(',', p, e);
      const std::int32_t dash = find_from('-', p, e);
      std::int32_t end = e + 1;
      bool range_start = false;
      // The nearer delimiter ends the item. In "5,7-9" the comma comes first, so 5 stands alone
      // and the dash is left for the item 7.
      if (comma > 0 && (dash == 0 || comma < dash)) {
        end = comma;
      } else if (dash > 0) {
        end = dash;
        range_start = true;
      }
      const std::string_view item = all.substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(end - p));
      // After the group's last item this steps over the ";" too. In "#1;2" the first group has e =
      // 2 and end = 3, so p becomes 4, the start of the next group.
      p = end <= e ? end + 1 : e + 2;
      std::int32_t number = 0, flag = 0;
      if (item.size() > static_cast<std::size_t>(kHashItemLength)) {
        fail(1, ": Unrecognised sub-model / alias in ZLABEL@" + std::string(item));
        break;
      }
      IINTC2(item, static_cast<std::int32_t>(item.size()), flag, number);
      if (flag == 0) {
        std::int32_t st = 0;
        LGTALI(g, item, number, st);
        if (number == 0) {
          fail(1, ": Unrecognised sub-model / alias in ZLABEL@" + std::string(item));
          break;
        }
      }
      // Four cases follow from whether a range is open and whether a dash ends this item. In "5-8"
      // the 5 opens a range with low = 5, and the 8 closes it and flags 5 to 8. In "5-8-9" the 8
      // meets an open range and is followed by another dash, which is refused.
      if (open && !range_start) {
        // Equal bounds are accepted: "5-5" selects node 5.
        if (number < low) {
          fail(2, ": Illegal range construct in ZLABEL@Second value less than first:" + std::string(all));
          break;
        }
        flag_range(g, low, number, list, fill);
        open = false;
      } else if (!open && !range_start) {
        low = number;
        flag_range(g, number, number, list, fill);
      } else if (!open) {
        low = number;
        open = true;
      } else {
        fail(3, ": Illegal range construct in ZLABEL@Consecutive dashes as delimiters:" + std::string(all));
        break;
      }
    }
    // A range cannot reach over a ";": "5-" at the end of a group leaves it open and fails.
    if (status == 0 && open) fail(4, ": Illegal range construct in ZLABEL@No upper limit on range:" + std::string(all));
  }
  // After a failure count is still 0, although the list may already hold flags.
  if (status != 0) return;
  for (std::int32_t i = 1; i <= fill; ++i) {
    // Moving in place loses nothing, since count never passes i. Flags at 2 and 5 end up in
    // entries 1 and 2 with count 2; entries beyond count keep leftovers.
    if (list(i) == i) list(++count) = i;
  }
}

}  // namespace tna
