// Test support for the equations of the coupled fluid iteration: a small
// fluid loop held in its own arrays (fluid nodes, mass-flow links, wall
// conductors to thermal nodes, the fluid connection list, the iteration work
// arrays and the envelope matrix), handed out as the views the equations take.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fluidloop/envelope_solver.h"
#include "fluidloop/fluid_network.h"
#include "platform/array1.h"
#include "platform/text.h"
#include "platform/units.h"
#include "support/run_state.h"

namespace tna::testing {

// A wall conductor of the fluid connection list: section 2 GL, 3 GR, 4 GF.
struct WallConductor {
  std::int32_t fluid_node, section, thermal_node;
  double value;
};

// Runs f, which must end the run with exit code 1, in a scratch folder and
// returns what it printed; printing goes back to the capture afterwards.
inline std::string printed_by_failing(const std::string& scratch, const std::function<void()>& f) {
  ScratchDir dir(scratch);
  unit_release_capture(kStdoutUnit);
  if (unit_open(kStdoutUnit, "printed.txt", "FORMATTED", "REPLACE") != 0) return "";
  const int code = exit_code_of(f);
  if (unit_is_open(kStdoutUnit)) unit_close(kStdoutUnit);
  std::string printed = read_file("printed.txt");
  unit_capture(kStdoutUnit);
  return code == 1 ? printed : "exit code " + std::to_string(code);
}

struct FluidLoopFixture {
  std::int32_t NF, NT, NM;
  // Fluid nodes.
  Array1<double> FE, P, T, VQ, VOL, FLA, FL, FD, FF, FZ, Q, FM, FH, CMP, VDT;
  Array1<Text<1>> status, vcflag;
  Array1<Text<24>> fluid;
  // Links.
  Array1<double> M, GP, Ps, dPs, Qe, LINKH, LINKX;
  Array1<std::int32_t> ends, type;
  Array1<Text<1>> link_status;
  Array2<Logical> psflag;
  Array2<double> psqual;
  // Connection list and wall.
  Array1<std::int32_t> fpcs, fheads;
  Array1<Text<1>> thermal_status;
  Array1<double> Tw, GL, GR, GF;
  Array1<Text<1>> GL_act, GR_act, GF_act;
  // Iteration work.
  Array1<double> rho, drdP, drdh, rho0, P0, h0, FLA0, FM0, M0, h_trial, P_trial, VDTE, block_mass;
  Array1<double> kp, k2, k1, k0;
  Array1<std::int32_t> link_flag;
  std::int32_t group_mass = 0;
  // Envelope matrix.
  Array1<std::int32_t> index_words;
  EnvelopeIndex index;
  std::int32_t NBLK = 0;
  std::int64_t ENV = 0;
  Array1<double> store, rhs;

  // NF fluid nodes of the given statuses (one letter each) joined by the
  // links (end 1, end 2), all of type 1 and status "A", and NT thermal nodes
  // of status "D" reached through the wall conductors. Every node starts with
  // unit volume, area and length, AIR, and zero state.
  FluidLoopFixture(const std::string& statuses, const std::vector<std::pair<int, int>>& links, std::int32_t nt = 0,
                   const std::vector<WallConductor>& walls = {})
      : NF(static_cast<std::int32_t>(statuses.size())),
        NT(nt),
        NM(static_cast<std::int32_t>(links.size())) {
    const std::int64_t nf = NF > 0 ? NF : 1, nm = NM > 0 ? NM : 1, ntd = NT > 0 ? NT : 1;
    for (Array1<double>* a : {&FE, &P, &T, &VQ, &VOL, &FLA, &FL, &FD, &FF, &FZ, &Q, &FM, &FH, &CMP, &VDT, &rho, &drdP,
                              &drdh, &rho0, &P0, &h0, &FLA0, &FM0, &h_trial, &P_trial, &VDTE, &block_mass, &rhs}) {
      a->allocate(nf);
    }
    for (Array1<double>* a : {&M, &GP, &Ps, &dPs, &Qe, &LINKH, &LINKX, &M0, &kp, &k2, &k1, &k0}) a->allocate(nm);
    status.allocate(nf);
    vcflag.allocate(nf);
    fluid.allocate(nf);
    ends.allocate(2 * nm);
    type.allocate(nm);
    link_status.allocate(nm);
    link_flag.allocate(nm);
    psflag.allocate(2, nm);
    psqual.allocate(2, nm);
    thermal_status.allocate(ntd);
    Tw.allocate(ntd);
    std::int64_t counts[5] = {0, 0, 0, 0, 0};
    for (const auto& c : walls) ++counts[c.section];
    GL.allocate(counts[2] > 0 ? counts[2] : 1);
    GR.allocate(counts[3] > 0 ? counts[3] : 1);
    GF.allocate(counts[4] > 0 ? counts[4] : 1);
    GL_act.allocate(GL.size());
    GR_act.allocate(GR.size());
    GF_act.allocate(GF.size());
    for (std::int32_t t = 1; t <= NT; ++t) thermal_status(t) = "D";

    for (std::int32_t n = 1; n <= NF; ++n) {
      status(n) = std::string(1, statuses[static_cast<std::size_t>(n) - 1]);
      vcflag(n) = "N";
      fluid(n) = "AIR";
      VOL(n) = FLA(n) = FL(n) = FD(n) = 1.0;
    }
    for (std::int32_t k = 1; k <= NM; ++k) {
      ends(2 * k - 1) = links[static_cast<std::size_t>(k) - 1].first;
      ends(2 * k) = links[static_cast<std::size_t>(k) - 1].second;
      type(k) = 1;
      link_status(k) = "A";
    }

    // Per node: its links, then its GL, GR and GF conductors, each section
    // closed by a 0.
    std::vector<std::int32_t> words;
    fheads.allocate(nf);
    std::int32_t numbers[5] = {0, 0, 0, 0, 0};
    std::vector<std::vector<std::pair<int, int>>> wall_pairs(static_cast<std::size_t>(5 * nf + 5));
    for (const auto& c : walls) {
      const std::int32_t k = ++numbers[c.section];
      Array1<double>& values = c.section == 2 ? GL : c.section == 3 ? GR : GF;
      Array1<Text<1>>& acts = c.section == 2 ? GL_act : c.section == 3 ? GR_act : GF_act;
      values(k) = c.value;
      acts(k) = "A";
      wall_pairs[static_cast<std::size_t>(5 * c.fluid_node + c.section)].push_back({c.thermal_node, k});
    }
    for (std::int32_t n = 1; n <= NF; ++n) {
      fheads(n) = static_cast<std::int32_t>(words.size()) + 1;
      for (std::int32_t k = 1; k <= NM; ++k) {
        if (end1(k) == n) words.insert(words.end(), {end2(k), k});
        if (end2(k) == n) words.insert(words.end(), {end1(k), k});
      }
      words.push_back(0);
      for (int s = 2; s <= 4; ++s) {
        for (const auto& [partner, k] : wall_pairs[static_cast<std::size_t>(5 * n + s)]) {
          words.insert(words.end(), {partner, k});
        }
        words.push_back(0);
      }
    }
    fpcs.allocate(static_cast<std::int64_t>(words.size()) + 1);
    for (std::size_t p = 0; p < words.size(); ++p) fpcs(static_cast<std::int64_t>(p) + 1) = words[p];

    index_words.allocate(7 * nf);
    Slice1<std::int32_t>* columns[] = {&index.row_node, &index.node_row, &index.column_top, &index.row_end,
                                       &index.diagonal, &index.row_start, &index.block_end};
    for (int c = 0; c < 7; ++c) *columns[c] = index_words.slice(1 + static_cast<std::int64_t>(c) * nf, nf);
    FPNTER(fpcs.all(), fheads.all(), NF, thermal_status.all(), index, NBLK, ENV);
    store.allocate(ENV);
    block_mass.allocate(NBLK > 0 ? NBLK : 1);
  }

  std::int32_t end1(std::int32_t k) { return ends(2 * k - 1); }
  std::int32_t end2(std::int32_t k) { return ends(2 * k); }

  // Element (row of node a, column of node b) of the store.
  double element(std::int32_t a, std::int32_t b) {
    const std::int32_t r = index.node_row(a), c = index.node_row(b);
    if (c < index.row_start(r) || c > index.row_end(r)) return 0.0;
    return store(index.diagonal(r) + c - r);
  }
  double right_side(std::int32_t a) { return rhs(index.node_row(a)); }

  FluidNetwork net() {
    FluidNetwork n;
    n.NF = NF;
    n.NT = NT;
    n.NM = NM;
    n.FE = FE.all(); n.P = P.all(); n.T = T.all(); n.VQ = VQ.all();
    n.VOL = VOL.all(); n.FLA = FLA.all(); n.FL = FL.all(); n.FD = FD.all();
    n.FF = FF.all(); n.FZ = FZ.all(); n.Q = Q.all(); n.FM = FM.all(); n.FH = FH.all();
    n.CMP = CMP.all(); n.VDT = VDT.all();
    n.status = status.all(); n.vcflag = vcflag.all(); n.fluid = fluid.all();
    n.M = M.all(); n.GP = GP.all(); n.Ps = Ps.all(); n.dPs = dPs.all(); n.Qe = Qe.all();
    n.LINKH = LINKH.all(); n.LINKX = LINKX.all();
    n.ends = ends.all(); n.type = type.all(); n.link_status = link_status.all();
    n.psflag = &psflag;
    n.psqual = &psqual;
    n.fpcs = fpcs.all(); n.fheads = fheads.all();
    n.thermal_status = thermal_status.all();
    n.Tw = Tw.all(); n.GL = GL.all(); n.GR = GR.all(); n.GF = GF.all();
    n.GL_act = GL_act.all(); n.GR_act = GR_act.all(); n.GF_act = GF_act.all();
    return n;
  }

  FluidIterationWork work() {
    FluidIterationWork w;
    w.rho = rho.all(); w.drdP = drdP.all(); w.drdh = drdh.all();
    w.rho0 = rho0.all(); w.P0 = P0.all(); w.h0 = h0.all(); w.FLA0 = FLA0.all(); w.FM0 = FM0.all(); w.M0 = M0.all();
    w.h_trial = h_trial.all(); w.P_trial = P_trial.all(); w.VDTE = VDTE.all(); w.block_mass = block_mass.all();
    w.VOLB = VOL.all();  // the volumes as at a step's first pass
    w.kp = kp.all(); w.k2 = k2.all(); w.k1 = k1.all(); w.k0 = k0.all(); w.link_flag = link_flag.all();
    w.group_mass = group_mass;
    return w;
  }
};

}  // namespace tna::testing
