// Thermal network list loaders of one model block. A leading list's count
// binds its companion lists: they are read one after another while each count
// matches, and a count that differs fails the group.
#include "run/thermal_list_loaders.h"

#include "run/model_links.h"
#include "run/thermal_pcs.h"
#include "store/array_fills.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/search_sort.h"

namespace tna {
namespace {

// The node property lists 2-11 in list order.
Array1<double>* const kNodeReals[] = {
    &gar_thermalnodetemps,          &gar_thermalnodecapacitances,      &gar_thermalnodeheatsourcesalbedo,
    &gar_thermalnodeheatsourcesplanet, &gar_thermalnodeheatsourcesinternal, &gar_thermalnodeheatsourcessolar,
    &gar_thermalnodeheatsourcesother, &gar_thermalnodesurfaceareas,     &gar_thermalnodeabsorptivities,
    &gar_thermalnodeemissivities};

// A conductor kind: its value list, letter list, model-directory word and arrays.
struct ConductorKind {
  std::int32_t values_list, letters_list, word;
  Array1<double>* values;
  Array1<Text<1>>* letters;
};
// GL, GR, GF, GV: lists 14-17 and 18-21.
const ConductorKind kOwnConductors[] = {{14, 18, 4, &gar_linearconds, &gar_linearcondacts},
                                        {15, 19, 6, &gar_radiativeconds, &gar_radiativecondacts},
                                        {16, 20, 5, &gar_fluidicconds, &gar_fluidiccondacts},
                                        {17, 21, 7, &gar_vfacconds, &gar_vfaccondacts}};
// Inter-model GL, GR, GF: lists 22-24 and 26-28.
const ConductorKind kInterConductors[] = {{22, 26, 4, &gar_linearconds, &gar_linearcondacts},
                                          {23, 27, 6, &gar_radiativeconds, &gar_radiativecondacts},
                                          {24, 28, 5, &gar_fluidicconds, &gar_fluidiccondacts}};

std::int32_t as_word(std::int64_t v) { return static_cast<std::int32_t>(v); }

// Lists first..first+2 (n values each, at the block's node offset), read while
// each count is n; a count that differs fails the group.
void load_node_triple(const MdbDirectory& directory, std::int64_t n, std::int32_t b, std::int32_t unit,
                      const Array2<std::int32_t>& moddir, std::int32_t first, Array1<double>* const (&arrays)[3],
                      std::int32_t& status) {
  status = 0;
  if (!list_present(directory, 1)) return;
  const std::int64_t offset = moddir(3, b);
  std::int64_t count = n;
  for (int k = 0; k < 3 && status == 0 && count == n; ++k) {
    read_list(*arrays[k], offset, first + k, unit, count, status);
  }
  // Every list of the group, the last one included, holds one value per node.
  if (status == 0 && count != n) status = 1;
}

}  // namespace

void LOADE(const MdbDirectory& directory, std::int64_t& n, std::int32_t b, std::int32_t unit,
           Array2<std::int32_t>& moddir, std::int32_t& status) {
  status = 0;
  n = 0;
  const std::int64_t offset = moddir(3, b);
  if (!list_present(directory, 1)) {
    moddir(3, b + 1) = as_word(offset);
    return;
  }
  read_list(gar_thermalnodenums, offset, 1, unit, n, status);
  // The node numbers are searched by bisection: they must rise strictly.
  if (status == 0 && !rises_strictly(gar_thermalnodenums, offset, n)) status = 1;
  std::int64_t count = n;
  for (std::int32_t k = 0; k < 10 && status == 0 && count == n; ++k) {
    read_list(*kNodeReals[k], offset, 2 + k, unit, count, status);
  }
  if (status == 0 && count == n) read_list(gar_thermalnodelabels, offset, 12, unit, count, status);
  if (status == 0 && count == n) read_list(gar_thermalnodestatuses, offset, 13, unit, count, status);
  if (status == 0 && count != n) {
    status = 1;
  } else {
    moddir(3, b + 1) = as_word(offset + n);
  }
}

void LOADF(const MdbDirectory& directory, std::int32_t b, std::int32_t unit, Array2<std::int32_t>& moddir,
           std::int32_t& status) {
  status = 0;
  for (const ConductorKind& k : kOwnConductors) {
    std::int64_t count = 0;
    if (list_present(directory, k.values_list)) {
      read_list(*k.values, moddir(k.word, b), k.values_list, unit, count, status);
    }
    moddir(k.word, b + 1) = as_word(moddir(k.word, b) + count);
    if (status != 0) return;
  }
  for (const ConductorKind& k : kOwnConductors) {
    std::int64_t count = 0;
    if (list_present(directory, k.letters_list)) {
      read_list(*k.letters, moddir(k.word, b), k.letters_list, unit, count, status);
    }
    if (status == 0 && moddir(k.word, b) + count != moddir(k.word, b + 1)) status = 1;
    if (status != 0) return;
  }
}

void LOADG(const MdbDirectory& directory, std::int32_t b, std::int32_t unit, Array2<std::int32_t>& moddir,
           std::int32_t& nGF, std::int32_t& nGL, std::int32_t& nGR, std::int32_t& status) {
  status = 0;
  nGL = nGR = nGF = 0;
  std::int32_t* counts[] = {&nGL, &nGR, &nGF};
  for (int i = 0; i < 3 && status == 0; ++i) {
    const ConductorKind& k = kInterConductors[i];
    if (!list_present(directory, k.values_list)) continue;
    std::int64_t count = 0;
    read_list(*k.values, moddir(k.word, b + 1), k.values_list, unit, count, status);
    moddir(k.word, b + 1) = as_word(moddir(k.word, b + 1) + count);
    *counts[i] = as_word(count);
  }
}

void LOADH(const MdbDirectory& directory, std::int32_t nGF, std::int32_t nGL, std::int32_t nGR,
           Array2<std::int32_t>& moddir, std::int32_t b, std::int32_t unit, std::int32_t& status) {
  status = 0;
  const std::int32_t counts[] = {nGL, nGR, nGF};
  for (int i = 0; i < 3 && status == 0; ++i) {
    const ConductorKind& k = kInterConductors[i];
    std::int64_t count = 0;
    if (list_present(directory, k.letters_list)) {
      read_list(*k.letters, moddir(k.word, b + 1) - counts[i], k.letters_list, unit, count, status);
    }
    if (status == 0 && count != counts[i]) status = 1;
  }
}

void SGTLNK(std::int64_t capacity, std::int32_t n, Slice1<std::int32_t> area, std::int32_t& status,
            std::int32_t fluidic, std::int32_t first, std::int32_t b, std::int32_t list, std::int32_t unit) {
  std::int64_t count = 0;
  SCOMII(n, capacity, list, unit, area, count, status);
  if (status != 0 || count != 4 * std::int64_t{n}) {
    status = 1;
    return;
  }
  SLKMOD(fluidic, std::int64_t{n} + 1, first, capacity, n, b, area, status);
}

namespace {

// Moves the `words` words of core from `from` to `to` (vacated words become
// 0); status of the block move.
void move_area(Slice1<std::int32_t> core, std::int64_t words, std::int64_t from, std::int64_t to,
               std::int32_t& status) {
  status = 0;
  if (words < 1 || from == to) return;
  DBCOPI(static_cast<std::int32_t>(core.size()), static_cast<std::int32_t>(words), static_cast<std::int32_t>(from),
         static_cast<std::int32_t>(to), core, status);
}

// One link area's list: n conductors into the words from `start`, numbered
// from the block's first inter-model conductor of the kind (word of the
// model directory). status 1 when the list is absent but n is not 0 or the
// records cannot be made.
void load_link_list(const MdbDirectory& directory, std::int32_t list, std::int32_t n, std::int32_t fluidic,
                    std::int32_t word, const Array2<std::int32_t>& moddir, std::int32_t b, Slice1<std::int32_t> core,
                    std::int64_t start, std::int32_t unit, std::int32_t& status) {
  if (!list_present(directory, list)) {
    status = n != 0 ? 1 : 0;
    return;
  }
  const std::int64_t words = 5 * std::int64_t{n};
  SGTLNK(words, n, core.slice(start, words), status, fluidic, moddir(word, b + 1) - n + 1, b, list, unit);
  if (status != 0) status = 1;
}

}  // namespace

void LOADI(const MdbDirectory& directory, std::int32_t nGF, std::int32_t nGL, std::int32_t nGR,
           Array2<std::int32_t>& moddir, std::int32_t b, Slice1<std::int32_t> core, std::int32_t unit,
           std::int32_t& status) {
  status = 0;
  const std::int64_t new_words = 5 * (std::int64_t{nGL} + nGR + nGF);
  const std::int64_t need = std::int64_t{core(kGlAreaStart)} + core(kGlAreaWords) + core(kGrAreaWords) +
                            core(kGfAreaWords) + new_words;
  if (need > core(kLinkAreaLimit)) {
    status = 7;
    SETERX(insufficient_dynamic_storage_text("Reading node pairs for inter-model links",
                                             core.size() + need - core(kLinkAreaLimit)),
           4, 1, "LOADI");
    return;
  }
  // The GR area floats between the GL area below and the GF area above.
  const std::int64_t end1 = std::int64_t{core(kGlAreaStart)} + core(kGlAreaWords) + 5 * std::int64_t{nGL};
  const std::int64_t low2 = std::int64_t{core(kGfAreaStart)} - 5 * (std::int64_t{nGF} + nGR) - core(kGrAreaWords);
  std::int64_t gr_start = core(kGrAreaStart);
  if (gr_start < end1) {
    gr_start = end1;
  } else if (low2 < gr_start) {
    gr_start = low2;
  }
  move_area(core, core(kGrAreaWords), core(kGrAreaStart), gr_start, status);
  if (status != 0) return;
  core(kGrAreaStart) = as_word(gr_start);

  load_link_list(directory, 30, nGL, 0, 4, moddir, b, core, std::int64_t{core(kGlAreaStart)} + core(kGlAreaWords),
                 unit, status);
  if (status == 0) core(kGlAreaWords) += 5 * nGL;
  if (status != 0) return;
  load_link_list(directory, 31, nGR, 0, 6, moddir, b, core, std::int64_t{core(kGrAreaStart)} + core(kGrAreaWords),
                 unit, status);
  if (status == 0) core(kGrAreaWords) += 5 * nGR;
  if (status != 0) return;
  // The GF area grows downward and always ends just before the link-area limit.
  const std::int64_t gf_start = std::int64_t{core(kGfAreaStart)} - 5 * std::int64_t{nGF};
  move_area(core, core(kGfAreaWords), core(kGfAreaStart), gf_start, status);
  if (status != 0) return;
  load_link_list(directory, 32, nGF, 1, 5, moddir, b, core, gf_start + core(kGfAreaWords), unit, status);
  if (status == 0) {
    core(kGfAreaWords) += 5 * nGF;
    core(kGfAreaStart) = as_word(gf_start);
  }
}

void LOADJ(const MdbDirectory& directory, Array2<std::int32_t>& moddir, std::int32_t b, std::int32_t unit,
           std::int32_t& status) {
  status = 0;
  const std::int64_t offset = 2 * std::int64_t{moddir(7, b)};
  const std::int64_t expected = 2 * (std::int64_t{moddir(7, b + 1)} - moddir(7, b));
  if (!list_present(directory, 34)) {
    if (expected != 0) status = 1;
    return;
  }
  std::int64_t count = 0;
  read_list(gar_vfaccondnodepairs, offset, 34, unit, count, status);
  if (status != 0) return;
  if (count != expected) {
    status = 1;
    return;
  }
  const std::int32_t first = moddir(3, b);
  const std::int32_t nodes = moddir(3, b + 1) - first;
  // Where list 34 stands, the connection-list builder takes one view-factor
  // conductor for every pair of the block's thermal nodes from the tail of
  // list 70; another number would shift its reading of the radiative pairs.
  if (expected != std::int64_t{nodes} * (nodes - 1)) {
    status = 1;
    return;
  }
  if (count == 0) return;
  Slice1<std::int32_t> pairs = gar_vfaccondnodepairs.slice(offset + 1, count);
  SGVNOD(count, nodes, gar_thermalnodenums.slice(first + 1, nodes), first, pairs, status);
  // The pairs are searched by bisection as rows in signed order: no pair may
  // stand below the one before it (parallel conductors share a row).
  for (std::int64_t r = 2; status == 0 && r <= count / 2; ++r) {
    std::int32_t order = 0, compare_status = 0;
    SCOMPI(pairs.slice(2 * r - 1, 2), pairs.slice(2 * r - 3, 2), 2, order, compare_status);
    if (order < 0) status = 3;
  }
}

void LOADEM(const MdbDirectory& directory, const Array2<std::int32_t>& moddir, std::int32_t b, std::int32_t nGF,
            std::int32_t nGL, std::int32_t nGR, std::int32_t unit, std::int64_t& count69, std::int64_t& count70,
            std::int64_t& count71, std::int32_t& status) {
  status = 0;
  count69 = count70 = count71 = 0;
  Array1<std::int32_t>* const pairs[] = {&gar_linearcondnodepairs, &gar_radiativecondnodepairs,
                                         &gar_fluidiccondnodepairs};
  std::int64_t* const counts[] = {&count69, &count70, &count71};
  // One pair for every conductor the block holds itself (its inter-model
  // conductors, counted in the same model-directory words, have lists 30-32);
  // the view-factor pairs follow the radiative ones in list 70.
  const std::int32_t inter[] = {nGL, nGR, nGF};
  const std::int64_t view_factors = std::int64_t{moddir(7, b + 1)} - moddir(7, b);
  for (int k = 0; k < 3 && status == 0; ++k) {
    const std::int32_t word = kOwnConductors[k].word;
    std::int64_t own = std::int64_t{moddir(word, b + 1)} - moddir(word, b) - inter[k];
    if (k == 1) own += view_factors;
    if (list_present(directory, 69 + k)) read_list(*pairs[k], 0, 69 + k, unit, *counts[k], status);
    if (status == 0 && *counts[k] != 2 * own) status = 1;
  }
}

void LOADEN(const MdbDirectory& directory, std::int64_t n, std::int32_t b, std::int32_t unit,
            const Array2<std::int32_t>& moddir, std::int32_t& status) {
  Array1<double>* const fluxes[3] = {&gar_thermalnodeincidentfluxesalbedo, &gar_thermalnodeincidentfluxesplanet,
                                     &gar_thermalnodeincidentfluxessolar};
  load_node_triple(directory, n, b, unit, moddir, 72, fluxes, status);
}

void LoadThermalNodeCoordinates(const MdbDirectory& directory, std::int64_t n, std::int32_t b, std::int32_t unit,
                                const Array2<std::int32_t>& moddir, std::int32_t& status) {
  Array1<double>* const coords[3] = {&gar_thermalnodecoordsx, &gar_thermalnodecoordsy, &gar_thermalnodecoordsz};
  load_node_triple(directory, n, b, unit, moddir, 96, coords, status);
}

void LOADNA(const MdbDirectory& directory, std::int64_t& count, std::int32_t b, std::int32_t unit,
            Array2<std::int32_t>& moddir, std::int32_t& status) {
  status = 0;
  count = 0;
  const std::int64_t offset = moddir(18, b);
  if (!list_present(directory, 107)) {
    moddir(18, b + 1) = as_word(offset);
    return;
  }
  read_list(gar_nodealiasnames, offset, 107, unit, count, status);
  std::int64_t numbers = 0;
  if (status == 0) read_list(gar_nodealiasnumbers, offset, 108, unit, numbers, status);
  if (status == 0 && numbers != count) {
    status = 1;
  } else if (status == 0 && !rises_strictly(gar_nodealiasnames, offset, count)) {
    // The aliases are searched by bisection.
    status = 2;
  } else {
    moddir(18, b + 1) = as_word(offset + count);
  }
}

}  // namespace tna
