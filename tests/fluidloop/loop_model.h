// Test support for the fluid-loop node kernels: a small model of thermal and
// fluid nodes with GL, GR, GF conductors and mass-flow links, its connection
// lists built as loading builds them, every value array sized, and the time
// loop's work arrays. Thermal nodes are numbered 1, 2, ... and fluid nodes
// 101, 102, ... as users; internally thermal node k is k and fluid node k is
// fluid position k (internal index NT + k).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fluidloop/fltmts_kernels.h"
#include "fluidloop/fluid_conductance_sums.h"
#include "fluids/property_functions.h"
#include "platform/array1.h"
#include "platform/units.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "support/list_builder.h"
#include "support/run_state.h"

namespace tna::testing {

inline constexpr double kStefan = 5.670374419e-8;

class LoopModel {
 public:
  LoopModel(std::int32_t thermal, std::int32_t fluid) : nt_(thermal), nf_(fluid) {}

  // Node references: thermal node k, fluid node k.
  static std::int32_t th(std::int32_t k) { return k; }
  static std::int32_t fl(std::int32_t k) { return 100 + k; }

  // Conductors and links by user numbers. As in the model data base, each
  // kind is numbered in the order of its first nodes (thermal nodes, then
  // fluid nodes), and in the order given among equal first nodes.
  void gl(std::int32_t a, std::int32_t b, double value, char act = 'A') { add(gl_, a, b, value, act); }
  void gr(std::int32_t a, std::int32_t b, double value, char act = 'A') { add(gr_, a, b, value, act); }
  void gf(std::int32_t from, std::int32_t to, double value, char act = 'A') { add(gf_, from, to, value, act); }
  // A link from fluid node a (end 1) to b (end 2) with flow M and conductance G.
  void link(std::int32_t a, std::int32_t b, double M, double G, char status = 'A') {
    add(links_, a, b, M, status, G);
  }

  // Builds the lists and fills the values: thermal nodes D at 0 K without
  // capacitance, fluid nodes F of AIR at 1e5 Pa, quality 1, FL 1, FLA 1.
  void build() {
    ListModel model;
    std::vector<std::int32_t> t, f;
    for (std::int32_t k = 1; k <= nt_; ++k) t.push_back(th(k));
    for (std::int32_t k = 1; k <= nf_; ++k) f.push_back(fl(k));
    model.subs = {list_submodel("MAIN", 0, t, f)};
    for (const Item& c : gl_) model.subs[0].gl.insert(model.subs[0].gl.end(), {c.a, c.b});
    for (const Item& c : gr_) model.subs[0].gr.insert(model.subs[0].gr.end(), {c.a, c.b});
    for (const Item& c : gf_) model.subs[0].gf.insert(model.subs[0].gf.end(), {c.a, c.b});
    for (const Item& c : links_) model.subs[0].links.insert(model.subs[0].links.end(), {c.a, c.b});
    model.subs[0].fluid_connected = {fluid_ends(gl_), fluid_ends(gr_), fluid_ends(gf_)};
    const ListBuild built = build_lists(model);
    if (built.status != 0) throw std::runtime_error("lists: " + built.step);
    fill(gar_linearconds, gar_linearcondacts, gl_);
    fill(gar_radiativeconds, gar_radiativecondacts, gr_);
    fill(gar_fluidicconds, gar_fluidiccondacts, gf_);
    fill(gar_massflowlinkflowrates, gar_massflowlinkstatuses, links_);
    gar_massflowlinkconds.allocate(static_cast<std::int64_t>(links_.size()));
    for (std::size_t k = 0; k < links_.size(); ++k) gar_massflowlinkconds(static_cast<std::int64_t>(k + 1)) = links_[k].G;
    for (auto* a : {&gar_thermalnodecapacitances, &gar_thermalnodeheatsourcesalbedo, &gar_thermalnodeheatsourcesplanet,
                    &gar_thermalnodeheatsourcesinternal, &gar_thermalnodeheatsourcesother,
                    &gar_thermalnodeheatsourcessolar}) {
      a->allocate(nt_);
    }
    for (auto* a : {&gar_fluidnodepressures, &gar_fluidnodevapourqualities, &gar_fluidnodemassflowsources,
                    &gar_fluidnodemasssourcetemps, &gar_fluidnodeheatsources, &gar_fluidnodelengths,
                    &gar_fluidnodeflowareas}) {
      a->allocate(nf_);
    }
    for (std::int32_t k = 1; k <= nf_; ++k) {
      gar_fluidnodefluidtypes(k) = "AIR";
      gar_fluidnodepressures(k) = 1.0e5;
      gar_fluidnodevapourqualities(k) = 1.0;
      gar_fluidnodelengths(k) = 1.0;
      gar_fluidnodeflowareas(k) = 1.0;
    }
    GLOR.STEFAN = kStefan;
    GLOR.DAMPT = 1.0;
    GLOI.NLOOPT = 100;
    GLOR.RELXCA = 1.0e-12;
    GLOR.FRLXCA = 1.0e-12;
    work_.allocate(nt_, nf_);
  }

  // The time loop's work arrays.
  struct Work {
    Array1<double> Tstart, Tend, Tsub, Qexplicit, condensation;
    Array1<double> rho, cp, Vd, QFexplicit, TFstart, TFend;
    Array1<double> history;
    void allocate(std::int32_t nt, std::int32_t nf) {
      for (auto* a : {&Tstart, &Tend, &Tsub, &Qexplicit, &condensation}) a->allocate(nt);
      for (auto* a : {&rho, &cp, &Vd, &QFexplicit, &TFstart, &TFend}) a->allocate(nf);
      history.allocate(nf + 1);
    }
  };
  Work& arrays() { return work_; }
  NodeTemperatureWork work() {
    NodeTemperatureWork w;
    w.Tstart = work_.Tstart.all();
    w.Tend = work_.Tend.all();
    w.Tsub = work_.Tsub.all();
    w.Qexplicit = work_.Qexplicit.all();
    w.condensation = work_.condensation.all();
    w.fluid = {work_.rho.all(), work_.cp.all(), work_.Vd.all(), work_.QFexplicit.all(), work_.TFstart.all(),
               work_.TFend.all(), {}};
    w.lag.history = work_.history.all();
    return w;
  }
  // Density and specific heat of every fluid node at its global state.
  void refresh_properties() {
    for (std::int32_t k = 1; k <= nf_; ++k) {
      work_.rho(k) = XRHO(gar_fluidnodepressures(k), gar_fluidnodetemps(k), 1.0, 3, nt_ + k);
      work_.cp(k) = XCP(gar_fluidnodepressures(k), gar_fluidnodetemps(k), 1.0, 3, nt_ + k);
    }
  }

 private:
  struct Item {
    std::int32_t a, b;
    double value;
    char act;
    double G;
  };
  static void add(std::vector<Item>& v, std::int32_t a, std::int32_t b, double value, char act, double G = 0.0) {
    const Item item{a, b, value, act, G};
    auto at = v.begin();
    while (at != v.end() && at->a <= a) ++at;
    v.insert(at, item);
  }
  // The number of conductors with a fluid node at one end.
  static std::int32_t fluid_ends(const std::vector<Item>& items) {
    std::int32_t n = 0;
    for (const Item& c : items) n += (c.a > 100 || c.b > 100) ? 1 : 0;
    return n;
  }
  template <class Values, class Letters>
  static void fill(Values& values, Letters& letters, const std::vector<Item>& items) {
    const auto n = static_cast<std::int64_t>(items.size());
    values.allocate(n);
    letters.allocate(n);
    for (std::int64_t k = 1; k <= n; ++k) {
      values(k) = items[static_cast<std::size_t>(k - 1)].value;
      letters(k) = std::string(1, items[static_cast<std::size_t>(k - 1)].act);
    }
  }

  std::int32_t nt_, nf_;
  std::vector<Item> gl_, gr_, gf_, links_;
  Work work_;
};

// The fixture of the kernel tests: the printed output captured, TABS = PABS
// = 0, and VARIABLES1 counted (and running on_variables1 when set).
class LoopKernelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_capture(kStdoutUnit);
    GLOR.TABS = 0.0;
    GLOR.PABS = 0.0;
    variables1 = 0;
    test_blocks().variables1 = [this] {
      ++variables1;
      if (on_variables1) on_variables1();
    };
  }
  void TearDown() override { reset_run_state(); }
  // A fresh run state for the next case of a table.
  void restart() {
    reset_run_state();
    SetUp();
  }
  static std::string printed() { return unit_captured(kStdoutUnit); }

  int variables1 = 0;
  std::function<void()> on_variables1;
};

// Two decays: thermal D node 1 (C 1000 J/K, 400 K) with GL 10 W/K to R
// fluid node 1 at 300 K, and F fluid node 2 at 300 K (AIR, its length making
// rho cp VOL 1000 J/K at 300 K) with GL fluid_gl to boundary node 2 at
// 299 K. TABS = PABS = 0. m: LoopModel(2, 2).
inline void build_decays(LoopModel& m, double fluid_gl) {
  GLOR.TABS = 0.0;
  GLOR.PABS = 0.0;
  m.gl(LoopModel::th(1), LoopModel::fl(1), 10.0);
  m.gl(LoopModel::fl(2), LoopModel::th(2), fluid_gl);
  m.build();
  gar_thermalnodetemps(1) = 400.0;
  gar_thermalnodecapacitances(1) = 1000.0;
  gar_thermalnodestatuses(2) = "B";
  gar_thermalnodetemps(2) = 299.0;
  gar_fluidnodestatuses(1) = "R";
  gar_fluidnodetemps(1) = 300.0;
  gar_fluidnodetemps(2) = 300.0;
  m.refresh_properties();
  gar_fluidnodelengths(2) = 1000.0 / (m.arrays().rho(2) * m.arrays().cp(2));
}

// The heated channel: R node 1 (100400 Pa, 300 K) -> F 2 -> F 3 -> F 4 -> J 5
// (1e5 Pa) of AIR, FLA 1e-4 m2, FL 0.1 m, every link carrying M = 1.519e-3
// kg/s with conductance M cp; each F node has GL 1 W/K to its wall, thermal
// node k - 1 (D, C 0.1 J/K, QI 1 W, 300 K). TABS = PABS = 0. m: LoopModel(3, 5).
inline void build_heated_channel(LoopModel& m) {
  constexpr double kFlow = 1.519e-3;
  GLOR.TABS = 0.0;
  GLOR.PABS = 0.0;
  const double G = kFlow * XCP(1.0e5, 300.0, 1.0, 3, 4);
  for (std::int32_t k = 1; k <= 3; ++k) m.gl(LoopModel::th(k), LoopModel::fl(k + 1), 1.0);
  for (std::int32_t k = 1; k <= 4; ++k) m.link(LoopModel::fl(k), LoopModel::fl(k + 1), kFlow, G);
  m.build();
  for (std::int32_t k = 1; k <= 3; ++k) {
    gar_thermalnodetemps(k) = 300.0;
    gar_thermalnodecapacitances(k) = 0.1;
    gar_thermalnodeheatsourcesinternal(k) = 1.0;
  }
  for (std::int32_t k = 1; k <= 5; ++k) {
    gar_fluidnodetemps(k) = 300.0;
    gar_fluidnodepressures(k) = 100400.0 - 100.0 * (k - 1);
    gar_fluidnodelengths(k) = 0.1;
    gar_fluidnodeflowareas(k) = 1.0e-4;
  }
  gar_fluidnodestatuses(1) = "R";
  gar_fluidnodestatuses(5) = "J";
  m.refresh_properties();
}

// The heated channel's heat carried off by the three links into its F nodes.
inline double heat_carried() {
  double q = 0.0;
  for (std::int32_t j = 1; j <= 3; ++j) {
    q += gar_massflowlinkconds(j) * (gar_fluidnodetemps(j + 1) - gar_fluidnodetemps(j));
  }
  return q;
}

// The step-end temperatures committed to the global arrays.
inline void commit(const NodeTemperatureWork& w) {
  for (std::int64_t k = 1; k <= gar_thermalnodetemps.size(); ++k) gar_thermalnodetemps(k) = w.Tend(k);
  for (std::int64_t k = 1; k <= gar_fluidnodetemps.size(); ++k) gar_fluidnodetemps(k) = w.fluid.Tend(k);
}

}  // namespace tna::testing
