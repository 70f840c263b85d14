// Test support: the connection lists of a small model built as loading builds
// them, without a data base. Each submodel gives its nodes, its own node
// pairs, mass-flow links and inter-model entries (as in its MDB lists); the
// builder sets the sizes, lays out the integer dynamic core, runs the block
// steps (link records, SPCSA, SFPCSA, LOADUP, SIMPCS) for each submodel and the
// steps after the last block (link resolution and splices, node-copy list,
// tied nodes, compact list, fluid node submodels).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/array1.h"

namespace tna::testing {

struct ListSubmodel {
  std::string name;
  std::int32_t level = 0;
  std::vector<std::int32_t> thermal, fluid;  // ascending user numbers
  std::vector<std::int32_t> gl, gr, gf;      // own node pairs, two numbers per conductor
  std::vector<std::int32_t> gv;              // GV pairs (n (n - 1) / 2 of them), after the GR pairs
  std::array<std::int32_t, 3> fluid_connected{};  // list 66 words 70 to 72
  std::vector<std::int32_t> links;           // own mass-flow links, two user numbers each
  // Inter-model entries (a, u1, b, u2), models as offsets from this submodel.
  std::vector<std::int32_t> inter_gl, inter_gr, inter_gf, inter_links;
};

struct ListModel {
  std::vector<ListSubmodel> subs;
  // The node-copy source (list 35) as pairs; empty: no ties.
  std::vector<std::int32_t> ties;
  // List lengths; 0: enough for the model.
  std::int64_t len_thermal_old = 0, len_fluid = 0;
};

struct ListBuild {
  std::int32_t status = 0;  // the load's status (Zerror) when a step returned one
  std::string step;         // the failed step's text
  std::int64_t used_thermal = 0, used_fluid = 0;
};

ListBuild build_lists(const ListModel& model);

// A submodel with its thermal and fluid nodes and nothing else.
ListSubmodel list_submodel(std::string name, std::int32_t level, std::vector<std::int32_t> thermal,
                           std::vector<std::int32_t> fluid = {});

// Words first..last of a list.
std::vector<std::int32_t> list_words(const Array1<std::int32_t>& list, std::int64_t first, std::int64_t last);

// The node-copy source of tie groups given as (master block, master number,
// {(block, number) of each tied node}).
struct TieGroup {
  std::int32_t block, number;
  std::vector<std::pair<std::int32_t, std::int32_t>> tied;
};
std::vector<std::int32_t> tie_source(const std::vector<TieGroup>& groups);

}  // namespace tna::testing
