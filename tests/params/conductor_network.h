// Test fixture: a small model with every kind of conductor, its connection
// lists built by the load steps (build_lists). MAIN holds thermal nodes 1
// and 2 joined by three GL, one GR and a GF from 1 into 2,
// fluid nodes 101 and 102 with the links 101->102 and 102->101, and one GL
// between SUB1's nodes 5 and 7; SUB1 holds nodes 5 and 7 and a GL of its
// own between them. MAIN holds a GV stored as the pair (1, 2), SUB1 one
// stored as its pair (5, 7). Every conductor and
// link is active and has the value 10 × its number (link flow rates; fitting
// losses 100 × the number).
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/units.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "support/list_builder.h"
#include "support/run_state.h"

namespace tna::testing {

struct ConductorNetwork {
  // GL numbers: MAIN's three own, MAIN's between SUB1:5 and SUB1:7, SUB1's.
  std::int32_t gl[3] = {};
  std::int32_t gl_main_sub1 = 0, gl_sub1 = 0;
  std::int32_t fluid101 = 0, fluid102 = 0;  // internal node indices

  // Builds the model; returns the status of the list building.
  std::int32_t build() {
    ListModel model;
    ListSubmodel main = list_submodel("MAIN", 0, {1, 2}, {101, 102});
    main.gl = {1, 2, 1, 2, 1, 2};
    main.gr = {1, 2};
    main.gf = {1, 2};
    main.links = {101, 102, 102, 101};
    main.inter_gl = {1, 5, 1, 7};
    ListSubmodel sub1 = list_submodel("SUB1", 1, {5, 7});
    sub1.gl = {5, 7};
    model.subs = {main, sub1};
    const ListBuild built = build_lists(model);
    if (built.status != 0) return built.status;

    // The GV pairs as internal node indices, a submodel's rows together.
    FLAGS.NumVfacConds = 2;
    gar_vfaccondnodepairs.allocate(4);
    const std::int32_t pairs[] = {1, 2, 3, 4};
    for (std::int32_t w = 1; w <= 4; ++w) gar_vfaccondnodepairs(w) = pairs[w - 1];
    gar_modeldirectory(7, 2) = 1;
    gar_modeldirectory(7, 3) = 2;

    values(gar_linearconds, gar_linearcondacts, FLAGS.NumLinearConds, 10.0);
    values(gar_radiativeconds, gar_radiativecondacts, FLAGS.NumRadiativeConds, 10.0);
    values(gar_fluidicconds, gar_fluidiccondacts, FLAGS.NumFluidicConds, 10.0);
    values(gar_vfacconds, gar_vfaccondacts, FLAGS.NumVfacConds, 10.0);
    values(gar_massflowlinkflowrates, gar_massflowlinkstatuses, FLAGS.NumMassFlowLinks, 10.0);
    gar_massflowlinkfittinglosses.allocate(FLAGS.NumMassFlowLinks);
    for (std::int32_t g = 1; g <= FLAGS.NumMassFlowLinks; ++g) gar_massflowlinkfittinglosses(g) = 100.0 * g;

    // The GL numbers as their node pairs show them: loading numbers a
    // model's own conductors first, then its inter-model ones.
    gl[0] = 1;
    gl[1] = 2;
    gl[2] = 3;
    gl_main_sub1 = 4;
    gl_sub1 = 5;
    fluid101 = FLAGS.NumThermalNodes + 1;
    fluid102 = FLAGS.NumThermalNodes + 2;
    // The load-time layout of the integer core is spent: parameter cases
    // borrow it from its first word.
    FLAGS.NextFreeIntegerCore = 1;
    FLAGS.NextFreeRealCore = 1;
    return 0;
  }

  // The conductor numbers of section `row` (1 GL, 3 GR, 5 GF) of thermal
  // node n's compact list, in list order.
  static std::vector<std::int32_t> section(std::int32_t n, std::int32_t row) {
    std::vector<std::int32_t> v;
    for (std::int32_t e = 0; e < gar_pcsptrsthermal(row + 1, n); ++e) {
      v.push_back(gar_pcsthermal(gar_pcsptrsthermal(row, n) + 2 * e + 1));
    }
    return v;
  }

 private:
  static void values(Array1<double>& v, Array1<Text<1>>& acts, std::int32_t n, double scale) {
    v.allocate(n);
    acts.allocate(n);
    for (std::int32_t g = 1; g <= n; ++g) {
      v(g) = scale * g;
      acts(g) = "A";
    }
  }
};

// Thermal nodes 1 to 4 of MAIN, nodes 2 and 3 tied to node 1: GL 1 joins 1
// and 2 (a tied node and its master), GL 2 joins 1 and 4, GL 3 and GL 4 join
// 2 and 3 (two nodes tied to one master). After the ties node 1's GL list
// holds GL 1, 3 and 4 twice each with node 1 as partner. Values 10 × the
// number, all active.
struct TiedConductorNetwork {
  std::int32_t build() {
    ListModel model;
    ListSubmodel main = list_submodel("MAIN", 0, {1, 2, 3, 4});
    main.gl = {1, 2, 1, 4, 2, 3, 2, 3};
    model.subs = {main};
    model.ties = tie_source({{1, 1, {{1, 2}, {1, 3}}}});
    const ListBuild built = build_lists(model);
    if (built.status != 0) return built.status;
    gar_linearconds.allocate(FLAGS.NumLinearConds);
    gar_linearcondacts.allocate(FLAGS.NumLinearConds);
    for (std::int32_t g = 1; g <= FLAGS.NumLinearConds; ++g) {
      gar_linearconds(g) = 10.0 * g;
      gar_linearcondacts(g) = "A";
    }
    FLAGS.NextFreeIntegerCore = 1;
    FLAGS.NextFreeRealCore = 1;
    return 0;
  }
};

// A test on a network: built first, with standard output captured; the
// run state reset after.
template <class Network>
class OnNetwork : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_capture(kStdoutUnit);
    ASSERT_EQ(net.build(), 0);
  }
  void TearDown() override { reset_run_state(); }
  Network net;
};
using OnConductorNetwork = OnNetwork<ConductorNetwork>;
using OnTiedConductorNetwork = OnNetwork<TiedConductorNetwork>;

}  // namespace tna::testing
