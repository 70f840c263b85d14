// Test support: small in-memory models. A ModelBuilder takes submodels in
// depth-first order with their nesting levels, nodes and aliases, then sets
// FLAGS, allocates every global array and fills the model directory, the
// model names, node numbers, labels, statuses, temperatures and aliases as
// loading would; optionally a dynamic core, conductor counts and the names of
// user-defined nodal entities.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tna::testing {

struct NodeSpec {
  std::int32_t number = 0;
  std::string label;   // blank when empty
  char status = 'D';   // thermal nodes; fluid nodes take 'F'
  double T = 0.0;      // temperature
};

struct SubmodelSpec {
  std::string name;
  std::int32_t level = 0;
  std::vector<NodeSpec> thermal;
  std::vector<NodeSpec> fluid;
  std::vector<std::pair<std::string, std::int32_t>> aliases;  // alias name, user node number; ascending names

  SubmodelSpec& thermal_nodes(std::int32_t first, std::int32_t last);
  SubmodelSpec& fluid_nodes(std::int32_t first, std::int32_t last);
  SubmodelSpec& alias(std::string name, std::int32_t number);
  // Temperatures of the thermal (fluid) nodes added so far, in order.
  SubmodelSpec& thermal_temperatures(const std::vector<double>& t);
  SubmodelSpec& fluid_temperatures(const std::vector<double>& t);
};

class ModelBuilder {
 public:
  // Adds the next submodel in depth-first order; the first is the main model
  // (level 0).
  SubmodelSpec& submodel(std::string name, std::int32_t level);
  // A dynamic core of `words` words of each kind, both next-free marks at 1.
  ModelBuilder& dynamic_core(std::int32_t words);
  // Numbers of GL, GR, GF and GV conductors and of mass-flow links.
  ModelBuilder& conductors(std::int32_t gl, std::int32_t gr, std::int32_t gf, std::int32_t gv, std::int32_t links);
  // User-defined nodal entities: names of the real, integer and character
  // ones (codes 101.., 201.., 301..), `per_kind` names per kind in SPRNOD
  // (at least the longest list); their value arrays are allocated.
  ModelBuilder& user_entities(std::vector<std::string> real, std::vector<std::string> integer,
                              std::vector<std::string> character, std::int32_t per_kind = 0);
  // Builds the model into the global arrays (after any earlier one has been
  // freed by reset_run_state).
  void build() const;
  // The internal node index of the k-th thermal or fluid node of submodel m.
  std::int32_t thermal_index(std::int32_t m, std::int32_t k) const;
  std::int32_t fluid_index(std::int32_t m, std::int32_t k) const;

 private:
  std::vector<SubmodelSpec> subs_;
  std::int32_t core_words_ = 0;
  std::int32_t gl_ = 0, gr_ = 0, gf_ = 0, gv_ = 0, links_ = 0;
  std::vector<std::string> user_[3];  // real, integer, character
  std::int32_t per_kind_ = 0;
};

}  // namespace tna::testing
