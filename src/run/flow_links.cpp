// Mass-flow links: a model's own link ends become fluid indices; its
// inter-model links (list 224) become five-word records in the mass-flow link
// area of the integer dynamic core (core words 9 and 10), resolved model by
// model and kept sorted; SADFLN writes their entries into the fluid list while
// a model's segment is renumbered, and SFCUPD fills their node pairs.
#include "run/flow_links.h"

#include <cstdlib>

#include "run/model_links.h"
#include "run/pcs_common.h"
#include "run/thermal_pcs.h"
#include "store/array_fills.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/search_sort.h"

namespace tna {

namespace {

// A record holds the model and node of end 1, the model and node of end 2, and the link number. A
// resolved end has model word 0 and its fluid index as node word; a negative link number says that
// the node pair is already filled.
constexpr std::int32_t kRecordWords = 5;

// The exact position of number among numbers(1..n), 0 when absent.
std::int32_t exact_position(Slice1<std::int32_t> numbers, std::int32_t n, std::int32_t number) {
  if (n <= 0) return 0;
  std::int32_t status = 0, found = 0, pos = 0;
  SOFNDI(numbers, n, number, status, found, pos);
  return status == 0 && found == 1 ? pos : 0;
}

}  // namespace

// Entries come in as four words each from entries(1) and leave as five-word records in the same
// place, so the area needs 5 n words although only 4 n were read.
void SGTFLN(std::int64_t words, std::int64_t capacity, std::int32_t n, Slice1<std::int32_t> entries,
            Slice1<std::int32_t> pairs, std::int32_t first_link, std::int32_t m, std::int32_t& status) {
  status = 0;
  const std::int64_t need = kRecordWords * static_cast<std::int64_t>(n);
  if (n < 0 || words != 4 * static_cast<std::int64_t>(n) || need > capacity || need > entries.size() ||
      first_link < 1 || 2 * (static_cast<std::int64_t>(first_link) + n - 1) > pairs.size()) {
    status = 1;
    return;
  }
  if (n == 0) return;
  LoopGuard guard("SGTFLN");
  for (std::int32_t j = 1; j <= n; ++j) {
    guard.tick();
    const std::int64_t e = 4 * static_cast<std::int64_t>(j - 1);
    const std::int32_t a = entries(e + 1), u1 = entries(e + 2), b = entries(e + 3), u2 = entries(e + 4);
    // An end must name a model of the run; an index outside them would never
    // resolve, or (index 0) would pass for a resolved end.
    const std::int64_t ma = static_cast<std::int64_t>(a) + m, mb = static_cast<std::int64_t>(b) + m;
    if (ma < 1 || ma > FLAGS.NumSubmodels || mb < 1 || mb > FLAGS.NumSubmodels) {
      status = 1;
      return;
    }
    const std::int32_t c = first_link + j - 1;
    // The flag waits in the pair until SFCUPD: 1 writes the record's end 1 first, -1 its end 2.
    // With m = 3, the entry 1, 20, -1, 10 joins models 4 and 2, and 1 > -1 gives -1.
    pairs(2 * c - 1) = (a < b || (a == b && u2 >= u1)) ? 1 : -1;
  }
  std::int32_t move = 0;
  // The entries move up by n words so that records can grow from the front: record j ends at word
  // 5 j, not past the end of entry j at n + 4 j. For n = 3, words 1..12 become 4..15.
  DBCOPI(static_cast<std::int32_t>(need), 4 * n, 1, n + 1, entries, move);
  if (move != 0) {
    status = 1;
    return;
  }
  SLKMOD(0, n + 1, first_link, need, n, m, entries, status);
}

void SLKNOD(std::int32_t nw, std::int32_t count, std::int32_t m, Slice1<std::int32_t> fluid_numbers,
            std::int32_t nf, std::int32_t F0, Slice1<std::int32_t> records, std::int32_t& status) {
  status = 0;
  bool resolved = false;
  LoopGuard guard("SLKNOD");
  for (std::int32_t r = 1; r <= count; ++r) {
    const std::int64_t at = static_cast<std::int64_t>(r - 1) * nw;
    for (int e = 1; e <= 2; ++e) {
      guard.tick();
      if (records(at + 2 * e - 1) != m) continue;
      const std::int32_t pos = exact_position(fluid_numbers, nf, records(at + 2 * e));
      if (pos == 0) {
        status = 1;
        return;
      }
      // With F0 = 10 and position 3 the end becomes 0, 13. Model numbers start at 1, so a zero
      // model word cannot match a later model.
      records(at + 2 * e - 1) = 0;
      records(at + 2 * e) = F0 + pos;
      resolved = true;
    }
  }
  if (!resolved) return;
  std::int32_t dup = 0;
  // Zeroed model words change the order, and SFCUPD and SADFLN rely on records with a resolved end
  // 1 standing first.
  SSMSRT(nw, count, records, status, dup);
}

void SFCUPD(Slice1<std::int32_t> core, std::int32_t start, std::int32_t length, std::int32_t& status) {
  status = 0;
  Slice1<std::int32_t> pairs = gar_massflowlinkcondnodepairs.all();
  LoopGuard guard("SFCUPD");
  for (std::int64_t r = start; r + kRecordWords - 1 <= static_cast<std::int64_t>(start) + length - 1 && core(r) == 0;
       r += kRecordWords) {
    guard.tick();
    const std::int32_t w3 = core(r + 2), c = core(r + 4);
    // A positive word 3 is the model of an end still unresolved; a negative one is the placeholder
    // position left by SADFLN and counts as resolved.
    if (c <= 0 || w3 > 0) continue;
    if (2 * static_cast<std::int64_t>(c) > pairs.size()) {
      status = 1;
      return;
    }
    // Record 0, 5, 0, 12, 7 with flag -1 gives pairs(13) = 12 and pairs(14) = 5. The flag is read
    // before a node overwrites it, and the negated link number keeps a later call from taking that
    // node for a flag.
    const bool as_written = pairs(2 * c - 1) == 1;
    pairs(2 * c - 1) = as_written ? core(r + 1) : core(r + 3);
    pairs(2 * c) = as_written ? core(r + 3) : core(r + 1);
    core(r + 4) = -c;
  }
}

// One step of an insertion sort: the records after the first must already be in order. Those that
// sort before it shift down one place each until one does not.
void SOMSRT(std::int32_t first, std::int32_t count, Slice1<std::int32_t> records) {
  std::int32_t moving[kRecordWords];
  for (int w = 0; w < kRecordWords; ++w) moving[w] = records(first + w);
  Slice1<std::int32_t> key(moving, kRecordWords);
  std::int64_t place = first;
  LoopGuard guard("SOMSRT");
  for (std::int32_t k = 1; k < count; ++k) {
    guard.tick();
    const std::int64_t next = place + kRecordWords;
    std::int32_t result = 0, status = 0;
    SCOMPI(records.slice(next, kRecordWords), key, kRecordWords, result, status);
    if (result >= 0) break;
    for (int w = 0; w < kRecordWords; ++w) records(place + w) = records(next + w);
    place = next;
  }
  for (int w = 0; w < kRecordWords; ++w) records(place + w) = moving[w];
}

// Calls must come with g rising, because only the first record of the sorted area is looked at.
void SADFLN(std::int32_t g, Slice1<std::int32_t> core, Slice1<std::int32_t> pairs, Slice1<std::int32_t> pcs,
            std::int64_t& used, std::int32_t& status) {
  status = 0;
  LoopGuard guard("SADFLN");
  while (core(10) > 0) {
    guard.tick();
    const std::int64_t s = core(9);
    if (core(s) != 0 || core(s + 1) != g) break;
    const std::int32_t w3 = core(s + 2), w4 = core(s + 3), w5 = core(s + 4);
    if (used + 2 > pcs.size()) {
      status = 1;
      return;
    }
    if (w3 < 0) {
      // Second visit: the placeholder at the other end gets g; the record is done.
      pcs(-static_cast<std::int64_t>(w3)) = g;
      pcs(used + 1) = w4;
      pcs(used + 2) = std::abs(w5);
      core(9) += kRecordWords;
      core(10) -= kRecordWords;
    } else {
      // First visit: at g = 5 with used = 20, record 0, 5, 0, 12, -7 writes -1, 7 at 21 and 22 and
      // turns into 0, 12, -21, 5, -7. At g = 12, word 21 becomes 12 and 5, 7 is appended.
      pcs(used + 1) = -1;
      pcs(used + 2) = std::abs(w5);
      core(s) = w3;
      core(s + 1) = w4;
      core(s + 2) = -static_cast<std::int32_t>(used + 1);
      core(s + 3) = g;
      // The ends have changed places, so a flag still waiting in the pair is negated to keep the
      // written direction.
      if (w5 > 0) pairs(2 * w5 - 1) = -pairs(2 * w5 - 1);
      const std::int32_t records = core(10) / kRecordWords;
      if (records > 1) SOMSRT(static_cast<std::int32_t>(s), records, core);
    }
    used += 2;
  }
}

void LOADUP(const Array2<std::int32_t>& directory, std::int64_t words, std::int32_t m,
            std::int32_t NumMassFlowLinks, Array2<std::int32_t>& moddir, Slice1<std::int32_t> core,
            std::int32_t& status) {
  status = 0;
  const auto fluid = pcs::range_of(moddir, 16, m);
  // Taken before moddir(17, m + 1) grows by the links of list 224, so that SGVNOD gets the model's
  // own pairs only.
  const auto own = pcs::range_of(moddir, 17, m);
  Slice1<std::int32_t> pairs = gar_massflowlinkcondnodepairs.all();
  if (fluid.before < 0 || fluid.count < 0 || fluid.before + fluid.count > gar_fluidnodenums.size() ||
      own.before < 0 || own.count < 0 || 2 * (static_cast<std::int64_t>(own.before) + own.count) > pairs.size()) {
    status = 1;
    return;
  }
  Slice1<std::int32_t> numbers = gar_fluidnodenums.slice(fluid.before + 1, fluid.count);
  std::int32_t step = 0;
  if (own.count > 0) {
    SGVNOD(2 * static_cast<std::int64_t>(own.count), fluid.count, numbers, fluid.before,
           pairs.slice(2 * static_cast<std::int64_t>(own.before) + 1, 2 * static_cast<std::int64_t>(own.count)),
           step);
    if (step != 0) {
      status = 1;
      return;
    }
  }
  if (directory(2, 224) != 0) {
    const std::int32_t n = static_cast<std::int32_t>(words / 4);
    const std::int32_t M1 = moddir(17, m + 1);
    const std::int64_t free = static_cast<std::int64_t>(core(9)) + core(10);
    if (free < 1 || free > core.size()) {
      status = 1;
      return;
    }
    SGTFLN(words, 5 * static_cast<std::int64_t>(NumMassFlowLinks) + 1, n, core.slice(free, core.size() - free + 1),
           pairs, M1 + 1, m, step);
    if (step != 0) {
      status = 1;
      return;
    }
    moddir(17, m + 1) = M1 + n;
    core(10) += kRecordWords * n;
  }
  if (core(10) > 0) {
    // Goes over the whole area, not just the new records, since links read with earlier models may
    // end in model m.
    SLKNOD(kRecordWords, core(10) / kRecordWords, m, numbers, fluid.count, fluid.before,
           core.slice(core(9), core(10)), step);
    if (step != 0) {
      status = 1;
      return;
    }
  }
  SFCUPD(core, core(9), core(10), step);
  if (step != 0) status = 1;
}

}  // namespace tna
