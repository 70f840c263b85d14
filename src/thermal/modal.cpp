// SLMODE, its entry on the transient frame, the layout of its work blocks and
// its loop S8SLVE.
#include "thermal/modal.h"

#include <algorithm>
#include <cmath>

#include "run/model_program.h"
#include "store/array_fills.h"
#include "store/control_constants.h"
#include "store/dynamic_core.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/radiation_constants.h"
#include "thermal/modal_accuracy.h"
#include "thermal/modal_decomposition.h"
#include "thermal/tied_nodes.h"

namespace tna {
namespace {

// The end report's RELXCA ratio is compared with 0.1 in single precision.
constexpr double kRelxcaShare = static_cast<double>(0.1f);

// Real words of the work blocks for m modal nodes of N thermal nodes: K, the
// capacitances, V, the right side, the coordinates and the eigen-solver
// matrix, whose words after the eigenvalues then hold the step's saved
// coordinates and temperatures, a row and the projection's scratch.
std::int64_t modal_work_words(std::int64_t m, std::int64_t N) {
  const std::int64_t after_eigenvalues = m + N + m + m;  // saved coordinates, temperatures, row, scratch
  return 2 * m * m + 3 * m + std::max(m * m, m + after_eigenvalues);
}

// The blocks for m modal nodes from the first work word W(1).
ModalWork modal_work(Slice1<double> W, Slice1<std::int32_t> map, std::int32_t m, std::int32_t N) {
  ModalWork w;
  w.m = m;
  w.map = map;
  const std::int64_t mm = static_cast<std::int64_t>(m) * m;
  std::int64_t at = 1;
  const auto block = [&](std::int64_t words) {
    const Slice1<double> b = W.slice(at, words);
    at += words;
    return b;
  };
  w.K = block(mm);
  w.cap = block(m);
  w.V = block(mm);
  w.F = block(m);
  w.Y = block(m);
  // The eigenvalues and the step's blocks reuse the eigen-solver matrix.
  const std::int64_t eigen_block = at;
  w.E_words = W.slice(eigen_block, std::max(mm, static_cast<std::int64_t>(4) * m + N));
  w.E = block(mm);
  at = eigen_block;
  w.lambda = block(m);
  w.y_start = block(m);
  w.T_start = block(N);
  w.row = block(m);
  w.scratch = block(m);
  return w;
}

// Under SOLCYC every cycle makes the same check: each message is given once
// per SOLCYC call.
OncePerCyclicCall unrepresented_given, unchecked_given;

// The accuracy messages after the decomposition: the FAILURE when the step
// through the modes is further than the limit from the direct step, the
// WARNING when the two cannot be compared. Nothing when an input is not
// finite: the stepping then stops the run with its own FATAL. Returns true
// when a message was due; counts.unrepresented is set with the FAILURE's.
bool report_accuracy(const ModalWork& w, DirectStep direct, double span, ModalCounts& counts) {
  if (direct == DirectStep::kNotFinite) return false;
  if (direct == DirectStep::kSolved) {
    const double gap = modal_step_gap(w, span, w.row, w.y_start, w.T_start);
    if (gap <= kModalGapLimit) return false;
    if (std::isfinite(gap)) {
      counts.unrepresented = true;
      if (unrepresented_given.due()) SETERX(modal_gap_text(gap, span), 3, 8, "S8SLVE");
      return true;
    }
  }
  if (unchecked_given.due()) SETERX(modal_unchecked_text(direct), 2, 9, "S8SLVE");
  return true;
}

}  // namespace

void S8SLVE(TransientFrame& frame, const ThermalNetwork& net, Slice1<double> W, Slice1<std::int32_t> map) {
  Slice1<double> T = gar_thermalnodetemps.all();
  std::int32_t status = 0;
  ModalCounts counts;
  bool done = false;
  bool reported = false;  // an accuracy message is given once per call
  // A pass forms the modal problem and steps it to TIMEND, or until the
  // conductances have drifted too far from those the modes were formed with.
  StepLimit passes("SLMODE", "S8SLVE", 3);
  while (!done && status == 0) {
    passes.tick();
    V10001();
    std::int32_t m = 0;
    S8PTST(net, m, map, status);
    ModalWork w = modal_work(W, map, m, net.N);
    ArithmeticBlock block(net, [&](std::int32_t i) { return net.has_status(i, 'D') && map(i) == 0; });
    w.block = &block;
    // Each node's outward conductance goes on the diagonal of the block that
    // the eigenvectors take later, for the direct step below.
    for (std::int32_t i = 1; i <= net.N; ++i) {
      const std::int32_t k = map(i);
      if (k == 0) continue;
      const std::int64_t at = static_cast<std::int64_t>(k - 1) * m;
      S8RCLC(net, map, i, T, GLOR.STEFAN, GLOR.TABS, w.cap(k), w.K.slice(at + 1, m), w.F(k), &w.V(at + k));
    }
    // Whether the modes can represent the network: one implicit step over the
    // span, directly (into the coordinates' block, free until S8CSVL, then
    // kept in the row block; the eigen-solver block and the blocks that
    // share its words its scratch until K is copied there) and through the
    // modes. Both are made in blocks that the stepping sets before it reads
    // them, so the run is unchanged.
    const double span = GLOR.TIMEND - GLOR.TIMEO;
    const DirectStep direct = modal_direct_step(w, net.N, T, GLOR.TABS, span, w.V, w.Y, w.E_words);
    std::int32_t copied = 0;
    SCOPYD(w.K, static_cast<std::int32_t>(static_cast<std::int64_t>(m) * m), copied, w.E);
    if (copied != 0) {
      status = 2;
      SETERX(
          "SLMODE: Error copying conductance array to work space@No node of status D has a capacitance: the network "
          "has no modes to integrate",
          4, status, "S8SLVE");
      return;
    }
    LEIGEN(w.cap, m, w.E, w.V, status);
    if (status != 0) return;
    S8PMLT(m, w.scratch, w.V, w.F);
    if (direct == DirectStep::kSolved) {
      for (std::int32_t k = 1; k <= m; ++k) w.row(k) = w.Y(k);
    }
    S8CSVL(w.cap, m, map, net.N, T, GLOR.TABS, w.V, w.Y);
    if (!reported) reported = report_accuracy(w, direct, span, counts);
    S8TMST(frame, net, w, counts, T, done);
  }
  frame.end_report("S8SLVE", counts.steps,
                   {{"RELXCA", counts.relxca, 4, 5, kRelxcaShare}, {"DTPMAX", counts.dtpmax, 6, 7, 0.1}});
}

void SLMODE() {
  TransientFrame frame("SLMODE");
  frame.check_end_time();
  frame.default_output_interval(
      "SLMODE: Control constant OUTINT not specified@Default is TIMEND - TIMEO, see User Manual description of "
      "SLMODE for a list of control constants");
  frame.require({required("NLOOP", GLOI.NLOOP), required("DTIMEI", GLOR.DTIMEI), required("RELXCA", GLOR.RELXCA)});
  require_radiation_constants("SLMODE");
  frame.list_time_events();

  const ThermalNetwork net = thermal_network();
  const std::int64_t N = net.N;
  const std::int64_t e = 3 * N * (N + 1);
  // The blocks fit in 3N(N + 1) + 1 words from five nodes on; a smaller model
  // asks for the few words more that its blocks need.
  const std::int64_t real_need = std::max(e + 1, modal_work_words(N, N));
  frame.test_work_space(
      e + 1, real_need, [](std::int64_t extra) { return insufficient_work_space_text("SLMODE", extra); }, 6);
  // The work starts one word after the free word.
  const Slice1<std::int32_t> ints = frame.int_words(e + 2);
  const Slice1<double> reals = frame.real_words(real_need + 1);
  if (!frame.runs()) return;

  frame.start_at_stability_step(net);
  S8SLVE(frame, net, reals.slice(2, real_need), ints.slice(2, N));
  TransientFrame::finish_run();
}

}  // namespace tna
