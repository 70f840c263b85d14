// Builds small models into the global arrays for the store and kernel tests.
#include "support/model_builder.h"

#include "store/global_arrays.h"
#include "store/model_sizes.h"

namespace tna::testing {

SubmodelSpec& SubmodelSpec::thermal_nodes(std::int32_t first, std::int32_t last) {
  for (std::int32_t n = first; n <= last; ++n) thermal.push_back({n, "", 'D'});
  return *this;
}

SubmodelSpec& SubmodelSpec::fluid_nodes(std::int32_t first, std::int32_t last) {
  for (std::int32_t n = first; n <= last; ++n) fluid.push_back({n, "", 'F'});
  return *this;
}

SubmodelSpec& SubmodelSpec::alias(std::string alias_name, std::int32_t number) {
  aliases.emplace_back(std::move(alias_name), number);
  return *this;
}

SubmodelSpec& ModelBuilder::submodel(std::string name, std::int32_t level) {
  subs_.push_back(SubmodelSpec{std::move(name), level, {}, {}, {}});
  return subs_.back();
}

std::int32_t ModelBuilder::thermal_index(std::int32_t m, std::int32_t k) const {
  std::int32_t before = 0;
  for (std::int32_t s = 1; s < m; ++s) before += static_cast<std::int32_t>(subs_[s - 1].thermal.size());
  return before + k;
}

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
  gar_allocate(sizes);

  std::int32_t t = 0, f = 0, a = 0;
  for (std::int32_t m = 1; m <= nsub; ++m) {
    const SubmodelSpec& s = subs_[m - 1];
    std::int32_t subtree = 1;
    while (m + subtree <= nsub && subs_[m + subtree - 1].level > s.level) ++subtree;
    gar_modeldirectory(1, m) = s.level;
    gar_modeldirectory(2, m) = subtree;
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
    }
    for (const NodeSpec& n : s.fluid) {
      ++f;
      gar_fluidnodenums(f) = n.number;
      gar_fluidnodelabels(f) = n.label;
      gar_fluidnodestatuses(f) = std::string(1, n.status);
      gar_fluidnodemodelnums(f) = m;
    }
    for (const auto& [name, number] : s.aliases) {
      ++a;
      gar_nodealiasnames(a) = name;
      gar_nodealiasnumbers(a) = number;
    }
  }
  gar_modeldirectory(3, nsub + 1) = t;
  gar_modeldirectory(16, nsub + 1) = f;
  gar_modeldirectory(18, nsub + 1) = a;
}

}  // namespace tna::testing
