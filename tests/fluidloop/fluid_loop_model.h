// Test support for the fluid-loop transient kernels: a small in-memory model
// of thermal nodes, fluid nodes and mass-flow links, with GL, GR and GF
// conductors between any two nodes. build() sets FLAGS, allocates the
// global arrays and lays out the chained thermal list and the fluid
// connection list (per fluid node: links, GL, GR, GF sections) as loading
// does, in the order the links and conductors were given.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "fluidloop/fluid_ordering.h"
#include "platform/array1.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"

namespace tna::testing {

struct FluidNodeSpec {
  std::int32_t number = 0;
  char status = 'F';
  std::string fluid = "AIR";
  double P = 1.0e5, T = 300.0, VQ = 1.0;
  double FL = 1.0, FLA = 1.0e-4, FD = 0.01, FF = 0.0;
  double VOL = -1.0, CMP = 0.0;  // VOL negative: FLA x FL
  char volume_flag = 'A';
  double FM = 0.0, FR = 0.0;
  double X = 0.0, Y = 0.0, Z = 0.0;
};

struct LinkSpec {
  std::int32_t e1 = 0, e2 = 0;  // fluid node numbers 1..NF
  double M = 0.0, GP = 1.0, PS = 0.0, dPS = 0.0, G = 0.0;
  char status = 'A';
};

struct ThermalNodeSpec {
  std::int32_t number = 0;
  char status = 'D';
  double T = 0.0, C = 0.0;
};

// A node of either kind: thermal node n (1..NT) or fluid node n (1..NF).
struct NodeRef {
  bool fluid;
  std::int32_t n;
};
inline NodeRef thermal(std::int32_t n) { return {false, n}; }
inline NodeRef fluid(std::int32_t n) { return {true, n}; }

class FluidLoopModel {
 public:
  enum Kind { GL = 0, GR = 1, GF = 2 };

  // Fluid nodes are numbered 1, 2, ... in the order given; their user
  // numbers are 10 times that unless set.
  FluidNodeSpec& node(char status = 'F') {
    fluid_.push_back(FluidNodeSpec{});
    fluid_.back().status = status;
    fluid_.back().number = 10 * static_cast<std::int32_t>(fluid_.size());
    return fluid_.back();
  }
  ThermalNodeSpec& thermal_node(char status, double T, double C) {
    thermal_.push_back({static_cast<std::int32_t>(thermal_.size()) + 1, status, T, C});
    return thermal_.back();
  }
  // A link from fluid node e1 to e2, numbered 1, 2, ... in the order given.
  LinkSpec& link(std::int32_t e1, std::int32_t e2, double M = 0.0, double GP = 1.0) {
    links_.push_back(LinkSpec{});
    links_.back().e1 = e1;
    links_.back().e2 = e2;
    links_.back().M = M;
    links_.back().GP = GP;
    return links_.back();
  }
  // A conductor (GF: heat flows from a into b); returns its number.
  std::int32_t conductor(Kind kind, NodeRef a, NodeRef b, double value, char activity = 'A') {
    conductors_.push_back({kind, a, b, value, activity, 0});
    std::int32_t n = 0;
    for (const Conductor& c : conductors_) n += c.kind == kind ? 1 : 0;
    conductors_.back().number = n;
    return n;
  }
  void model_name(const std::string& name) { name_ = name; }
  void dynamic_core(std::int32_t words) { core_ = words; }

  void build() {
    const auto NT = static_cast<std::int32_t>(thermal_.size());
    const auto NF = static_cast<std::int32_t>(fluid_.size());
    const auto NL = static_cast<std::int32_t>(links_.size());
    std::int32_t count[3] = {0, 0, 0};
    for (const Conductor& c : conductors_) ++count[c.kind];
    auto index = [&](NodeRef r) { return r.fluid ? NT + r.n : r.n; };

    // Entries (partner, signed number) per node and section.
    std::vector<std::vector<std::vector<std::int32_t>>> entries(NT + NF + 1,
                                                                std::vector<std::vector<std::int32_t>>(4));
    for (std::int32_t l = 1; l <= NL; ++l) {
      const LinkSpec& s = links_[l - 1];
      entries[NT + s.e1][0].insert(entries[NT + s.e1][0].end(), {s.e2, l});
      entries[NT + s.e2][0].insert(entries[NT + s.e2][0].end(), {s.e1, l});
    }
    for (const Conductor& c : conductors_) {
      const std::int32_t a = index(c.a), b = index(c.b);
      const std::int32_t at_a = c.kind == GF ? -c.number : c.number;
      entries[a][c.kind + 1].insert(entries[a][c.kind + 1].end(), {b, at_a});
      entries[b][c.kind + 1].insert(entries[b][c.kind + 1].end(), {a, c.number});
    }
    std::vector<std::int32_t> chain, fpcs;
    std::vector<std::int32_t> heads(NT + 1), fheads(NF + 1);
    for (std::int32_t i = 1; i <= NT; ++i) {
      heads[i] = static_cast<std::int32_t>(chain.size()) + 1;
      for (int s = 1; s <= 3; ++s) {
        chain.insert(chain.end(), entries[i][s].begin(), entries[i][s].end());
        chain.push_back(0);
      }
    }
    for (std::int32_t f = 1; f <= NF; ++f) {
      fheads[f] = static_cast<std::int32_t>(fpcs.size()) + 1;
      for (int s = 0; s <= 3; ++s) {
        fpcs.insert(fpcs.end(), entries[NT + f][s].begin(), entries[NT + f][s].end());
        fpcs.push_back(0);
      }
    }

    FLAGS.NumThermalNodes = NT;
    FLAGS.NumFluidNodes = NF;
    FLAGS.NumMassFlowLinks = NL;
    FLAGS.NumLinearConds = count[GL];
    FLAGS.NumRadiativeConds = count[GR];
    FLAGS.NumFluidicConds = count[GF];
    FLAGS.NumSubmodels = 1;
    FLAGS.LenPcsThermalOld = static_cast<std::int32_t>(chain.size()) + 1;
    FLAGS.LenPcsFluid = static_cast<std::int32_t>(fpcs.size()) + 1;
    FLAGS.LenDynamicCore = core_;
    FLAGS.NextFreeRealCore = 1;
    FLAGS.NextFreeIntegerCore = 1;
    GarSizes z;
    z.LenDynamicCore = core_;
    z.ModelDirectoryRows = 18;
    z.LenPcsFluid = FLAGS.LenPcsFluid;
    z.LenPcsThermal = gfl_getlenpcsthermal();
    z.LenPcsThermalOld = FLAGS.LenPcsThermalOld;
    z.NumFluidicConds = count[GF];
    z.NumLinearConds = count[GL];
    z.NumRadiativeConds = count[GR];
    z.NumFluidNodes = NF;
    z.NumMassFlowLinks = NL;
    z.NumSubmodels = 1;
    z.NumThermalNodes = NT;
    gar_allocate(z);

    gar_modelnames(1) = name_;
    gar_submodelnames(1) = name_;
    gar_modeldirectory(2, 1) = 1;
    gar_modeldirectory(3, 2) = NT;
    gar_modeldirectory(16, 2) = NF;
    gar_modeldirectory(17, 2) = NL;
    for (std::int32_t i = 1; i <= NT; ++i) {
      const ThermalNodeSpec& s = thermal_[i - 1];
      gar_thermalnodenums(i) = s.number;
      gar_thermalnodestatuses(i) = std::string(1, s.status);
      gar_thermalnodetemps(i) = s.T;
      gar_thermalnodecapacitances(i) = s.C;
      gar_pcsptrsthermalold(i) = heads[i];
    }
    for (std::size_t p = 0; p < chain.size(); ++p) gar_pcsthermalold(static_cast<std::int64_t>(p) + 1) = chain[p];
    for (std::size_t p = 0; p < fpcs.size(); ++p) gar_pcsfluid(static_cast<std::int64_t>(p) + 1) = fpcs[p];
    for (std::int32_t f = 1; f <= NF; ++f) {
      const FluidNodeSpec& s = fluid_[f - 1];
      gar_pcsptrsfluid(f) = fheads[f];
      gar_fluidnodenums(f) = s.number;
      gar_fluidnodemodelnums(f) = 1;
      gar_fluidnodestatuses(f) = std::string(1, s.status);
      gar_fluidnodefluidtypes(f) = s.fluid;
      gar_fluidnodepressures(f) = s.P;
      gar_fluidnodetemps(f) = s.T;
      gar_fluidnodevapourqualities(f) = s.VQ;
      gar_fluidnodelengths(f) = s.FL;
      gar_fluidnodeflowareas(f) = s.FLA;
      gar_fluidnodehydraulicdiameters(f) = s.FD;
      gar_fluidnodewallroughnesses(f) = s.FF;
      gar_fluidnodevolumes(f) = s.VOL < 0.0 ? s.FLA * s.FL : s.VOL;
      gar_fluidnodecompliances(f) = s.CMP;
      gar_fluidnodevolumecontrolflags(f) = std::string(1, s.volume_flag);
      gar_fluidnodemassflowsources(f) = s.FM;
      gar_fluidnodemasssourcetemps(f) = s.FR;
      gar_fluidnodecoordsx(f) = s.X;
      gar_fluidnodecoordsy(f) = s.Y;
      gar_fluidnodecoordsz(f) = s.Z;
    }
    for (std::int32_t l = 1; l <= NL; ++l) {
      const LinkSpec& s = links_[l - 1];
      gar_massflowlinkcondnodepairs(2 * l - 1) = s.e1;
      gar_massflowlinkcondnodepairs(2 * l) = s.e2;
      gar_massflowlinkflowrates(l) = s.M;
      gar_massflowlinkfittinglosses(l) = s.GP;
      gar_massflowlinkpressuresources(l) = s.PS;
      gar_massflowlinkpsourcederivs(l) = s.dPS;
      gar_massflowlinkconds(l) = s.G;
      gar_massflowlinkstatuses(l) = std::string(1, s.status);
      gar_massflowlinktypes(l) = 1;
    }
    for (const Conductor& c : conductors_) {
      const std::string act(1, c.activity);
      if (c.kind == GL) {
        gar_linearconds(c.number) = c.value;
        gar_linearcondacts(c.number) = act;
      } else if (c.kind == GR) {
        gar_radiativeconds(c.number) = c.value;
        gar_radiativecondacts(c.number) = act;
      } else {
        gar_fluidicconds(c.number) = c.value;
        gar_fluidiccondacts(c.number) = act;
      }
    }
  }

 private:
  struct Conductor {
    Kind kind;
    NodeRef a, b;
    double value;
    char activity;
    std::int32_t number;
  };
  // Deques: the records handed out stay valid while more are added.
  std::deque<ThermalNodeSpec> thermal_;
  std::deque<FluidNodeSpec> fluid_;
  std::deque<LinkSpec> links_;
  std::vector<Conductor> conductors_;
  std::string name_ = "LOOP";
  std::int32_t core_ = 2000;
};

// The control constants of the hydraulic tests: model units absolute
// (TABS = PABS = 0), MINDP 1e-3 Pa, MINFLO 1e-9 kg/s, DAMPM 0.5, RELXMA
// 1e-10, NLOOPH 200, no gravity, running under FLTMTS.
inline void set_hydraulic_constants() {
  GLOR.TABS = 0.0;
  GLOR.PABS = 0.0;
  GLOR.MINDP = 1.0e-3;
  GLOR.MINFLO = 1.0e-9;
  GLOR.DAMPM = 0.5;
  GLOR.RELXMA = 1.0e-10;
  GLOI.NLOOPH = 200;
  GLOC.MODULE = "FLTMTS";
}

// The five ordering arrays of a built network, filled by FPNTRS.
struct OrderedFluidNodes {
  Array1<std::int32_t> order, position, start, end, diagonal;
  std::int64_t E = 0;
  FluidOrdering view() {
    return {order.all(), position.all(), start.all(), end.all(), diagonal.all()};
  }
  OrderedFluidNodes() {
    const std::int32_t NF = FLAGS.NumFluidNodes;
    for (Array1<std::int32_t>* a : {&order, &position, &start, &end, &diagonal}) a->allocate(NF);
    FPNTRS(NF, gar_pcsfluid.all(), gar_pcsptrsfluid.all(), gar_thermalnodestatuses.all(), view(), E);
  }
};

}  // namespace tna::testing
