// SLGEAR and SLGRDJ, their entry on the transient frame, and their time loops
// S5SLVE and S6SLVE.
#include "thermal/gear.h"

#include <cstdint>
#include <optional>
#include <string>

#include "run/model_program.h"
#include "store/control_constants.h"
#include "store/dynamic_core.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/radiation_constants.h"
#include "thermal/gear_corrector.h"
#include "thermal/gear_diagonal.h"
#include "thermal/tied_nodes.h"

namespace tna {
namespace {

enum class Corrector { kFull, kDiagonal };

// The time loop of either corrector: predictor, corrector, judgement, until
// the stop flag or TIMEND. The SLGEAR corrector's FATAL status also ends it.
void gear_time_loop(TransientFrame& frame, const ThermalNetwork& net, GearState& g, Corrector corrector) {
  const bool full = corrector == Corrector::kFull;
  const Slice1<double> T = gar_thermalnodetemps.all();
  g.start(T, GLOR.TABS, GLOR.TIMEO);
  StepLimit limit(full ? "SLGEAR" : "SLGRDJ", full ? "S5SLVE" : "S6SLVE", 1);
  // The nodes without capacitance as one block: the first step's error is
  // measured from their balance with the start, and SLGRDJ's corrector
  // judges them by it; SLGRDJ's groups of tied nodes.
  ArithmeticBlock block = gear_arithmetic_block(net);
  g.cold_block = &block;
  struct Detach {
    GearState& g;
    ~Detach() { g.cold_block = nullptr; }
  } detach{g};
  std::optional<TieGroups> ties;
  if (!full) ties.emplace(net.N);
  for (;;) {
    limit.tick();
    S5PRED(net, g, T);
    if (full) {
      std::int32_t status = 0;
      S5CORR(net, g, T, status);
      if (status != 0) return;
    } else {
      S6CORR(net, g, T, &block, &*ties);
    }
    S5CHCK(frame, net, g, !full, T);
    if (g.stop != 0 || GLOR.TIMEO >= GLOR.TIMEND - gear_time_slack(g)) return;
  }
}

// The entry of either driver, then its time loop on the work area W: 13N
// real words are required from the first free one, 12N + 1 kept reserved
// (the rest of the matrix is used only within a corrector pass).
void run_gear(std::string_view driver, Corrector corrector) {
  TransientFrame frame(driver);
  const std::string name(driver);
  frame.check_end_time();
  frame.default_output_interval(name + ": Control constant OUTINT not specified@Default is TIMEND - TIMEO, see User "
                                       "Manual description of " + name + " for a list of control constants");
  frame.require({required("NLOOP", GLOI.NLOOP), required("RELXCA", GLOR.RELXCA)});
  require_radiation_constants(driver);
  frame.list_time_events();

  const ThermalNetwork net = thermal_network();
  report_fluid_conductors_left_out(driver, net);
  const std::int64_t N = net.N;
  const std::int64_t first = FLAGS.NextFreeRealCore;
  const std::int64_t need = first + 13 * N - FLAGS.LenDynamicCore;
  core_shortage_stops(need, insufficient_work_space_text(driver, need), 5, driver);
  frame.take_real(12 * N + 1);
  if (!frame.runs()) return;
  GearState g(net.N, gar_dynamiccorereal.slice(first, FLAGS.LenDynamicCore - first + 1));

  GLOR.TIMEN = GLOR.TIMEO;
  GLOR.TIMEM = GLOR.TIMEO;
  V10001();
  SSNCNT(FLAGS.LenPcsThermalOld, FLAGS.LenNodeCopyList, FLAGS.NumThermalNodes, gar_pcsthermalold, gar_thermalnodetemps);
  S5CSGM(net, gar_thermalnodetemps.all(), GLOR.STEFAN, GLOR.TABS);
  GLOR.DTIMEU = GLOR.CSGMIN;
  OUTPUT();
  frame.first_step(Timem::kMidpoint);
  if (corrector == Corrector::kFull) {
    S5SLVE(frame, net, g);
  } else {
    S6SLVE(frame, net, g);
  }
  TransientFrame::finish_run();
}

}  // namespace

void S5SLVE(TransientFrame& frame, const ThermalNetwork& net, GearState& g) {
  gear_time_loop(frame, net, g, Corrector::kFull);
}

void S6SLVE(TransientFrame& frame, const ThermalNetwork& net, GearState& g) {
  gear_time_loop(frame, net, g, Corrector::kDiagonal);
}

void SLGEAR() { run_gear("SLGEAR", Corrector::kFull); }

void SLGRDJ() { run_gear("SLGRDJ", Corrector::kDiagonal); }

}  // namespace tna
