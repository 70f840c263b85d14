// Inter-model conductors: link records in the three link areas of the
// integer dynamic core (core words 1 to 6), resolved to internal node indices
// after the last model block, chained per node and end (heads in the core's
// top 6 N words) and spliced as entries into the chained thermal list and the
// fluid list; then the lists of tied nodes are joined to their masters'.
#include "run/model_links.h"

#include <limits>
#include <string>

#include "platform/edit.h"
#include "run/pcs_common.h"
#include "store/array_fills.h"
#include "store/messages.h"
#include "store/search_sort.h"

namespace tna {

namespace {

constexpr std::int32_t kRecordWords = 5;

// Link area k (1 GL, 2 GR, 3 GF): start and length in core words 2k - 1, 2k.
struct LinkArea {
  std::int64_t start = 0, length = 0;
  std::int32_t records() const { return static_cast<std::int32_t>(length / kRecordWords); }
};
LinkArea area_of(Slice1<std::int32_t> core, int k) { return {core(2 * k - 1), core(2 * k)}; }
bool area_fits(Slice1<std::int32_t> core, const LinkArea& a) {
  return a.length == 0 || (a.start >= 1 && a.length > 0 && a.length % kRecordWords == 0 &&
                           a.start + a.length - 1 <= core.size());
}

std::int32_t exact_position(Slice1<std::int32_t> numbers, std::int32_t n, std::int32_t number) {
  if (n <= 0) return 0;
  std::int32_t status = 0, found = 0, pos = 0;
  SOFNDI(numbers, n, number, status, found, pos);
  return status == 0 && found == 1 ? pos : 0;
}

// The per-node chain heads of link area k: N by 2 words at the core's top.
Slice1<std::int32_t> chain_heads(Slice1<std::int32_t> core, std::int64_t DYSTOR, std::int64_t N, int k) {
  return core.slice(DYSTOR - 6 * N + 1 + 2 * N * (k - 1), 2 * N);
}

// Writes one inter-model entry at w (SLKADD).
void SLKADD(Slice1<std::int32_t> pcs, std::int64_t w, std::int32_t partner, std::int32_t number) {
  pcs(w) = partner;
  pcs(w + 1) = number;
}

// Appends node g's inter-model entries of link area k at w: its end-1 records,
// then its end-2 records, each in record order. GF entries at end 1 are
// negated (that end gives the heat). False when w reaches r.
bool add_node_links(Slice1<std::int32_t> core, std::int64_t DYSTOR, std::int64_t N, int k, std::int32_t g,
                    Slice1<std::int32_t> pcs, std::int64_t& w, std::int64_t r, std::int64_t& a, LoopGuard& guard) {
  const LinkArea area = area_of(core, k);
  if (area.length == 0) return true;
  Slice1<std::int32_t> heads = chain_heads(core, DYSTOR, N, k);
  for (int e = 1; e <= 2; ++e) {
    for (std::int32_t rec = heads(g + N * (e - 1)); rec != 0;) {
      guard.tick();
      const std::int64_t at = area.start + static_cast<std::int64_t>(kRecordWords) * (rec - 1);
      const std::int32_t partner = e == 1 ? core(at + 3) : core(at + 1);
      const std::int32_t number = (k == 3 && e == 1) ? -core(at + 4) : core(at + 4);
      SLKADD(pcs, w, partner, number);
      w += 2;
      a += 2;
      if (w >= r) return false;
      rec = e == 1 ? core(at) : core(at + 2);
    }
  }
  return true;
}

// Moves words 1..used to the tail of a list of `length` words; the read
// position is the tail's first word.
bool move_to_tail(Slice1<std::int32_t> pcs, std::int64_t length, std::int64_t used, std::int64_t& r) {
  r = length - used + 1;
  if (used <= 0) return used == 0;
  std::int32_t status = 0;
  DBCOPI(static_cast<std::int32_t>(length), static_cast<std::int32_t>(used), 1, static_cast<std::int32_t>(r), pcs,
         status);
  return status == 0;
}

// A splice reads a list moved to its own tail (from r) and writes it again
// from its first word (at w), a words ahead of where each word stood.
struct Splice {
  std::int64_t N = 0, length = 0, r = 0, w = 1, a = 0;
  bool ok = false;
};
Splice start_splice(std::int64_t declared, std::int64_t used, std::int32_t NumFluidNodes,
                    std::int32_t NumThermalNodes, Slice1<std::int32_t> pcs) {
  Splice s;
  s.N = static_cast<std::int64_t>(NumThermalNodes) + NumFluidNodes;
  s.length = declared < pcs.size() ? declared : pcs.size();
  s.ok = used <= s.length && move_to_tail(pcs, s.length, used, s.r);
  return s;
}
// The used length grows by the words inserted; what is left of the moved copy is cleared.
void finish_splice(const Splice& s, Slice1<std::int32_t> pcs, std::int64_t& used) {
  used += s.a;
  for (std::int64_t i = used + 1; i <= s.length; ++i) pcs(i) = 0;
}

}  // namespace

void SLKMOD(std::int32_t negate, std::int64_t s0, std::int32_t c1, std::int64_t capacity, std::int32_t n,
            std::int32_t m, Slice1<std::int32_t> array, std::int32_t& status) {
  status = 0;
  const std::int64_t last = s0 + 4 * static_cast<std::int64_t>(n) - 1;
  if (n < 0 || last > capacity || last < kRecordWords * static_cast<std::int64_t>(n) || capacity > array.size()) {
    status = 1;
    return;
  }
  for (std::int32_t j = 1; j <= n; ++j) {
    const std::int64_t e = s0 + 4 * static_cast<std::int64_t>(j - 1);
    // A model index or conductor number beyond 32 bits names nothing: the
    // entries are refused rather than wrapped round to one that might (the
    // number is kept within what its negation can hold).
    const std::int64_t a = std::int64_t{array(e)} + m, b = std::int64_t{array(e + 2)} + m, c = std::int64_t{c1} + j - 1;
    const auto outside = [](std::int64_t v) {
      constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
      return v < -kMax || v > kMax;
    };
    if (outside(a) || outside(b) || outside(c)) {
      status = 1;
      return;
    }
    std::int32_t w[kRecordWords] = {static_cast<std::int32_t>(a), array(e + 1), static_cast<std::int32_t>(b),
                                    array(e + 3), static_cast<std::int32_t>(c)};
    if (w[0] > w[2] || (w[0] == w[2] && w[3] < w[1])) {
      std::swap(w[0], w[2]);
      std::swap(w[1], w[3]);
      if (negate != 0) w[4] = -w[4];
    }
    const std::int64_t at = static_cast<std::int64_t>(kRecordWords) * (j - 1);
    for (int i = 0; i < kRecordWords; ++i) array(at + 1 + i) = w[i];
  }
}

void SLKNDT(const Array2<std::int32_t>& moddir, std::int32_t m, std::int32_t NumThermalNodes,
            Slice1<std::int32_t> thermal_numbers, Slice1<std::int32_t> fluid_numbers, Slice1<std::int32_t> records,
            std::int32_t count, std::int32_t& status) {
  status = 0;
  const auto thermal = pcs::range_of(moddir, 3, m);
  const auto fluid = pcs::range_of(moddir, 16, m);
  Slice1<std::int32_t> own_thermal = thermal_numbers.slice(thermal.before + 1, thermal.count);
  Slice1<std::int32_t> own_fluid = fluid_numbers.slice(fluid.before + 1, fluid.count);
  for (std::int32_t r = 1; r <= count; ++r) {
    const std::int64_t at = static_cast<std::int64_t>(kRecordWords) * (r - 1);
    for (int e = 1; e <= 2; ++e) {
      if (records(at + 2 * e - 1) != m) continue;
      const std::int32_t number = records(at + 2 * e);
      std::int32_t index = 0;
      if (const std::int32_t q = exact_position(own_thermal, thermal.count, number); q != 0) {
        index = thermal.before + q;
      } else if (const std::int32_t f = exact_position(own_fluid, fluid.count, number); f != 0) {
        index = NumThermalNodes + fluid.before + f;
      } else {
        status = 1;
        return;
      }
      records(at + 2 * e - 1) = 0;
      records(at + 2 * e) = index;
    }
  }
}

void SLKUPD(const Array2<std::int32_t>& moddir, std::int32_t m, std::int32_t NumThermalNodes,
            Slice1<std::int32_t> thermal_numbers, Slice1<std::int32_t> fluid_numbers, Slice1<std::int32_t> core,
            std::int32_t& status) {
  status = 0;
  LoopGuard guard("SLKUPD");
  for (int k = 1; k <= 3 && status == 0; ++k) {
    guard.tick();
    const LinkArea area = area_of(core, k);
    if (area.length == 0) continue;
    SLKNDT(moddir, m, NumThermalNodes, thermal_numbers, fluid_numbers, core.slice(area.start, area.length),
           area.records(), status);
  }
}

void SLKALL(std::int64_t /*DYSTOR*/, Slice1<std::int32_t> fluid_numbers, const Array2<std::int32_t>& moddir,
            std::int32_t NumSubmodels, std::int32_t /*NumFluidNodes*/, std::int32_t NumThermalNodes,
            Slice1<std::int32_t> thermal_numbers, Slice1<Text<24>> model_names, Slice1<std::int32_t> core,
            std::int32_t& status) {
  status = 0;
  auto fail = [&](std::int32_t m) {
    status = 1;
    // A record naming no model of the run is charged to the load as a whole:
    // the last block's name with the number NumSubmodels + 1.
    const std::int32_t shown = m >= 1 && m <= NumSubmodels ? m : NumSubmodels + 1;
    const std::int32_t named = shown <= NumSubmodels ? shown : NumSubmodels;
    SETERX("Error in reading model " + std::string(model_names(named).view()) + "(" + edit_I(shown, 3) + ")@" +
               "UPDATE INTER-MODEL LINKS" + "  Zerror = " + edit_I(status, 2),
           4, 1, "SLKALL");
  };
  LoopGuard guard("SLKALL");
  // Every end must name a model of the run before any is resolved.
  for (int k = 1; k <= 3; ++k) {
    const LinkArea area = area_of(core, k);
    if (!area_fits(core, area)) return fail(0);
    for (std::int64_t at = area.start; at < area.start + area.length; at += kRecordWords) {
      guard.tick();
      for (int e = 1; e <= 2; ++e) {
        const std::int32_t model = core(at + 2 * e - 2);
        if (model < 1 || model > NumSubmodels) return fail(0);
      }
    }
  }
  for (std::int32_t m = 1; m <= NumSubmodels; ++m) {
    guard.tick();
    if (pcs::range_of(moddir, 3, m).count == 0 && pcs::range_of(moddir, 16, m).count == 0) continue;
    SLKUPD(moddir, m, NumThermalNodes, thermal_numbers, fluid_numbers, core, status);
    if (status != 0) return fail(m);
  }
  // An end in a model without nodes stays unresolved.
  for (int k = 1; k <= 3; ++k) {
    const LinkArea area = area_of(core, k);
    for (std::int64_t at = area.start; at < area.start + area.length; at += kRecordWords) {
      guard.tick();
      for (int e = 1; e <= 2; ++e)
        if (core(at + 2 * e - 2) != 0) return fail(core(at + 2 * e - 2));
    }
  }
}

void SLKNDS(std::int32_t N, std::int32_t count, Slice1<std::int32_t> records, Slice1<std::int32_t> heads) {
  for (int e = 1; e <= 2; ++e) {
    for (std::int32_t r = count; r >= 1; --r) {
      const std::int64_t at = static_cast<std::int64_t>(kRecordWords) * (r - 1);
      const std::int32_t node = records(at + 2 * e);
      std::int32_t& head = heads(node + static_cast<std::int64_t>(N) * (e - 1));
      if (head != 0) records(at + 2 * e - 1) = head;
      head = r;
    }
  }
}

void SLKPTS(std::int64_t DYSTOR, std::int32_t NumFluidNodes, std::int32_t NumThermalNodes, Slice1<std::int32_t> core,
            std::int32_t& status) {
  status = 0;
  const std::int64_t N = static_cast<std::int64_t>(NumThermalNodes) + NumFluidNodes;
  if (DYSTOR > core.size() || DYSTOR - 6 * N < 11) {
    status = 1;
    return;
  }
  for (std::int64_t i = DYSTOR - 6 * N + 1; i <= DYSTOR; ++i) core(i) = 0;
  LoopGuard guard("SLKPTS");
  for (int k = 1; k <= 3; ++k) {
    guard.tick();
    const LinkArea area = area_of(core, k);
    if (area.length == 0) continue;
    Slice1<std::int32_t> records = core.slice(area.start, area.length);
    for (std::int64_t at = 1; at <= area.length; at += kRecordWords) {
      if (records(at) != 0 || records(at + 2) != 0 || records(at + 1) < 1 || records(at + 1) > N ||
          records(at + 3) < 1 || records(at + 3) > N) {
        status = 1;
        return;
      }
    }
    SLKNDS(static_cast<std::int32_t>(N), area.records(), records, chain_heads(core, DYSTOR, N, k));
  }
}

void SLKCTR(std::int64_t DYSTOR, std::int64_t LenPcsThermalOld, std::int64_t& used, std::int32_t NumFluidNodes,
            std::int32_t NumThermalNodes, Slice1<std::int32_t> core, Slice1<std::int32_t> pcs,
            Slice1<std::int32_t> heads, std::int32_t& status) {
  status = 0;
  Splice sp = start_splice(LenPcsThermalOld, used, NumFluidNodes, NumThermalNodes, pcs);
  if (!sp.ok) {
    status = kPcsStorageStatus;
    return;
  }
  const std::int64_t N = sp.N, length = sp.length;
  std::int64_t &r = sp.r, &w = sp.w, &a = sp.a;
  LoopGuard guard("SLKCTR");
  for (std::int32_t i = 1; i <= NumThermalNodes; ++i) {
    heads(i) = static_cast<std::int32_t>(w);
    for (int k = 1; k <= 3; ++k) {
      if (!add_node_links(core, DYSTOR, N, k, i, pcs, w, r, a, guard)) {
        status = kPcsStorageStatus;
        return;
      }
      // The node's own section: entries unchanged, the link word moved by the
      // words inserted so far, then its 0.
      for (bool end = false; !end;) {
        guard.tick();
        if (r + 1 > length) {
          status = kPcsStorageStatus;
          return;
        }
        const std::int32_t word = pcs(r);
        end = word < 0;
        pcs(w) = end ? static_cast<std::int32_t>(word - a) : word;
        pcs(w + 1) = pcs(r + 1);
        r += 2;
        w += 2;
        if (w >= r) {
          status = kPcsStorageStatus;
          return;
        }
      }
    }
  }
  finish_splice(sp, pcs, used);
}

void SFLCTR(std::int64_t DYSTOR, std::int64_t LenPcsFluid, std::int64_t& used, std::int32_t NumFluidNodes,
            std::int32_t NumThermalNodes, Slice1<std::int32_t> core, Slice1<std::int32_t> pcs,
            Slice1<std::int32_t> heads, std::int32_t& status) {
  status = 0;
  Splice sp = start_splice(LenPcsFluid, used, NumFluidNodes, NumThermalNodes, pcs);
  if (!sp.ok) {
    status = kPcsStorageStatus;
    return;
  }
  const std::int64_t N = sp.N, length = sp.length;
  std::int64_t &r = sp.r, &w = sp.w, &a = sp.a;
  LoopGuard guard("SFLCTR");
  // Copies one word from r to w; false when the list has no room.
  auto copy = [&](std::int32_t word) {
    pcs(w++) = word;
    ++r;
    return w < r;
  };
  for (std::int32_t f = 1; f <= NumFluidNodes; ++f) {
    heads(f) = static_cast<std::int32_t>(heads(f) + a);
    // SFLUPD: the mass-flow section, its link word moved by the words inserted.
    for (bool end = false; !end;) {
      guard.tick();
      if (r + 1 > length) {
        status = kPcsStorageStatus;
        return;
      }
      const std::int32_t word = pcs(r);
      end = word < 0;
      if (!copy(end ? static_cast<std::int32_t>(word - a) : word) || !copy(pcs(r))) {
        status = kPcsStorageStatus;
        return;
      }
    }
    // SFLTRF: each conductor section's own entries, its inter-model entries, its 0.
    for (int k = 1; k <= 3; ++k) {
      for (;;) {
        guard.tick();
        if (r > length) {
          status = kPcsStorageStatus;
          return;
        }
        if (pcs(r) == 0) break;
        if (r + 1 > length || !copy(pcs(r)) || !copy(pcs(r))) {
          status = kPcsStorageStatus;
          return;
        }
      }
      if (!add_node_links(core, DYSTOR, N, k, NumThermalNodes + f, pcs, w, r, a, guard) || !copy(0)) {
        status = kPcsStorageStatus;
        return;
      }
    }
  }
  finish_splice(sp, pcs, used);
}

namespace {

// Walks a list from a head, following link words: calls on_entry(position)
// for every entry and on_end(section, position of the 0, last link word
// passed) at each section end, for `sections` sections. False when the walk
// leaves the list or passes more words than the list holds (its link words
// run in a circle).
template <class Entry, class End>
bool walk(Slice1<std::int32_t> pcs, std::int64_t head, int sections, Entry on_entry, End on_end,
          std::string_view routine) {
  LoopGuard guard(routine, pcs.size());
  std::int64_t r = head, last_link = 0;
  for (int s = 0; s < sections; ++s) {
    std::int64_t section_start = r;
    for (;;) {
      if (!guard.pass()) return false;
      if (r < 1 || r > pcs.size()) return false;
      const std::int32_t word = pcs(r);
      if (word < 0) {
        last_link = r;
        r = -static_cast<std::int64_t>(word);
        continue;
      }
      if (word == 0) break;
      if (r + 1 > pcs.size()) return false;
      if (!on_entry(s, r)) return true;
      r += 2;
    }
    if (!on_end(s, section_start, r, last_link)) return true;
    ++r;
  }
  return true;
}

// In a list walked from head, the first entry of section `section` naming x
// gets partner m.
void rename_partner(Slice1<std::int32_t> pcs, std::int64_t head, int section, std::int32_t x, std::int32_t m,
                    std::string_view routine) {
  walk(
      pcs, head, section + 1,
      [&](int s, std::int64_t at) {
        if (s != section || pcs(at) != x) return true;
        pcs(at) = m;
        return false;
      },
      [&](int s, std::int64_t, std::int64_t, std::int64_t) { return s < section; }, routine);
}

}  // namespace

void SCNPCS(std::int32_t P, std::int32_t X, std::int32_t M, std::int32_t k, Slice1<std::int32_t> heads,
            Slice1<std::int32_t> pcs) {
  rename_partner(pcs, heads(P), k - 1, X, M, "SCNPCS");
}

void SCFPCS(std::int32_t P, std::int32_t X, std::int32_t M, std::int32_t k, Slice1<std::int32_t> heads,
            Slice1<std::int32_t> pcs) {
  rename_partner(pcs, heads(P), k, X, M, "SCFPCS");
}

void LINCSP(std::int64_t /*LenPcsFluid*/, std::int64_t /*LenPcsThermalOld*/, std::int32_t NumFluidNodes,
            std::int32_t NumThermalNodes, Slice1<std::int32_t> heads_thermal, Slice1<std::int32_t> groups,
            std::int32_t n_words, Slice1<std::int32_t> pcs_thermal, Slice1<std::int32_t> pcs_fluid,
            Slice1<std::int32_t> heads_fluid, std::int32_t& status) {
  status = 0;
  auto thermal = [&](std::int32_t node) { return node >= 1 && node <= NumThermalNodes; };
  LoopGuard guard("LINCSP");
  for (std::int64_t g = 1; g + 1 <= n_words;) {
    guard.tick();
    const std::int32_t M = groups(g), n = groups(g + 1);
    if (!thermal(M) || n < 1 || g + 1 + n > n_words) {
      status = 1;
      return;
    }
    // The master's sections: the 0 that ends each, and the last link word before it.
    std::int64_t zero[3] = {0, 0, 0}, link[3] = {0, 0, 0};
    bool whole = walk(
        pcs_thermal, heads_thermal(M), 3, [](int, std::int64_t) { return true; },
        [&](int s, std::int64_t, std::int64_t z, std::int64_t l) {
          zero[s] = z;
          link[s] = l;
          return true;
        },
        "LINCSP");
    for (std::int32_t j = 1; j <= n && whole; ++j) {
      const std::int32_t T = groups(g + 1 + j);
      if (!thermal(T)) {
        status = 1;
        return;
      }
      // Each section of T joins the chain: the previous member's last link
      // word points at its start, and its own last link word at the master's 0.
      std::int64_t r = heads_thermal(T);
      for (int s = 0; s < 3 && whole; ++s) {
        if (link[s] == 0) {
          whole = false;
          break;
        }
        pcs_thermal(link[s]) = -static_cast<std::int32_t>(r);
        std::int64_t own_zero = 0, own_link = 0;
        whole = walk(
            pcs_thermal, r, 1,
            [&](int, std::int64_t at) {
              const std::int32_t P = pcs_thermal(at);
              if (P > NumThermalNodes && P <= NumThermalNodes + NumFluidNodes) {
                SCFPCS(P - NumThermalNodes, T, M, s + 1, heads_fluid, pcs_fluid);
              } else if (thermal(P)) {
                SCNPCS(P, T, M, s + 1, heads_thermal, pcs_thermal);
              }
              return true;
            },
            [&](int, std::int64_t, std::int64_t z, std::int64_t l) {
              own_zero = z;
              own_link = l;
              return true;
            },
            "LINCSP");
        if (!whole || own_link == 0) break;
        link[s] = own_link;
        pcs_thermal(own_link) = -static_cast<std::int32_t>(zero[s]);
        r = own_zero + 1;
      }
    }
    if (!whole) {
      status = 1;
      return;
    }
    g += 2 + n;
  }
}

}  // namespace tna
