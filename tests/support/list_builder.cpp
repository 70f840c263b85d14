// Builds the connection lists of a ListModel through the same steps and core
// layout loading uses.
#include "support/list_builder.h"

#include <algorithm>

#include "run/flow_links.h"
#include "run/fluid_pcs.h"
#include "run/model_links.h"
#include "run/thermal_pcs.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "support/model_builder.h"

namespace tna::testing {

namespace {

// `per` is the number of words in one record: 2 for a node pair, 4 for an inter-model entry.
std::int64_t count_of(const std::vector<std::int32_t>& v, std::int64_t per) {
  return static_cast<std::int64_t>(v.size()) / per;
}

void copy_into(Array1<std::int32_t>& a, std::int64_t offset, const std::vector<std::int32_t>& v) {
  // The array counts from 1, so `offset` is the number of words that stay in front of the copy.
  // The array must already be long enough.
  for (std::size_t i = 0; i < v.size(); ++i) a(offset + 1 + static_cast<std::int64_t>(i)) = v[i];
}

}  // namespace

ListSubmodel list_submodel(std::string name, std::int32_t level, std::vector<std::int32_t> thermal,
                           std::vector<std::int32_t> fluid) {
  ListSubmodel s;
  s.name = std::move(name);
  s.level = level;
  s.thermal = std::move(thermal);
  s.fluid = std::move(fluid);
  return s;
}

std::vector<std::int32_t> list_words(const Array1<std::int32_t>& list, std::int64_t first, std::int64_t last) {
  std::vector<std::int32_t> v;
  // Both ends are included; the result is empty when `last` is less than `first`.
  for (std::int64_t i = first; i <= last; ++i) v.push_back(list(i));
  return v;
}

std::vector<std::int32_t> tie_source(const std::vector<TieGroup>& groups) {
  std::vector<std::int32_t> s = {0, 0, static_cast<std::int32_t>(groups.size()), 0};
  for (const TieGroup& g : groups) {
    // A group opens with its block less one and its number, both negated, and the count of tied
    // nodes. Each tied node then adds a pair with positive signs.
    s.insert(s.end(), {-(g.block - 1), -g.number, static_cast<std::int32_t>(g.tied.size()), 0});
    for (const auto& [block, number] : g.tied) s.insert(s.end(), {block - 1, number});
  }
  // The first word holds the total length. Node 10 of block 1 with node 20 of block 2 tied to it
  // gives 10, 0, 1, 0, then 0, -10, 1, 0, then 1, 20. The length is always even, so half of it is
  // exact.
  s[0] = static_cast<std::int32_t>(s.size());
  return s;
}

ListBuild build_lists(const ListModel& model) {
  ModelBuilder b;
  for (const ListSubmodel& s : model.subs) {
    SubmodelSpec& spec = b.submodel(s.name, s.level);
    for (std::int32_t n : s.thermal) spec.thermal.push_back({n, "", 'D'});
    for (std::int32_t n : s.fluid) spec.fluid.push_back({n, "", 'F'});
  }
  b.build();
  std::int64_t ngl = 0, ngr = 0, ngf = 0, nmf = 0, inter = 0;
  std::array<std::int64_t, 3> inter_kind{};
  for (const ListSubmodel& s : model.subs) {
    ngl += count_of(s.gl, 2) + count_of(s.inter_gl, 4);
    // GV conductors count as radiative ones, because they share that list.
    ngr += count_of(s.gr, 2) + count_of(s.gv, 2) + count_of(s.inter_gr, 4);
    ngf += count_of(s.gf, 2) + count_of(s.inter_gf, 4);
    nmf += count_of(s.links, 2) + count_of(s.inter_links, 4);
    inter_kind[0] += count_of(s.inter_gl, 4);
    inter_kind[1] += count_of(s.inter_gr, 4);
    inter_kind[2] += count_of(s.inter_gf, 4);
  }
  inter = inter_kind[0] + inter_kind[1] + inter_kind[2];
  // Without ties only the four-word header remains, so L becomes 2 and the tie steps at the end
  // are skipped.
  const std::vector<std::int32_t> ties = model.ties.empty() ? std::vector<std::int32_t>{4, 0, 0, 0} : model.ties;
  const std::int64_t L = ties[0] / 2;
  const std::int64_t nt = FLAGS.NumThermalNodes, nf = FLAGS.NumFluidNodes;
  FLAGS.NumLinearConds = static_cast<std::int32_t>(ngl);
  FLAGS.NumRadiativeConds = static_cast<std::int32_t>(ngr);
  FLAGS.NumFluidicConds = static_cast<std::int32_t>(ngf);
  FLAGS.NumMassFlowLinks = static_cast<std::int32_t>(nmf);
  FLAGS.LenNodeCopyList = static_cast<std::int32_t>(L);
  // A positive length in the model replaces the computed one; the checks further down then work
  // against that length.
  FLAGS.LenPcsThermalOld = static_cast<std::int32_t>(
      model.len_thermal_old > 0 ? model.len_thermal_old : 6 * nt + 4 * (ngl + ngr + ngf) + L);
  FLAGS.LenPcsFluid =
      static_cast<std::int32_t>(model.len_fluid > 0 ? model.len_fluid : 5 * nf + 4 * (nmf + ngl + ngr + ngf));
  // The sum of the areas laid out below, plus 50 words. The later areas are placed backwards from
  // the end, which puts core(7) at 63 + 5 * inter, clear of the link records that end at word 11 +
  // 5 * inter.
  const std::int64_t D = 12 + 5 * inter + 205 + 5 * nmf + 3 * nt + ngl + ngr + ngf + 6 + 6 * (nt + nf) + 2 * L + 50;
  FLAGS.LenDynamicCore = static_cast<std::int32_t>(D);
  gar_pcsthermalold.allocate(FLAGS.LenPcsThermalOld);
  gar_pcsptrsthermalold.allocate(nt);
  gar_pcsthermal.allocate(std::max<std::int64_t>(1, gfl_getlenpcsthermal()));
  gar_pcsptrsthermal.allocate(6, nt);
  gar_pcsfluid.allocate(FLAGS.LenPcsFluid);
  gar_pcsptrsfluid.allocate(nf);
  gar_linearcondnodepairs.allocate(2 * ngl);
  gar_radiativecondnodepairs.allocate(2 * ngr);
  gar_fluidiccondnodepairs.allocate(2 * ngf);
  gar_massflowlinkcondnodepairs.allocate(2 * nmf);
  gar_dynamiccoreint.allocate(D);
  Array1<std::int32_t>& core = gar_dynamiccoreint;
  // The load-time layout; the link areas of the three kinds lie one after
  // another from word 12.
  core(8) = static_cast<std::int32_t>(D - 6 * (nt + nf) - 2 * L + 1);
  // For two thermal nodes, one GL, nothing else and L = 2, D is 296, which makes core(8) 281,
  // core(11) and core(9) 268 and core(7) 63.
  core(11) = static_cast<std::int32_t>(core(8) - 3 * nt - ngl - ngr - ngf - 6);
  core(9) = static_cast<std::int32_t>(core(11) - 5 * nmf);
  core(7) = core(9) - 205;
  core(1) = 12;
  // Words 1, 3 and 5 hold the starts of the GL, GR and GF areas; words 2, 4 and 6 hold how much of
  // each is in use.
  core(3) = static_cast<std::int32_t>(12 + 5 * inter_kind[0]);
  core(5) = static_cast<std::int32_t>(core(3) + 5 * inter_kind[1]);
  // The tie source stays here through the whole submodel loop and is read again from core(8) for
  // SREDSP.
  copy_into(core, core(8) - 1, ties);

  ListBuild out;
  Array2<std::int32_t>& dir = gar_modeldirectory;
  const auto nsub = static_cast<std::int32_t>(model.subs.size());
  for (std::int32_t m = 1; m <= nsub && out.status == 0; ++m) {
    const ListSubmodel& s = model.subs[m - 1];
    Array2<std::int32_t> directory;
    directory.allocate(2, 290);
    if (!s.gv.empty()) directory(2, 34) = 1;
    if (!s.inter_links.empty()) directory(2, 224) = 1;
    // Conductor counts: own, then inter-model (words 4 GL, 5 GF, 6 GR, 7 GV).
    dir(4, m + 1) = static_cast<std::int32_t>(dir(4, m) + count_of(s.gl, 2) + count_of(s.inter_gl, 4));
    // Each column adds to the one before, so column m + 1 less column m is this submodel's count.
    // Counts of 3 and 2 turn a first column of 0 into 0, 3, 5. The steps below rely on these sums
    // being set first.
    dir(5, m + 1) = static_cast<std::int32_t>(dir(5, m) + count_of(s.gf, 2) + count_of(s.inter_gf, 4));
    dir(6, m + 1) = static_cast<std::int32_t>(dir(6, m) + count_of(s.gr, 2) + count_of(s.inter_gr, 4));
    dir(7, m + 1) = static_cast<std::int32_t>(dir(7, m) + count_of(s.gv, 2));
    dir(17, m + 1) = static_cast<std::int32_t>(dir(17, m) + count_of(s.links, 2));
    // Links of all submodels are kept one after another, so the offset is two words for each
    // earlier link.
    copy_into(gar_massflowlinkcondnodepairs, 2 * static_cast<std::int64_t>(dir(17, m)), s.links);
    // Link records of the inter-model conductors, as LOADI makes them.
    const std::vector<std::int32_t>* entries[3] = {&s.inter_gl, &s.inter_gr, &s.inter_gf};
    // The kinds run GL, GR, GF here, while the directory has GF in word 5 and GR in word 6.
    const int words[3] = {4, 6, 5};
    for (int k = 0; k < 3; ++k) {
      const auto n = static_cast<std::int32_t>(count_of(*entries[k], 4));
      if (n == 0) continue;
      // The first free word of this kind's area, behind the records of earlier submodels.
      const std::int64_t at = core(2 * k + 1) + core(2 * k + 2);
      // The entries fill the last 4n words of a 5n-word slot. With n = 2 they take words 3 to 10,
      // and the first two stay free; SLKMOD is told they begin at n + 1.
      copy_into(core, at - 1 + n, *entries[k]);
      std::int32_t st = 0;
      // Inter-model conductors come last in the submodel's count, so a running total of 5 with n =
      // 2 makes 4 the first of them.
      SLKMOD(k == 2 ? 1 : 0, n + 1, dir(words[k], m + 1) - n + 1, 5 * n, n, m, core.slice(at, 5 * n), st);
      core(2 * k + 2) += 5 * n;
    }
    std::vector<std::int32_t> radiative = s.gr;
    // GV pairs follow the GR pairs, and the calls below get the joint length.
    radiative.insert(radiative.end(), s.gv.begin(), s.gv.end());
    // These three lists are written from the first word for each submodel, replacing the previous
    // one's, so they must be used up within this pass.
    copy_into(gar_linearcondnodepairs, 0, s.gl);
    copy_into(gar_radiativecondnodepairs, 0, radiative);
    copy_into(gar_fluidiccondnodepairs, 0, s.gf);
    const std::int64_t words224 = static_cast<std::int64_t>(s.inter_links.size());
    // Appended behind the core(10) words already in use in the area that starts at core(9).
    copy_into(core, core(9) + core(10) - 1, s.inter_links);
    std::int64_t seg_t = 0, seg_f = 0;
    std::int32_t bt = 0, bth = 0, bf = 0, bfh = 0;
    const auto& z = s.fluid_connected;
    SPCSA(directory, dir, m, static_cast<std::int64_t>(s.gl.size()), static_cast<std::int64_t>(radiative.size()),
          static_cast<std::int64_t>(s.gf.size()), z[0], z[1], z[2], core.all(), out.used_thermal, seg_t, bt, bth,
          out.status);
    SFPCSA(static_cast<std::int64_t>(s.gl.size()), static_cast<std::int64_t>(radiative.size()),
           static_cast<std::int64_t>(s.gf.size()), dir, m, out.used_fluid, z[0], z[1], z[2], seg_f, bf, bfh,
           out.status);
    LOADUP(directory, words224, m, FLAGS.NumMassFlowLinks, dir, core.all(), out.status);
    // One check serves the three calls above, so an error that SPCSA or SFPCSA leaves in the
    // status is reported with this step text too.
    if (out.status != 0) {
      out.step = "Failed updating F nodes";
      return out;
    }
    SIMPCS(bt, bth, seg_t, bf, bfh, seg_f, dir, m, FLAGS.LenPcsThermalOld, FLAGS.LenPcsFluid, out.used_thermal,
           out.used_fluid, core.all(), out.status);
    if (out.status != 0) {
      out.step = "UPDATE PCS";
      return out;
    }
  }
  // Inter-model links still waiting after the last submodel mean that a partner was not resolved.
  if (core(10) != 0) {
    out.status = 5;
    return out;
  }
  // The joining steps run only when some inter-model record exists. Each one starts only if the
  // status is still 0, so the first error is kept.
  if (core(2) != 0 || core(4) != 0 || core(6) != 0) {
    SLKALL(D, gar_fluidnodenums.all(), dir, nsub, static_cast<std::int32_t>(nf), static_cast<std::int32_t>(nt),
           gar_thermalnodenums.all(), gar_modelnames.all(), core.all(), out.status);
    if (out.status == 0) SLKPTS(D, static_cast<std::int32_t>(nf), static_cast<std::int32_t>(nt), core.all(), out.status);
    if (out.status == 0 && nt > 0)
      SLKCTR(D, FLAGS.LenPcsThermalOld, out.used_thermal, static_cast<std::int32_t>(nf),
             static_cast<std::int32_t>(nt), core.all(), gar_pcsthermalold.all(), gar_pcsptrsthermalold.all(),
             out.status);
    if (out.status == 0 && nf > 0)
      SFLCTR(D, FLAGS.LenPcsFluid, out.used_fluid, static_cast<std::int32_t>(nf), static_cast<std::int32_t>(nt),
             core.all(), gar_pcsfluid.all(), gar_pcsptrsfluid.all(), out.status);
    // Only this status gets a step text; other errors return with the number alone.
    if (out.status == kPcsStorageStatus) out.step = "PCS STORAGE ERROR";
    if (out.status != 0) return out;
  }
  const std::int64_t len = FLAGS.LenPcsThermalOld;
  // The copy list takes the last L words of the same array whose front holds the lists. With a
  // length of 100 and L = 5 it fills words 96 to 100, so at most 95 may be in use.
  if (len < out.used_thermal + L) {
    out.status = 2;
    return out;
  }
  Slice1<std::int32_t> copy_list = gar_pcsthermalold.slice(len - L + 1, L);
  Slice1<std::int32_t> source = core.slice(core(8), 2 * L);
  SREDSP(dir, static_cast<std::int32_t>(nt), static_cast<std::int32_t>(L), source, copy_list,
         gar_thermalnodenums.all(), out.status);
  if (out.status != 0) return out;
  // L is 2 for the bare header, and each group adds at least 2. The copy list's first two words
  // are passed over accordingly.
  if (L > 2) {
    LINCSP(FLAGS.LenPcsFluid, len, static_cast<std::int32_t>(nf), static_cast<std::int32_t>(nt),
           gar_pcsptrsthermalold.all(), copy_list.slice(3, L - 2), static_cast<std::int32_t>(L - 2),
           gar_pcsthermalold.all(), gar_pcsfluid.all(), gar_pcsptrsfluid.all(), out.status);
    SUPINV(static_cast<std::int32_t>(L), copy_list, source.slice(1, L - 2));
  }
  // Runs after the tie steps, because it reads the old-form lists that LINCSP was given.
  if (nt > 0)
    LPCSCN(static_cast<std::int32_t>(nt), gar_thermalnodestatuses.all(), gar_pcsthermalold.all(),
           gar_pcsptrsthermalold.all(), gar_pcsthermal.all(), gar_pcsptrsthermal, out.status);
  // Not tied to the status, so it also runs when LPCSCN has reported an error.
  if (nf > 0) SETFNM(dir, nsub, static_cast<std::int32_t>(nf));
  return out;
}

}  // namespace tna::testing
