// Thermal connection lists: one segment per model built in model-local
// numbers, renumbered into the chained list gar_pcsthermalold with its heads;
// the node-copy list at the list's tail; the compact list and its head table.
// Every write is checked against the list lengths the model program declared.
#include "run/thermal_pcs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/edit.h"
#include "run/fluid_pcs.h"
#include "run/pcs_common.h"
#include "store/array_fills.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"

namespace tna {

using pcs::ListWriter;
using pcs::position_of;
using pcs::sign_of;

namespace {

// The length of a list as the model program declared it, never more than the
// array holds.
std::int64_t declared_length(std::int64_t flags_length, const Array1<std::int32_t>& list) {
  return flags_length < list.size() ? (flags_length < 0 ? 0 : flags_length) : list.size();
}

// Node pairs of one conductor kind: pair c is (pairs(2c - 1), pairs(2c)).
struct Pairs {
  Slice1<std::int32_t> words;
  std::int32_t count = 0;
  std::int32_t first(std::int32_t c) const { return words(2 * c - 1); }
  std::int32_t second(std::int32_t c) const { return words(2 * c); }
};

Pairs pairs_of(Slice1<std::int32_t> words, std::int32_t count, std::int32_t skip = 0) {
  return Pairs{words.slice(2 * static_cast<std::int64_t>(skip) + 1, 2 * static_cast<std::int64_t>(count)), count};
}

// One section of node k of the thermal-only form: per-node chains of the
// conductors whose second node is k, then the running index (SPCS2).
void SPCS2(const PcsSegmentInput& in, const Pairs& pairs, std::int32_t sign, Slice1<std::int32_t> head,
           Slice1<std::int32_t> next, std::int32_t k, std::int32_t& j, ListWriter& out) {
  const std::int32_t key = in.thermal_numbers(k);
  auto q = [&](std::int32_t x) { return position_of(in.thermal_numbers, in.n, x); };
  LoopGuard guard("SPCS2 ");
  std::int32_t c = head(k);
  for (; c != 0; c = next(c)) {
    guard.tick();
    const std::int32_t first = pairs.first(c);
    const std::int32_t pos = q(first);
    if (pos == 0) continue;
    if (pos >= k) break;
    out.entry(pos, c * sign_of(first));
  }
  for (; j <= pairs.count && std::abs(pairs.first(j)) == key; ++j) {
    guard.tick();
    const std::int32_t partner = sign * pairs.second(j);
    const std::int32_t pos = q(partner);
    if (pos != 0) out.entry(pos, j * sign_of(partner));
  }
  if (sign != -1) return;
  for (; c != 0; c = next(c)) {
    guard.tick();
    const std::int32_t first = pairs.first(c);
    const std::int32_t pos = q(first);
    if (pos > k) out.entry(pos, c * sign_of(first));
  }
}

// GV entries of node k, numbered after the model's own GR conductors (SPCSV).
void SPCSV(const PcsSegmentInput& in, const Pairs& gv, std::int32_t k, std::int32_t& j, ListWriter& out,
           std::int32_t& status) {
  const std::int32_t key = in.thermal_numbers(k);
  const std::int32_t a = in.n_gr > 0 ? in.n_gr : 0;
  for (std::int32_t v = 1; v <= gv.count && status <= 10; ++v) {
    std::int32_t partner = 0;
    if (v < j) {
      if (gv.second(v) == key) partner = gv.first(v);
    } else if (v == j) {
      if (gv.first(v) == key) {
        partner = gv.second(v);
        ++j;
      } else if (gv.second(v) == key) {
        partner = gv.first(v);
      }
    } else {
      break;
    }
    if (partner == 0) continue;
    const std::int32_t pos = position_of(in.thermal_numbers, in.n, partner);
    if (pos == 0) {
      status += 5;
    } else {
      out.entry(pos, v + a);
    }
  }
}

// One section of node k of the form with fluid-connected conductors: a scan
// of the whole pair list; partners among the thermal nodes, then the fluid
// nodes (local n + position) (SPCS3).
void SPCS3(const PcsSegmentInput& in, const Pairs& pairs, std::int32_t sign, std::int32_t k, std::int32_t& j,
           ListWriter& out, std::int32_t& status) {
  const std::int32_t key = in.thermal_numbers(k);
  for (std::int32_t c = 1; c <= pairs.count && status <= 10; ++c) {
    const std::int32_t first = pairs.first(c), second = pairs.second(c);
    std::int32_t partner = 0;
    if (c < j) {
      if (std::abs(second) == key) partner = first;
    } else if (c == j && std::abs(first) == key) {
      partner = sign * second;
      ++j;
    } else if (c > j && std::abs(first) == key) {
      partner = sign * second;
    } else if (std::abs(second) == key) {
      partner = first;
    }
    if (partner == 0) continue;
    std::int32_t local = position_of(in.thermal_numbers, in.n, partner);
    if (local == 0) {
      const std::int32_t fluid = position_of(in.fluid_numbers, in.nf, partner);
      if (fluid != 0) local = in.n + fluid;
    }
    if (local == 0) {
      status += 5;
    } else {
      out.entry(local, c * sign_of(partner));
    }
  }
}

constexpr std::int32_t kOverflow = 1;

// The per-node chains and running indices of the thermal-only form need each
// kind's pairs ordered by their first node, and for GL and GR the first node
// before the second. Pairs out of that order would lose entries without a
// trace, so they are refused.
struct OrderBreak {
  std::int32_t pair = 0;      // the first pair out of order; 0 when every pair is in order
  std::int32_t previous = 0;  // the pair before it whose first node comes later, when not reversed
  bool reversed = false;      // a GL or GR pair that names its later node first
};

OrderBreak first_pair_out_of_order(const PcsSegmentInput& in, const Pairs& pairs, bool two_way) {
  std::int32_t previous = 0, previous_pair = 0;
  for (std::int32_t c = 1; c <= pairs.count; ++c) {
    const std::int32_t first = position_of(in.thermal_numbers, in.n, pairs.first(c));
    if (first == 0) continue;  // a partner outside the model is passed over
    if (first < previous) return {c, previous_pair, false};
    previous = first;
    previous_pair = c;
    if (two_way) {
      const std::int32_t second = position_of(in.thermal_numbers, in.n, pairs.second(c));
      if (second != 0 && second <= first) return {c, 0, true};
    }
  }
  return {};
}

bool pairs_in_builder_order(const PcsSegmentInput& in, const Pairs& pairs, bool two_way) {
  return first_pair_out_of_order(in, pairs, two_way).pair == 0;
}

std::string pair_text(std::string_view kind, const Pairs& pairs, std::int32_t c) {
  return std::string(kind) + " pair " + std::to_string(c) + " (nodes " + std::to_string(pairs.first(c)) + ", " +
         std::to_string(pairs.second(c)) + ")";
}

// The message parts after the Problem of a model whose pairs the
// thermal-only builder cannot take: the first pair out of order and the
// rule; empty when every kind is in order.
std::string order_break_text(const PcsSegmentInput& in) {
  const Pairs kinds[3] = {pairs_of(in.gl_pairs, in.n_gl), pairs_of(in.gr_pairs, in.n_gr),
                          pairs_of(in.gf_pairs, in.n_gf)};
  constexpr std::string_view names[3] = {"GL", "GR", "GF"};
  for (int s = 0; s < 3; ++s) {
    const OrderBreak o = first_pair_out_of_order(in, kinds[s], s < 2);
    if (o.pair == 0) continue;
    const std::string what =
        o.reversed ? pair_text(names[s], kinds[s], o.pair) + " names its later node first"
                   : pair_text(names[s], kinds[s], o.pair) + " comes after " + pair_text(names[s], kinds[s], o.previous);
    return "Conductor node pairs out of order@" + what +
           "@The GL, GR and GF node pairs of a model must be ordered by their first node (in the order of the "
           "model's thermal nodes), and each GL and GR pair must name its earlier node first";
  }
  return {};
}

void report_pcs_failure(std::string_view text, std::int32_t m, std::string_view routine,
                        std::string_view more = {}) {
  // Built by appending: a literal + std::string temporary would insert at
  // the temporary's front, a self-overlapping move that GCC's optimised
  // build flags (-Wrestrict).
  std::string message(text);
  message += edit_I(m, 3);
  if (!more.empty()) {
    message += '@';
    message += more;
  }
  SETERX(message, 4, 2, routine);
}

}  // namespace

void SPCS(const PcsSegmentInput& in, Slice1<std::int32_t> scratch, Slice1<std::int32_t> seg,
          Slice1<std::int32_t> heads, std::int64_t& w, std::int32_t& status) {
  status = 0;
  const Pairs kinds[3] = {pairs_of(in.gl_pairs, in.n_gl), pairs_of(in.gr_pairs, in.n_gr),
                          pairs_of(in.gf_pairs, in.n_gf)};
  const Pairs gv = pairs_of(in.gr_pairs, in.n_gv, in.n_gr);
  for (int s = 0; s < 3; ++s) {
    if (!pairs_in_builder_order(in, kinds[s], s < 2)) {
      status = kOverflow;
      w = 0;
      return;
    }
  }
  // Scratch: three head arrays of n words, then three next arrays of one word
  // per conductor (at least one each).
  Slice1<std::int32_t> head[3], next[3];
  std::int64_t at = 1;
  for (int s = 0; s < 3; ++s, at += in.n) head[s] = scratch.slice(at, in.n);
  for (int s = 0; s < 3; ++s) {
    const std::int32_t words = kinds[s].count > 0 ? kinds[s].count : 1;
    next[s] = scratch.slice(at, words);
    at += words;
  }
  LoopGuard guard("SPCS  ");
  for (int s = 0; s < 3; ++s) {
    for (std::int64_t i = 1; i <= in.n; ++i) head[s](i) = 0;
    for (std::int32_t c = kinds[s].count; c >= 1; --c) {
      guard.tick();
      next[s](c) = 0;
      const std::int32_t q = position_of(in.thermal_numbers, in.n, kinds[s].second(c));
      if (q == 0) continue;  // a partner outside the model is passed over
      next[s](c) = head[s](q);
      head[s](q) = c;
    }
  }
  ListWriter out(seg, 0, seg.size());
  std::int32_t j[3] = {1, 1, 1}, jv = 1;
  for (std::int32_t k = 1; k <= in.n && status == 0; ++k) {
    guard.tick();
    heads(k) = static_cast<std::int32_t>(out.used() + 1);
    for (int s = 0; s < 3; ++s) {
      if (kinds[s].count > 0) SPCS2(in, kinds[s], s == 2 ? -1 : 1, head[s], next[s], k, j[s], out);
      if (s == 1 && gv.count > 0) SPCSV(in, gv, k, jv, out, status);
      out.section_end();
    }
    if (out.failed()) status = kOverflow;
  }
  w = out.used();
}

void SPCSF(const PcsSegmentInput& in, Slice1<std::int32_t> seg, Slice1<std::int32_t> heads, std::int64_t& w,
           std::int32_t& status) {
  status = 0;
  const Pairs kinds[3] = {pairs_of(in.gl_pairs, in.n_gl), pairs_of(in.gr_pairs, in.n_gr),
                          pairs_of(in.gf_pairs, in.n_gf)};
  ListWriter out(seg, 0, seg.size());
  std::int32_t j[3] = {1, 1, 1};
  LoopGuard guard("SPCSF ");
  for (std::int32_t k = 1; k <= in.n && status <= 10; ++k) {
    guard.tick();
    heads(k) = static_cast<std::int32_t>(out.used() + 1);
    for (int s = 0; s < 3; ++s) {
      SPCS3(in, kinds[s], s == 2 ? -1 : 1, k, j[s], out, status);
      out.put(0);
    }
    if (out.failed()) {
      status = kOverflow;
      break;
    }
  }
  w = out.used();
}

void SPCSA(const Array2<std::int32_t>& directory, const Array2<std::int32_t>& moddir, std::int32_t m,
           std::int64_t gl_words, std::int64_t gr_words, std::int64_t gf_words, std::int32_t z_gl,
           std::int32_t z_gr, std::int32_t z_gf, Slice1<std::int32_t> core, std::int64_t& used,
           std::int64_t& segment_length, std::int32_t& built_thermal, std::int32_t& built_heads,
           std::int32_t& status) {
  status = 0;
  segment_length = 0;
  built_thermal = built_heads = 0;
  const auto thermal = pcs::range_of(moddir, 3, m);
  const auto fluid = pcs::range_of(moddir, 16, m);
  PcsSegmentInput in;
  in.n = thermal.count;
  in.nf = fluid.count;
  const bool with_gv = directory(2, 34) != 0;
  const std::int64_t n_gv = with_gv ? static_cast<std::int64_t>(in.n) * (in.n - 1) / 2 : 0;
  const std::int64_t n_gr = gr_words / 2 - n_gv;
  const bool sane = thermal.before >= 0 && in.n >= 0 && thermal.before + in.n <= gar_thermalnodenums.size() &&
                    thermal.before + in.n <= gar_pcsptrsthermalold.size() && fluid.before >= 0 && in.nf >= 0 &&
                    fluid.before + in.nf <= gar_fluidnodenums.size() && gl_words >= 0 && gf_words >= 0 &&
                    gl_words <= gar_linearcondnodepairs.size() && gr_words <= gar_radiativecondnodepairs.size() &&
                    gf_words <= gar_fluidiccondnodepairs.size() && n_gr >= 0 && used >= 0;
  if (!sane) {
    status = kOverflow;
    report_pcs_failure("Failed to create PCS for model ", m, "SPCSA");
    return;
  }
  in.n_gl = static_cast<std::int32_t>(gl_words / 2);
  in.n_gr = static_cast<std::int32_t>(n_gr);
  in.n_gf = static_cast<std::int32_t>(gf_words / 2);
  in.n_gv = static_cast<std::int32_t>(n_gv);
  if (in.n_gl == 0 && in.n_gr == 0 && in.n_gf == 0 && in.n_gv == 0) return;
  in.thermal_numbers = gar_thermalnodenums.slice(thermal.before + 1, in.n);
  in.fluid_numbers = gar_fluidnodenums.slice(fluid.before + 1, in.nf);
  in.gl_pairs = gar_linearcondnodepairs.slice(1, 2 * static_cast<std::int64_t>(in.n_gl));
  in.gr_pairs = gar_radiativecondnodepairs.slice(1, 2 * (n_gr + n_gv));
  in.gf_pairs = gar_fluidiccondnodepairs.slice(1, 2 * static_cast<std::int64_t>(in.n_gf));
  const std::int64_t length = declared_length(FLAGS.LenPcsThermalOld, gar_pcsthermalold);
  const std::int64_t room = length - used;
  Slice1<std::int32_t> seg = gar_pcsthermalold.slice(used + 1 <= length ? used + 1 : 1, room > 0 ? room : 0);
  Slice1<std::int32_t> heads = gar_pcsptrsthermalold.slice(thermal.before + 1, in.n);
  std::int64_t w = 0;
  if (static_cast<std::int64_t>(z_gl) + z_gr + z_gf >= 1) {
    SPCSF(in, seg, heads, w, status);
  } else {
    // Scratch of the block builder from core word 11, ending before the
    // node-copy source at core word 8.
    const std::int64_t need = 3 * static_cast<std::int64_t>(in.n) + (in.n_gl > 0 ? in.n_gl : 1) +
                              (in.n_gr > 0 ? in.n_gr : 1) + (in.n_gf > 0 ? in.n_gf : 1);
    const std::int64_t start = core.size() >= 11 ? core(11) : 0;
    const std::int64_t end = core.size() >= 8 && core(8) > 0 ? core(8) - 1 : core.size();
    if (const std::string order = order_break_text(in); !order.empty()) {
      status = kOverflow;
      report_pcs_failure("Failed to create PCS for model ", m, "SPCSA", order);
      return;
    }
    if (start < 1 || start + need - 1 > end || end > core.size()) {
      status = kOverflow;
    } else {
      SPCS(in, core.slice(start, need), seg, heads, w, status);
    }
  }
  if (status != 0) {
    report_pcs_failure("Failed to create PCS for model ", m, "SPCSA");
    return;
  }
  segment_length = w;
  if (w > 0) built_thermal = built_heads = 1;
  used += w;
}

void SLKPCS(const Array2<std::int32_t>& moddir, std::int32_t m, std::int32_t built, Slice1<std::int32_t> seg,
            std::int64_t& used, std::int32_t& status) {
  status = 0;
  const auto thermal = pcs::range_of(moddir, 3, m);
  const std::int32_t F0 = moddir(16, m);
  const std::int32_t offsets[3] = {moddir(4, m), moddir(6, m), moddir(5, m)};
  const std::int64_t length = declared_length(FLAGS.LenPcsThermalOld, gar_pcsthermalold);
  // The moved segment is the last seg.size() words of the list: a write must
  // stay below the next word still to be read.
  const std::int64_t seg_start = length - seg.size() + 1;
  ListWriter out(gar_pcsthermalold.all(), used, built ? seg_start - 1 : length);
  LoopGuard guard("SLKPCS");
  std::int64_t r = 1;
  for (std::int32_t i = 1; i <= thermal.count && status == 0; ++i) {
    std::int32_t& head = gar_pcsptrsthermalold(thermal.before + i);
    if (built) r = head;
    head = static_cast<std::int32_t>(out.used() + 1);
    for (int s = 0; s < 3 && status == 0; ++s) {
      for (;;) {
        guard.tick();
        if (!built) {
          out.section_end();
          break;
        }
        if (r < 1 || r > seg.size()) {
          status = kOverflow;
          break;
        }
        const std::int32_t word = seg(r);
        if (word < 0) {
          r = -static_cast<std::int64_t>(word);
          continue;
        }
        if (word == 0) {
          ++r;
          out.set_limit(seg_start + r - 2);
          out.section_end();
          break;
        }
        if (r + 1 > seg.size()) {
          status = kOverflow;
          break;
        }
        const std::int32_t v = seg(r + 1);
        r += 2;
        out.set_limit(seg_start + r - 2);
        const std::int32_t partner =
            word <= thermal.count ? thermal.before + word : FLAGS.NumThermalNodes + F0 + (word - thermal.count);
        out.entry(partner, pcs::shifted(v, offsets[s]));
      }
      if (out.failed()) status = kOverflow;
    }
  }
  used = out.used();
}

void SIMPCS(std::int32_t built_thermal, std::int32_t /*built_thermal_heads*/, std::int64_t thermal_segment_length,
            std::int32_t built_fluid, std::int32_t /*built_fluid_heads*/, std::int64_t fluid_segment_length,
            const Array2<std::int32_t>& moddir, std::int32_t m, std::int64_t len_pcs_thermal_old,
            std::int64_t len_pcs_fluid, std::int64_t& used_thermal, std::int64_t& used_fluid,
            Slice1<std::int32_t> core, std::int32_t& status) {
  status = 0;
  // Moves a segment of s words ending at used to the list's tail; the used
  // length goes back to the start of the segment.
  auto to_tail = [&](Array1<std::int32_t>& list, std::int64_t length, std::int32_t built, std::int64_t s,
                     std::int64_t& used, Slice1<std::int32_t>& seg) {
    if (!built || s <= 0) {
      seg = list.slice(1, 0);
      return true;
    }
    const std::int64_t from = used - s + 1;
    if (from < 1 || used > length || length > list.size()) return false;
    std::int32_t move_status = 0;
    DBCOPI(static_cast<std::int32_t>(length), static_cast<std::int32_t>(s), static_cast<std::int32_t>(from),
           static_cast<std::int32_t>(length - s + 1), list.all(), move_status);
    if (move_status != 0) return false;
    used = from - 1;
    seg = list.slice(length - s + 1, s);
    return true;
  };
  // Clears what is left of a moved segment above the renumbered list.
  auto clear_tail = [](Array1<std::int32_t>& list, std::int64_t used, const Slice1<std::int32_t>& seg) {
    if (seg.size() == 0) return;
    const std::int64_t first = seg.data() - list.data() + 1;
    for (std::int64_t at = used + 1 > first ? used + 1 : first; at < first + seg.size(); ++at) list(at) = 0;
  };
  const std::int64_t thermal_length = declared_length(len_pcs_thermal_old, gar_pcsthermalold);
  Slice1<std::int32_t> seg;
  if (!to_tail(gar_pcsthermalold, thermal_length, built_thermal, thermal_segment_length, used_thermal, seg)) {
    status = kOverflow;
    return;
  }
  SLKPCS(moddir, m, built_thermal && seg.size() > 0, seg, used_thermal, status);
  if (status != 0) return;
  clear_tail(gar_pcsthermalold, used_thermal, seg);
  const std::int64_t fluid_length = declared_length(len_pcs_fluid, gar_pcsfluid);
  if (!to_tail(gar_pcsfluid, fluid_length, built_fluid, fluid_segment_length, used_fluid, seg)) {
    status = kOverflow;
    return;
  }
  SFLPCS(moddir, m, built_fluid && seg.size() > 0, seg, used_fluid, core, status);
  if (status != 0) return;
  clear_tail(gar_pcsfluid, used_fluid, seg);
}

void SGVNOD(std::int64_t count, std::int32_t n, Slice1<std::int32_t> numbers, std::int32_t offset,
            Slice1<std::int32_t> values, std::int32_t& status) {
  status = 0;
  LoopGuard guard("SGVNOD");
  for (std::int64_t i = 1; i <= count; ++i) {
    guard.tick();
    std::int32_t search = 0, found = 0, pos = 0;
    SOFNDI(numbers, n, values(i), search, found, pos);
    if (search != 0 || found != 1) {
      status = 1;
      return;
    }
    values(i) = offset + pos;
  }
}

void PNDPOS(Slice1<std::int32_t> numbers, std::int32_t first, std::int32_t count, std::int32_t number,
            std::int32_t& pos, std::int32_t& status) {
  pos = 0;
  status = 1;
  if (count < 1 || first < 1 || static_cast<std::int64_t>(first) + count - 1 > numbers.size()) return;
  std::int32_t search = 0, found = 0, at = 0;
  SRFNDI(numbers.slice(first, count), count, number, search, found, at);
  if (search != 0 || found != 1) return;
  pos = first + at - 1;
  status = 0;
}

namespace {

// Checks that words 3..L of the source pairs form G groups of a master, a
// count n >= 1 and n tied nodes, with nothing left over.
bool groups_well_formed(std::int32_t L, Slice1<std::int32_t> source) {
  const std::int32_t groups = source(3);
  std::int64_t k = 3;
  for (std::int32_t g = 1; g <= groups; ++g) {
    if (k + 1 > L || source(2 * k) >= 0) return false;
    const std::int32_t n = source(2 * (k + 1) - 1);
    if (n < 1 || k + 1 + n > L) return false;
    for (std::int64_t t = k + 2; t <= k + 1 + n; ++t)
      if (source(2 * t) < 0) return false;
    k += 2 + n;
  }
  return groups >= 0 && k == static_cast<std::int64_t>(L) + 1;
}

// Resolves the ties of a node-copy list of whole groups (words 3..L; nodes
// 1..N): every master becomes the first master of its chain of ties, so a
// tied node that is itself a master elsewhere passes its group on to that
// master. Each copy then takes a value that no copy of the list changes, in
// any order of the groups, and the connection lists join every tied node
// straight to the node that keeps its own. False, and nothing changed, when
// a node is tied twice (in one group or in two) or the ties close a circle
// (a node tied to itself included).
bool resolve_tie_chains(Slice1<std::int32_t> list, std::int32_t L, std::int64_t N) {
  std::vector<std::int32_t> master_of(static_cast<std::size_t>(N) + 1, 0);
  std::int64_t tied = 0;
  for (std::int64_t k = 3; k <= L;) {
    const std::int32_t n = list(k + 1);
    for (std::int64_t t = k + 2; t <= k + 1 + n; ++t) {
      std::int32_t& master = master_of[static_cast<std::size_t>(list(t))];
      if (master != 0) return false;
      master = list(k);
      ++tied;
    }
    k += 2 + n;
  }
  // Each node has one master at most, so a chain either reaches a node that
  // is tied to none or, after more steps than there are tied nodes, is
  // running round a circle.
  std::vector<std::int32_t> root(static_cast<std::size_t>(N) + 1, 0);
  LoopGuard guard("SREDSP");
  for (std::int64_t k = 3; k <= L; k += 2 + list(k + 1)) {
    std::int32_t r = list(k);
    for (std::int64_t steps = 0; master_of[static_cast<std::size_t>(r)] != 0; ++steps) {
      guard.tick();
      if (steps > tied) return false;
      r = master_of[static_cast<std::size_t>(r)];
    }
    root[static_cast<std::size_t>(list(k))] = r;
    // The chain's nodes lead straight to r from now on: a long chain is
    // walked once, not once per group along it.
    for (std::int32_t x = list(k); x != r;) {
      guard.tick();
      std::int32_t& master = master_of[static_cast<std::size_t>(x)];
      x = master;
      master = r;
    }
  }
  for (std::int64_t k = 3; k <= L; k += 2 + list(k + 1)) list(k) = root[static_cast<std::size_t>(list(k))];
  return true;
}

}  // namespace

void SREDSP(const Array2<std::int32_t>& moddir, std::int32_t /*NumThermalNodes*/, std::int32_t L,
            Slice1<std::int32_t> source, Slice1<std::int32_t> list, Slice1<std::int32_t> thermal_numbers,
            std::int32_t& status) {
  status = 0;
  if (L < 2 || source.size() < 2 * static_cast<std::int64_t>(L) || list.size() < L) {
    status = 2;
    return;
  }
  if (!groups_well_formed(L, source)) {
    status = 1;
    return;
  }
  const std::int32_t models = static_cast<std::int32_t>(moddir.extent2()) - 1;
  list(1) = L;
  list(2) = source(3);
  bool after_master = false;
  LoopGuard guard("SREDSP");
  for (std::int32_t k = 3; k <= L; ++k) {
    guard.tick();
    const std::int32_t first = source(2 * k - 1), second = source(2 * k);
    if (after_master) {
      list(k) = first;
      after_master = false;
      continue;
    }
    const bool master = second < 0;
    const std::int32_t model = master ? 1 - first : first + 1;
    const std::int32_t number = master ? -second : second;
    if (model < 1 || model > models) {
      status = 1;
      return;
    }
    const auto nodes = pcs::range_of(moddir, 3, model);
    std::int32_t pos = 0;
    PNDPOS(thermal_numbers, nodes.before + 1, nodes.count, number, pos, status);
    if (status != 0) return;
    list(k) = pos;
    after_master = master;
  }
  if (!resolve_tie_chains(list, L, thermal_numbers.size())) {
    status = kNodeTiedTwice;
    return;
  }
  for (std::int32_t k = 3; k <= L;) {
    const std::int32_t n = list(k + 1);
    for (std::int32_t t = k + 2; t <= k + 1 + n; ++t) set_text(gar_thermalnodestatuses(list(t)).c, 1, "C");
    k += 2 + n;
  }
}

void SUPINV(std::int32_t L, Slice1<std::int32_t> list, Slice1<std::int32_t> scratch) {
  // Each group, walked front to back, goes to the back end of the free part
  // of the scratch; the scratch then holds the groups last first.
  const std::int64_t words = static_cast<std::int64_t>(L) - 2;
  std::int64_t k = 3, end = words;
  LoopGuard guard("SUPINV");
  for (std::int32_t g = 1; g <= list(2) && k + 1 <= L; ++g) {
    guard.tick();
    const std::int64_t size = 2 + static_cast<std::int64_t>(list(k + 1));
    if (size > end) break;
    for (std::int64_t i = 0; i < size; ++i) scratch(end - size + 1 + i) = list(k + i);
    end -= size;
    k += size;
  }
  if (end != 0) return;  // not a list of whole groups: left as it is
  for (std::int64_t i = 1; i <= words; ++i) list(2 + i) = scratch(i);
}

void LPCSCN(std::int32_t N, Slice1<Text<1>> statuses, Slice1<std::int32_t> pcs_old, Slice1<std::int32_t> heads_old,
            Slice1<std::int32_t> pcs, Array2<std::int32_t>& ptrs, std::int32_t& status) {
  status = 0;
  for (std::int64_t j = 1; j <= ptrs.extent2(); ++j)
    for (std::int64_t r = 1; r <= ptrs.extent1(); ++r) ptrs(r, j) = 0;
  std::int64_t i = 1;
  LoopGuard guard("LPCSCN");
  for (std::int32_t j = 1; j <= N; ++j) {
    if (statuses(j) == "C") continue;
    std::int64_t r = heads_old(j);
    // One node's walk passes each word of the chained list at most once.
    LoopGuard walk("LPCSCN", pcs_old.size());
    for (std::int32_t k = 1; k <= 3; ++k) {
      ptrs(2 * k - 1, j) = static_cast<std::int32_t>(i);
      std::int32_t count = 0;
      for (;;) {
        guard.tick();
        if (!walk.pass() || r < 1 || r > pcs_old.size()) {
          status = 1;
          return;
        }
        const std::int32_t word = pcs_old(r);
        if (word < 0) {
          r = -static_cast<std::int64_t>(word);
          continue;
        }
        if (word == 0) {
          ++r;
          break;
        }
        if (i + 1 > pcs.size() || r + 1 > pcs_old.size()) {
          status = 1;
          return;
        }
        pcs(i) = word;
        pcs(i + 1) = pcs_old(r + 1);
        i += 2;
        r += 2;
        ++count;
      }
      ptrs(2 * k, j) = count;
    }
  }
}

}  // namespace tna
