// Builds small models into the global arrays for the store and kernel tests.
#include "support/model_builder.h"

#include <algorithm>

#include "store/global_arrays.h"
#include "store/model_sizes.h"

namespace tna::testing {

// Both ends count: (10, 12) appends nodes 10, 11 and 12 with T left at 0.0, and `last` below
// `first` appends nothing. Repeated calls extend the list, and numbers are not checked for
// duplicates.
SubmodelSpec& SubmodelSpec::thermal_nodes(std::int32_t first, std::int32_t last) {
  for (std::int32_t n = first; n <= last; ++n) thermal.push_back({n, "", 'D'});
  return *this;
}

SubmodelSpec& SubmodelSpec::fluid_nodes(std::int32_t first, std::int32_t last) {
  for (std::int32_t n = first; n <= last; ++n) fluid.push_back({n, "", 'F'});
  return *this;
}

// Aliases stay in call order and build() copies them unsorted, so the caller has to supply
// ascending names.
SubmodelSpec& SubmodelSpec::alias(std::string alias_name, std::int32_t number) {
  aliases.emplace_back(std::move(alias_name), number);
  return *this;
}

// Each call pairs values with nodes by position, starting at the first node. Surplus values are
// dropped and nodes without a value keep their T, so add the nodes first.
SubmodelSpec& SubmodelSpec::thermal_temperatures(const std::vector<double>& t) {
  for (std::size_t k = 0; k < t.size() && k < thermal.size(); ++k) thermal[k].T = t[k];
  return *this;
}

SubmodelSpec& SubmodelSpec::fluid_temperatures(const std::vector<double>& t) {
  for (std::size_t k = 0; k < t.size() && k < fluid.size(); ++k) fluid[k].T = t[k];
  return *this;
}

ModelBuilder& ModelBuilder::dynamic_core(std::int32_t words) {
  core_words_ = words;
  return *this;
}

// The counts are only held here. build() applies all five, zeros included, once their sum is above
// zero.
ModelBuilder& ModelBuilder::conductors(std::int32_t gl, std::int32_t gr, std::int32_t gf, std::int32_t gv,
                                       std::int32_t links) {
  gl_ = gl;
  gr_ = gr;
  gf_ = gf;
  gv_ = gv;
  links_ = links;
  return *this;
}

ModelBuilder& ModelBuilder::user_entities(std::vector<std::string> real, std::vector<std::string> integer,
                                          std::vector<std::string> character, std::int32_t per_kind) {
  user_[0] = std::move(real);
  user_[1] = std::move(integer);
  user_[2] = std::move(character);
  per_kind_ = per_kind;
  return *this;
}

// The reference points into the vector subs_, so finish with it before the next submodel() call,
// which may move the elements.
SubmodelSpec& ModelBuilder::submodel(std::string name, std::int32_t level) {
  subs_.push_back(SubmodelSpec{std::move(name), level, {}, {}, {}});
  return subs_.back();
}

// m and k count from 1, and k is not range-checked. With 3 thermal nodes in submodel 1,
// thermal_index(2, 1) is 3 + 1 = 4.
std::int32_t ModelBuilder::thermal_index(std::int32_t m, std::int32_t k) const {
  std::int32_t before = 0;
  for (std::int32_t s = 1; s < m; ++s) before += static_cast<std::int32_t>(subs_[s - 1].thermal.size());
  return before + k;
}

// Fluid nodes are numbered after the thermal nodes of all submodels. With 5 thermal nodes in the
// model and 2 fluid nodes in submodel 1, fluid_index(2, 1) is 5 + 2 + 1 = 8. The fluid arrays
// filled in build() are indexed without the thermal offset.
std::int32_t ModelBuilder::fluid_index(std::int32_t m, std::int32_t k) const {
  std::int32_t thermal = 0, before = 0;
  for (const SubmodelSpec& s : subs_) thermal += static_cast<std::int32_t>(s.thermal.size());
  for (std::int32_t s = 1; s < m; ++s) before += static_cast<std::int32_t>(subs_[s - 1].fluid.size());
  return thermal + before + k;
}

void ModelBuilder::build() const {
  const auto nsub = static_cast<std::int32_t>(subs_.size());
  std::int32_t nt = 0, nf = 0, na = 0;
  for (const SubmodelSpec& s : subs_) {
    nt += static_cast<std::int32_t>(s.thermal.size());
    nf += static_cast<std::int32_t>(s.fluid.size());
    na += static_cast<std::int32_t>(s.aliases.size());
  }
  FLAGS.NumSubmodels = nsub;
  FLAGS.NumThermalNodes = nt;
  FLAGS.NumFluidNodes = nf;
  FLAGS.NumNodeAliases = na;
  GarSizes sizes;
  sizes.ModelDirectoryRows = 18;
  sizes.NumSubmodels = nsub;
  sizes.NumThermalNodes = nt;
  sizes.NumFluidNodes = nf;
  sizes.NumNodeAliases = na;
  // Without the options the model keeps what FLAGS already says.
  if (core_words_ > 0) {
    sizes.LenDynamicCore = FLAGS.LenDynamicCore = core_words_;
    FLAGS.NextFreeRealCore = 1;
    FLAGS.NextFreeIntegerCore = 1;
  }
  if (gl_ + gr_ + gf_ + gv_ + links_ > 0) {
    sizes.NumLinearConds = FLAGS.NumLinearConds = gl_;
    sizes.NumRadiativeConds = FLAGS.NumRadiativeConds = gr_;
    sizes.NumFluidicConds = FLAGS.NumFluidicConds = gf_;
    sizes.NumVfacConds = FLAGS.NumVfacConds = gv_;
    sizes.NumMassFlowLinks = FLAGS.NumMassFlowLinks = links_;
  }
  const auto nreal = static_cast<std::int32_t>(user_[0].size());
  const auto nint = static_cast<std::int32_t>(user_[1].size());
  const auto nchar = static_cast<std::int32_t>(user_[2].size());
  if (nreal + nint + nchar > 0) {
    // Each kind gets a block of per_kind names in SPRNOD. With lists of 2, 1 and 0 names and
    // per_kind_ 0, the blocks are 2 long, SPRNOD has 6 places and the first integer name lands at
    // 1 * 2 + 0 + 1 = 3.
    const std::int32_t per_kind = std::max({per_kind_, nreal, nint, nchar});
    SPRSIZ.MaxUserEntities = per_kind;
    SPRSIZ.NumUserEntityKinds = 3;
    SPRSIZ.NumUserCharEntities = nchar;
    SPRSIZ.NumUserIntEntities = nint;
    SPRSIZ.NumUserRealEntities = nreal;
    SPRNOD.allocate(3 * static_cast<std::int64_t>(per_kind));
    for (std::int32_t k = 0; k < 3; ++k) {
      for (std::size_t i = 0; i < user_[k].size(); ++i) SPRNOD(k * per_kind + static_cast<std::int64_t>(i) + 1) = user_[k][i];
    }
    sizes.NumUserRealEntities = nreal;
    sizes.NumUserIntEntities = nint;
    sizes.NumUserCharEntities = nchar;
  }
  // Every size has to be set before this call, and the gar_ arrays can be filled only after it.
  gar_allocate(sizes);

  std::int32_t t = 0, f = 0, a = 0;
  for (std::int32_t m = 1; m <= nsub; ++m) {
    const SubmodelSpec& s = subs_[m - 1];
    // A submodel counts itself and the deeper ones directly after it, up to the first at its own
    // level or above. Levels 0, 1, 2, 1 give 4, 2, 1, 1, which is right only for depth-first
    // order.
    std::int32_t subtree = 1;
    while (m + subtree <= nsub && subs_[m + subtree - 1].level > s.level) ++subtree;
    gar_modeldirectory(1, m) = s.level;
    gar_modeldirectory(2, m) = subtree;
    // t, f and a still hold the counts before this submodel, so its thermal nodes run from row 3
    // of column m, plus 1, to row 3 of column m + 1.
    gar_modeldirectory(3, m) = t;
    gar_modeldirectory(16, m) = f;
    gar_modeldirectory(18, m) = a;
    gar_modelnames(m) = s.name;
    gar_submodelnames(m) = s.name;
    gar_modelstatuses(m) = "A";
    for (const NodeSpec& n : s.thermal) {
      ++t;
      gar_thermalnodenums(t) = n.number;
      gar_thermalnodelabels(t) = n.label;
      gar_thermalnodestatuses(t) = std::string(1, n.status);
      gar_thermalnodetemps(t) = n.T;
    }
    for (const NodeSpec& n : s.fluid) {
      ++f;
      gar_fluidnodenums(f) = n.number;
      gar_fluidnodelabels(f) = n.label;
      gar_fluidnodestatuses(f) = std::string(1, n.status);
      gar_fluidnodetemps(f) = n.T;
      gar_fluidnodemodelnums(f) = m;
    }
    for (const auto& [name, number] : s.aliases) {
      ++a;
      gar_nodealiasnames(a) = name;
      gar_nodealiasnumbers(a) = number;
    }
  }
  // The extra column holds the totals, which closes the last submodel's ranges in the same way as
  // the others.
  gar_modeldirectory(3, nsub + 1) = t;
  gar_modeldirectory(16, nsub + 1) = f;
  gar_modeldirectory(18, nsub + 1) = a;
}

}  // namespace tna::testing
