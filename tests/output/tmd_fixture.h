// Test support for the TMD files: conductors and mass-flow links laid into
// the chained thermal and fluid connection lists as loading leaves them
// (every conductor at both ends, a one-way GF negative at the end where it
// does not act, optional link words), and the sample model of the layout
// tests: three models, thermal nodes of status D, B, C and X, fluid nodes,
// GL, GR, GF conductors and links, user entities of the three kinds.
#pragma once

#include <array>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "output/tmd_create.h"
#include "output/tmd_entity_list.h"
#include "output/tmd_request.h"
#include "output/tmd_slots.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "support/model_builder.h"

namespace tna::testing {

// The standard output of a shell command.
inline std::string output_of(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

class TmdNetwork {
 public:
  // Conductors between internal node indices (b may be a fluid node); a GF
  // carries heat from a into b. owner: the model whose block holds it.
  void gl(std::int32_t a, std::int32_t b, std::int32_t owner = 1) { add(0, a, b, owner); }
  void gr(std::int32_t a, std::int32_t b, std::int32_t owner = 1) { add(1, a, b, owner); }
  void gf(std::int32_t from, std::int32_t to, std::int32_t owner = 1) { add(2, from, to, owner); }
  // A mass-flow link between two fluid positions.
  void link(std::int32_t first, std::int32_t second, std::int32_t owner = 1) {
    links_.push_back({first, second, owner});
  }
  // Lays the GR section of this thermal node behind a link word.
  void detour(std::int32_t node) { detour_ = node; }

  // After the model is built: sets the counts, conductor numbers by owner,
  // the model directory words of conductors and links, the connection lists
  // and the link ends.
  void build() {
    const std::int32_t NT = FLAGS.NumThermalNodes, NF = FLAGS.NumFluidNodes, S = FLAGS.NumSubmodels;
    std::vector<std::array<std::vector<std::int32_t>, 3>> thermal(static_cast<std::size_t>(NT) + 1);
    std::vector<std::array<std::vector<std::int32_t>, 4>> fluid(static_cast<std::size_t>(NF) + 1);
    const auto put = [&](std::int32_t node, int section, std::int32_t partner, std::int32_t number) {
      if (node <= NT) {
        thermal[node][section].insert(thermal[node][section].end(), {partner, number});
      } else {
        // Fluid lists name thermal partners by index, in sections 2 to 4.
        fluid[node - NT][section + 1].insert(fluid[node - NT][section + 1].end(), {partner, number});
      }
    };
    const std::int32_t words[3] = {4, 6, 5};  // directory words of GL, GR, GF
    std::int32_t counts[3] = {0, 0, 0};
    for (int kind = 0; kind < 3; ++kind) {
      for (std::int32_t m = 1; m <= S; ++m) {
        gar_modeldirectory(words[kind], m) = counts[kind];
        for (const Conductor& c : conductors_) {
          if (c.kind != kind || c.owner != m) continue;
          const std::int32_t n = ++counts[kind];
          put(c.a, kind, c.b, kind == 2 ? -n : n);
          put(c.b, kind, c.a, n);
        }
      }
      gar_modeldirectory(words[kind], S + 1) = counts[kind];
    }
    FLAGS.NumLinearConds = counts[0];
    FLAGS.NumRadiativeConds = counts[1];
    FLAGS.NumFluidicConds = counts[2];
    FLAGS.NumMassFlowLinks = static_cast<std::int32_t>(links_.size());
    gar_massflowlinkcondnodepairs.allocate(2 * static_cast<std::int64_t>(links_.size()));
    std::int32_t nlinks = 0;
    for (std::int32_t m = 1; m <= S; ++m) {
      gar_modeldirectory(17, m) = nlinks;
      for (const Link& l : links_) {
        if (l.owner != m) continue;
        ++nlinks;
        gar_massflowlinkcondnodepairs(2 * nlinks - 1) = l.first;
        gar_massflowlinkcondnodepairs(2 * nlinks) = l.second;
        fluid[l.first][0].insert(fluid[l.first][0].end(), {l.second, nlinks});
        fluid[l.second][0].insert(fluid[l.second][0].end(), {l.first, nlinks});
      }
    }
    gar_modeldirectory(17, S + 1) = nlinks;

    // A detoured node: its GL section, then a link word to its GR and GF
    // sections laid after every other node.
    std::vector<std::int32_t> chain, tail;
    std::size_t link_word = 0;
    gar_pcsptrsthermalold.allocate(NT);
    for (std::int32_t j = 1; j <= NT; ++j) {
      gar_pcsptrsthermalold(j) = static_cast<std::int32_t>(chain.size()) + 1;
      for (int s = 0; s < 3; ++s) {
        if (j == detour_ && s == 1) {
          link_word = chain.size();
          chain.push_back(0);
        }
        std::vector<std::int32_t>& into = (j == detour_ && s >= 1) ? tail : chain;
        into.insert(into.end(), thermal[j][s].begin(), thermal[j][s].end());
        into.push_back(0);
      }
    }
    if (detour_ != 0) {
      chain[link_word] = -(static_cast<std::int32_t>(chain.size()) + 1);
      chain.insert(chain.end(), tail.begin(), tail.end());
    }
    gar_pcsthermalold.allocate(static_cast<std::int64_t>(chain.size()));
    for (std::size_t k = 0; k < chain.size(); ++k) gar_pcsthermalold(static_cast<std::int64_t>(k) + 1) = chain[k];

    std::vector<std::int32_t> flist;
    gar_pcsptrsfluid.allocate(NF);
    for (std::int32_t f = 1; f <= NF; ++f) {
      gar_pcsptrsfluid(f) = static_cast<std::int32_t>(flist.size()) + 1;
      for (int s = 0; s < 4; ++s) {
        flist.insert(flist.end(), fluid[f][s].begin(), fluid[f][s].end());
        flist.push_back(0);
      }
    }
    gar_pcsfluid.allocate(static_cast<std::int64_t>(flist.size()));
    for (std::size_t k = 0; k < flist.size(); ++k) gar_pcsfluid(static_cast<std::int64_t>(k) + 1) = flist[k];
  }

 private:
  struct Conductor {
    int kind;
    std::int32_t a, b, owner;
  };
  struct Link {
    std::int32_t first, second, owner;
  };
  void add(int kind, std::int32_t a, std::int32_t b, std::int32_t owner) { conductors_.push_back({kind, a, b, owner}); }

  std::vector<Conductor> conductors_;
  std::vector<Link> links_;
  std::int32_t detour_ = 0;
};

// The sample model: SAMPLE (thermal 1 D, 2 D, 3 B, 4 C, 5 X; fluid 10, 11),
// SAMPLE:PANEL (thermal 1, 2; fluid 20), SAMPLE:PANEL:CARD (thermal 1).
// Internal indices: thermal 1-8, fluid 9-11. Conductors (numbers by owner):
// GL1, GL2 1-2; GL3 2-6; GL4 fluid 9-1; GL5 4-6; GL6 6-7 (PANEL); GL7 7-8
// (CARD); GR1 1-2; GR2 5-6; GF1 3 into 1; GF2 6 into 7 (PANEL); GF3 fluid
// 11 into 7 (PANEL); links 1: fluid positions 1 to 2, 2: 3 to 1 (PANEL).
// User entities: real HEATFLUX and VERY_LONG_NAME_X, integer ZONE,
// character MATERIAL.
inline void build_sample_model() {
  ModelBuilder b;
  SubmodelSpec& main = b.submodel("SAMPLE", 0);
  main.thermal = {{1, "PLATE ONE", 'D'}, {2, "PLATE TWO", 'D'}, {3, "SINK", 'B'}, {4, "TIED", 'C'}, {5, "X", 'X'}};
  main.fluid = {{10, "INLET", 'F'}, {11, "OUTLET", 'F'}};
  SubmodelSpec& panel = b.submodel("PANEL", 1);
  panel.thermal = {{1, "", 'D'}, {2, "", 'D'}};
  panel.fluid = {{20, "LOOP", 'F'}};
  b.submodel("CARD", 2).thermal = {{1, "CHIP", 'D'}};
  b.user_entities({"HEATFLUX", "VERY_LONG_NAME_X"}, {"ZONE"}, {"MATERIAL"});
  b.build();
  TmdNetwork n;
  n.gl(1, 2);
  n.gl(1, 2);
  n.gl(2, 6);
  n.gl(9, 1);
  n.gl(4, 6);
  n.gl(6, 7, 2);
  n.gl(7, 8, 3);
  n.gr(1, 2);
  n.gr(5, 6);
  n.gf(3, 1);
  n.gf(6, 7, 2);
  n.gf(11, 7, 2);
  n.link(1, 2);
  n.link(3, 1, 2);
  n.detour(1);
  n.build();
  GLOR.STEFAN = 5.6704e-8;
  GLOR.TABS = 273.15;
}

// The conductor and link values of the sample model, every one active.
inline void allocate_sample_conductors() {
  gar_linearconds.allocate(FLAGS.NumLinearConds);
  gar_linearcondacts.allocate(FLAGS.NumLinearConds);
  gar_linearcondacts.fill("A");
  gar_radiativeconds.allocate(FLAGS.NumRadiativeConds);
  gar_radiativecondacts.allocate(FLAGS.NumRadiativeConds);
  gar_radiativecondacts.fill("A");
  gar_fluidicconds.allocate(FLAGS.NumFluidicConds);
  gar_fluidiccondacts.allocate(FLAGS.NumFluidicConds);
  gar_fluidiccondacts.fill("A");
  gar_massflowlinkflowrates.allocate(FLAGS.NumMassFlowLinks);
  gar_massflowlinkfittinglosses.allocate(FLAGS.NumMassFlowLinks);
  gar_massflowlinkstatuses.allocate(FLAGS.NumMassFlowLinks);
  gar_massflowlinkstatuses.fill("A");
}

// Parses the entity string as DMPTMD does and stores the request for slot
// `slot` (job texts fixed), selecting the nodes of NSMD and NODESEL.
inline void store_request(std::int32_t slot, std::string_view entities, std::int32_t NSMD = 1,
                          std::string_view nodesel = "") {
  const std::int64_t nflags =
      entity_node_flag_count(SPRSIZ.NumUserCharEntities, SPRSIZ.NumUserIntEntities, SPRSIZ.NumUserRealEntities);
  Array1<std::int32_t> nodeflags(nflags), condflags(6);
  std::int32_t nodes = 0, conductors = 0, constants = 0;
  GffParseEntityList(entities, "DMPTMD", SPRNOD, SPRSIZ.MaxUserEntities, SPRSIZ.NumUserEntityKinds,
                     SPRSIZ.NumUserCharEntities, SPRSIZ.NumUserIntEntities, SPRSIZ.NumUserRealEntities, nodes,
                     conductors, constants, nodeflags.all(), condflags.all());
  tmvvariablesupdate(NSMD, condflags.all(), "Solution number 1", slot, "DMPTMD", "13-DEC-2026", "SAMPLE", "19:30:00",
                     FLAGS.NumCharUserConstants, FLAGS.NumMassFlowLinks, FLAGS.NumFluidicConds, FLAGS.NumLinearConds,
                     FLAGS.NumRadiativeConds, FLAGS.NumVfacConds, FLAGS.NumIntegerUserConstants, FLAGS.NumSubmodels,
                     FLAGS.NumFluidNodes, FLAGS.NumThermalNodes, nodeflags.all(), FLAGS.NumRealUserConstants,
                     SPRNOD.all(), SPRSIZ.MaxUserEntities, SPRSIZ.NumUserEntityKinds, 0.0, SPRSIZ.NumUserCharEntities,
                     SPRSIZ.NumUserIntEntities, SPRSIZ.NumUserRealEntities, conductors, constants, nodes, nodesel);
}

// Creates the file `name` in slot 1 for the entity string and closes it;
// the creation status.
inline std::int32_t create_file(const std::string& name, std::string_view entities, std::int32_t NSMD = 1,
                                std::string_view nodesel = "") {
  std::int32_t status = 0, close_status = 0;
  tmdcreatefile(name, 1, status);
  if (status == 0) {
    store_request(1, entities, NSMD, nodesel);
    tmdcreatedatasets(status);
  }
  tmdclosefile(1, close_status);
  return status;
}

}  // namespace tna::testing
