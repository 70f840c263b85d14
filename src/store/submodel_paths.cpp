// Owner lookups, ancestors and path texts over the model directory, and the
// resolution of submodel prefixes, where a direct child of the current
// submodel wins over deeper submodels of the same name.
#include "store/submodel_paths.h"

#include <algorithm>
#include <array>

#include "platform/text.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/search_sort.h"

namespace tna {
namespace {

// The first submodel m with m = NumSubmodels or (word of column m + 1) >= index.
std::int32_t owner_by_word(std::int32_t word, std::int32_t index, std::string_view routine) {
  // Column m + 1 of the word holds the last index that submodel m owns, so the walk passes each
  // submodel whose last index is too small. With three submodels and 10, 10 and 25 in columns 2 to
  // 4, index 10 belongs to submodel 1 and index 11 to submodel 3; submodel 2 owns nothing. An
  // index past the end gives the last submodel, not an error.
  const std::int32_t nsub = FLAGS.NumSubmodels;
  std::int32_t m = 1;
  LoopGuard guard(routine);
  while (m < nsub && gar_modeldirectory(word, m + 1) < index) {
    guard.tick();
    ++m;
  }
  return m;
}

// The last submodel of the subtree of m, kept within the directory.
std::int32_t subtree_end(const Array2<std::int32_t>& directory, std::int32_t nsub, std::int32_t m) {
  // The subtree size counts m itself: m = 3 with size 4 ends at 6. The sum is taken in 64 bits,
  // and a size of 0 or less still gives m. m must not exceed nsub, or the clamp bounds are
  // reversed.
  const std::int64_t last = static_cast<std::int64_t>(m) + directory(kDirSubtree, m) - 1;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(last, m, nsub));
}

bool dimensions_bad(const Array2<std::int32_t>& directory, std::int32_t nwords, std::int32_t nsub, TextSlice names) {
  return nwords <= 0 || nsub <= 0 || directory.extent1() < kDirSubtree || directory.extent2() < nsub ||
         names.size() < nsub;
}

// The status of a walk down from start: -1 directory dimensions not
// positive, 1 start out of range, 2 nothing to walk, else 0.
std::int32_t walk_status(const Array2<std::int32_t>& directory, std::int32_t nwords, std::int32_t nsub,
                         TextSlice names, std::int32_t start, bool nothing_to_walk) {
  if (dimensions_bad(directory, nwords, nsub, names)) return -1;
  if (start < 1 || start > nsub) return 1;
  return nothing_to_walk ? 2 : 0;
}

}  // namespace

std::int32_t NDSSMD(std::int32_t node) {
  const std::int32_t nt = FLAGS.NumThermalNodes;
  // Thermal nodes come first in the numbering and fluid nodes follow, each kind with its own
  // directory word: with 100 thermal nodes, node 103 is looked up as fluid node 3.
  if (node <= nt) return owner_by_word(kDirThermalNodes, node, "NDSSMD");
  return owner_by_word(kDirFluidNodes, node - nt, "NDSSMD");
}

std::int32_t CDSSMD(std::int32_t conductor, std::int32_t type) {
  static constexpr std::int32_t words[] = {kDirLinearConds, kDirRadiativeConds, kDirFluidicConds, kDirVfacConds,
                                           kDirMassFlowLinks};
  // The type picks the word, 1 to 5 in the order of the table; the conductor number counts within
  // that type. Another type is reported and gives 0, which is no submodel.
  if (type < 1 || type > 5) {
    SETERX("Invalid conductor type for VARNOK neutral file", 4, 1, "CDSSMD");
    return 0;
  }
  return owner_by_word(words[type - 1], conductor, "CDSSMD");
}

void SUBMDE(std::int32_t index, std::int32_t word, std::int32_t& m) {
  m = 0;
  if (word < 1 || word > kDirWords) return;
  for (std::int32_t k = 1; k <= FLAGS.NumSubmodels; ++k) {
    // Unlike owner_by_word, both ends are tested, so an index nobody owns leaves m at 0. Columns
    // holding 10 and 25 mean indices 11 to 25; two equal columns match nothing. The last turn
    // reads column NumSubmodels + 1.
    if (gar_modeldirectory(word, k) < index && index <= gar_modeldirectory(word, k + 1)) {
      m = k;
      return;
    }
  }
}

void GetParentModelNumber(std::int32_t m, std::int32_t& parent) {
  parent = 0;
  if (m < 1 || m > FLAGS.NumSubmodels) return;
  const std::int32_t level = gar_modeldirectory(kDirLevel, m);
  if (level <= 0) return;
  if (level == 1) {
    parent = 1;
    return;
  }
  // Submodels stand after their ancestors in the directory, so the nearest earlier one that is one
  // level up is the parent. With levels 0, 1, 2, 2, 1, 2, submodel 4 has parent 2 and submodel 6
  // has parent 5.
  for (std::int32_t r = m - 1; r >= 1; --r) {
    if (gar_modeldirectory(kDirLevel, r) == level - 1) {
      parent = r;
      return;
    }
  }
}

void SCCNAM(const Array2<std::int32_t>& directory, std::int32_t nwords, std::int32_t ncols, TextSlice names,
            std::int32_t m, TextSlice out, std::int32_t& count, std::int32_t& status) {
  count = 0;
  status = 0;
  // A submodel column of the directory, with a name.
  const bool known = nwords >= kDirSubtree && directory.extent1() >= kDirSubtree && directory.extent2() >= 1 &&
                     m >= 1 && m <= directory(kDirSubtree, 1) && m < ncols && m <= directory.extent2() &&
                     m <= names.size();
  if (!known) {
    status = 2;
    SETERX("Invalid model number", 3, 1, "SCCNAM");
    return;
  }
  const std::int32_t level = directory(kDirLevel, m);
  if (static_cast<std::int64_t>(level) + 1 > out.size()) {
    status = 4;
    SETERX("Submodel nested too deep@A submodel path holds at most " +
               std::string(trim_right(IToC(static_cast<std::int32_t>(out.size())))) + " names",
           3, 3, "SCCNAM");
    return;
  }
  // Walking back from m, the nearest submodel of each lower level is the
  // ancestor at that level.
  std::int32_t wanted = level;
  // For levels 0, 1, 2, 2 and m = 4, names(4) goes to out(3), submodel 3 is skipped as a sibling,
  // and names(2) goes to out(2). The main model is filled in after the loop.
  for (std::int32_t r = m; r >= 2; --r) {
    if (directory(kDirLevel, r) != wanted) continue;
    if (wanted >= 1) out(wanted + 1).assign(names(r).view());
    --wanted;
  }
  // A level missing on the way back leaves wanted above 0; the path would have a gap, so no count
  // is returned.
  if (wanted != 0) {
    status = 3;
    SETERX("Error in Master model directory@Internal directory error, contact VARNOK support", 3, 2, "SCCNAM");
    return;
  }
  out(1).assign(names(1).view());
  count = level + 1;
}

void LSUBMD(std::string_view option, std::int32_t m, std::int32_t& length, TextRef path, std::int32_t& status) {
  std::array<Text<24>, kPathNames> list;
  std::int32_t count = 0, st = 0;
  SCCNAM(gar_modeldirectory, kDirWords, FLAGS.NumSubmodels + 1, gar_modelnames, m,
         TextSlice(list[0].c, kPathNames, 24), count, st);
  std::int32_t first = 0, last = 0;
  status = 0;
  // For the path MAIN, A, B, "ALL" takes names 1 to 3, "SUBMODEL" name 3 alone and "ROOT" names 1
  // to 2.
  if (st != 0) {
    status = 2;
  } else if (text_equal(option, "") || text_equal(option, "ALL")) {
    first = 1;
    last = count;
  } else if (text_equal(option, "SUBMODEL")) {
    first = last = count;
  } else if (text_equal(option, "ROOT")) {
    first = 1;
    last = count - 1;
  } else {
    status = 1;
  }
  path.blank();
  // Failure leaves a blank path of length 1; status 1 is an unknown option, 2 a submodel without a
  // path.
  if (status != 0) {
    length = 1;
    return;
  }
  const auto room = static_cast<std::int64_t>(path.size());
  std::int64_t len = 0;
  // The range is walked at least once: "ROOT" of the main model gives its name.
  std::int32_t i = first;
  do {
    const std::string_view name = list[static_cast<std::size_t>(i - 1)].trimmed();
    const auto n = static_cast<std::int64_t>(name.size());
    if (len + n < room) {
      for (std::int64_t c = 0; c < n; ++c) path(static_cast<std::size_t>(len + 1 + c)) = name[c];
      path(static_cast<std::size_t>(len + n + 1)) = ':';
      len += n + 1;
    } else {
      for (std::int64_t c = 0; c < n && len + 1 + c <= room; ++c) path(static_cast<std::size_t>(len + 1 + c)) = name[c];
      // One past the room, so that length comes out as the full room after the common subtraction
      // below.
      len = room + 1;
      status = 3;
      break;
    }
    ++i;
  } while (i <= last);
  // Drop the ":" after the last name.
  if (status == 0) path(static_cast<std::size_t>(len)) = ' ';
  // "MAIN:A:" has len 7 and is returned as "MAIN:A" with length 6.
  length = static_cast<std::int32_t>(len - 1);
}

namespace {

std::string path_text(std::int32_t m, std::string_view option, std::string_view routine, std::size_t length) {
  std::string path(256, ' ');
  std::int32_t len = 0, status = 0;
  LSUBMD(option, m, len, path, status);
  // Failures are returned as text in place of the path, while a path cut short (status 3) is
  // returned as it stands.
  if (status == 1) path = std::string(routine) + ": Invalid argument";
  if (status == 2) path = std::string(routine) + ": Unexpected error";
  return padded(path, length);
}

}  // namespace

std::string SUBMDN(std::int32_t node, std::string_view option, std::size_t length) {
  const std::int64_t nodes = static_cast<std::int64_t>(FLAGS.NumThermalNodes) + FLAGS.NumFluidNodes;
  // Checked here because NDSSMD gives some submodel for any number.
  if (node < 1 || node > nodes) return padded("SUBMDN: Invalid node number", length);
  return path_text(NDSSMD(node), option, "SUBMDN", length);
}

std::string SUBMOD(std::string_view option, std::size_t length) {
  return path_text(GLOI.MODEL, option, "SUBMOD", length);
}

void SNMLVL(const Array2<std::int32_t>& directory, std::int32_t nwords, std::int32_t nsub, std::int32_t start,
            std::int32_t level, std::string_view name, TextSlice names, std::int32_t& found, std::int32_t& status) {
  found = 0;
  status = walk_status(directory, nwords, nsub, names, start, level < 0);
  if (status != 0) return;
  const std::string upper = SLTOU(name, 24);
  const std::int32_t last = subtree_end(directory, nsub, start);
  // The level is absolute and start itself is not a candidate; found 0 with status 0 means no
  // match.
  for (std::int32_t r = start + 1; r <= last; ++r) {
    if (directory(kDirLevel, r) == level && compare_padded(names(r).view(), upper) == 0) {
      found = r;
      return;
    }
  }
}

void SNMLVX(const Array2<std::int32_t>& directory, std::int32_t nwords, std::int32_t nsub, std::int32_t start,
            TextSlice levels, std::int32_t nlevels, TextSlice names, std::int32_t& reached, std::int32_t& status) {
  reached = 0;
  status = walk_status(directory, nwords, nsub, names, start, nlevels <= 0);
  if (status != 0) return;
  std::int32_t at = start;
  for (std::int32_t i = 1; i <= nlevels; ++i) {
    std::int32_t child = 0;
    // Each name must be a direct child of the submodel reached so far. One miss ends the walk with
    // reached still 0, so a partly matched chain is never returned.
    SNMLVL(directory, nwords, nsub, at, directory(kDirLevel, at) + 1, levels(i).view(), names, child, status);
    if (status != 0 || child == 0) return;
    at = child;
  }
  reached = at;
}

void SNMINC(const Array2<std::int32_t>& directory, std::int32_t nwords, std::int32_t nsub, std::int32_t current,
            TextSlice levels, std::int32_t nlevels, TextSlice names, Slice1<std::int32_t> candidates,
            std::int32_t& count, std::int32_t& status) {
  // Candidates are collected in directory order; more than one means the prefix is ambiguous, and
  // the caller decides. Status is -1 for bad dimensions, 1 for current out of range, 2 for no
  // names, 3 for a failed walk and 4 for too little room.
  count = 0;
  status = 0;
  if (dimensions_bad(directory, nwords, nsub, names)) {
    status = -1;
    return;
  }
  if (nlevels == 1 && levels(1).view() == padded("CURRENT", levels.length())) {
    if (candidates.size() < 1) {
      status = 4;
      return;
    }
    candidates(1) = current;
    count = 1;
    return;
  }
  if (current < 1 || current > nsub) {
    status = 1;
    return;
  }
  if (nlevels <= 0) {
    status = 2;
    return;
  }
  const std::string first_name = SLTOU(levels(1).view(), 24);
  const std::int32_t child_level = directory(kDirLevel, current) + 1;
  const std::int32_t last = subtree_end(directory, nsub, current);
  bool overflow = false;
  std::int32_t from = current + 1;
  LoopGuard guard("SNMINC");
  while (from <= last) {
    guard.tick();
    std::int32_t st = 0, found = 0, pos = 0;
    SRFNDZ(TextSlice(names(from).data(), last - from + 1, names.length()), last - from + 1, first_name, st, found,
           pos);
    if (found == 0) break;
    // pos counts from the start of the slice: from = 5 and pos = 3 give submodel 7.
    const std::int32_t match = from + pos - 1;
    std::int32_t reached = match;
    if (nlevels > 1) {
      SNMLVX(directory, nwords, nsub, match, TextSlice(levels(2).data(), nlevels - 1, levels.length()), nlevels - 1,
             names, reached, st);
      if (st != 0) {
        status = 3;
        return;
      }
    }
    if (reached > 0) {
      if (directory(kDirLevel, match) == child_level) {
        // A direct child of the current submodel wins over deeper ones.
        candidates(1) = reached;
        // The earlier candidates are dropped, and the return also leaves an overflow unreported.
        count = 1;
        return;
      }
      if (count < candidates.size()) {
        candidates(++count) = reached;
      } else {
        // The search goes on with a full list, because a direct child may still come and settle
        // the matter.
        overflow = true;
      }
    }
    from = match + 1;
  }
  if (overflow) status = 4;
}

// position is a 1-based index into text. It moves past the last ":" and result is set only on
// success. Text without a prefix returns with position, result and status all untouched, so the
// caller must set status beforehand.
void LSMINT(const Array2<std::int32_t>& directory, std::int32_t nwords, std::int32_t nsub, std::int32_t report,
            std::int32_t current, TextSlice names, std::string_view text, std::int32_t text_length,
            std::int32_t& position, std::int32_t& result, std::int32_t& status) {
  std::array<Text<24>, kPrefixLevels> levels;
  std::int32_t nlevels = 0;
  bool too_many = false;
  const auto declared = static_cast<std::int64_t>(text.size());
  const std::int64_t end = std::min<std::int64_t>(text_length, declared);
  std::int64_t p = position;
  LoopGuard guard("LSMINT");
  while (p >= 1 && p <= end) {
    guard.tick();
    const std::size_t colon = text.find(':', static_cast<std::size_t>(p - 1));
    if (colon == std::string_view::npos || text[static_cast<std::size_t>(p - 1)] == '(') break;
    // k includes the ":", so 1 is an empty name and 25 a full 24-character one. In "A:B:5" from
    // position 1, p goes to 3, then 5, where the prefix ends.
    const std::int64_t k = static_cast<std::int64_t>(colon) - (p - 1) + 1;
    if (k == 1 || k > 25) {
      status = 1;
      if (report != 0) {
        SETERX("Mistake in ZENT/ZLABEL, syntax error at \":\"@" +
                   std::string(text.substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(k))),
               3, 1, "LSMINT");
      }
      return;
    }
    const std::string_view name = text.substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(k - 1));
    p += k;
    // p is already past the name that does not fit, so the message below shows it too.
    if (nlevels == kPrefixLevels) {
      too_many = true;
      break;
    }
    levels[static_cast<std::size_t>(nlevels++)] = name;
  }
  if (nlevels == 0) return;

  std::array<std::int32_t, kPrefixCandidates> found{};
  std::int32_t count = 0, st = 0;
  if (!too_many) {
    SNMINC(directory, nwords, nsub, current, TextSlice(levels[0].c, nlevels, 24), nlevels, names,
           Slice1<std::int32_t>(found.data(), kPrefixCandidates), count, st);
  }
  // No candidate and several candidates are both refused with status 2; nothing is chosen by
  // order.
  if (!too_many && st == 0 && count == 1) {
    result = found[0];
    position = static_cast<std::int32_t>(p);
    status = 0;
    return;
  }
  status = 2;
  if (report != 0) {
    // The prefix without its last ":".
    const std::string_view prefix =
        text.substr(static_cast<std::size_t>(position - 1), static_cast<std::size_t>(p - 1 - position));
    SETERX("Mistake in ZENT/ZLABEL, invalid or ambiguous submodel@" + std::string(prefix), 3, 2, "LSMINT");
  }
}

}  // namespace tna
