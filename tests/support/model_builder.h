// Test support: small in-memory models. A ModelBuilder takes submodels in
// depth-first order with their nesting levels, nodes and aliases, then sets
// FLAGS, allocates every global array and fills the model directory, the
// model names, node numbers, labels, statuses and aliases as loading would.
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
};

class ModelBuilder {
 public:
  // Adds the next submodel in depth-first order; the first is the main model
  // (level 0).
  SubmodelSpec& submodel(std::string name, std::int32_t level);
  // Builds the model into the global arrays (after any earlier one has been
  // freed by reset_run_state).
  void build() const;
  // The internal node index of the k-th thermal or fluid node of submodel m.
  std::int32_t thermal_index(std::int32_t m, std::int32_t k) const;
  std::int32_t fluid_index(std::int32_t m, std::int32_t k) const;

 private:
  std::vector<SubmodelSpec> subs_;
};

}  // namespace tna::testing
