// What the time loops of FLTNTF and FLTNTS share: their work arrays in the
// real dynamic core (the step arrays reusing the link part of the hydraulic
// work space), the hydraulic layer of a step, the end test and the exceedance
// report; with FLTMTS's loop, the step-start state a rejected step goes back
// to. They read the fluid-loop work space of the frame and leave the
// pressures, flows, volumes and enthalpies of the fluid nodes solved.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fluidloop/fltmts_kernels.h"
#include "fluidloop/fluid_step_control.h"
#include "fluidloop/fluid_time_lag.h"
#include "fluidloop/fluid_time_loops.h"
#include "fluidloop/humid_air.h"
#include "fluidloop/hydraulic_loop.h"
#include "platform/array1.h"
#include "store/dynamic_core.h"
#include "thermal/transient_frame.h"

namespace tna {

// Which step arrays a loop keeps: FLTNTF the step-start and step-end
// temperatures, FLTNTS also the explicit heat flows of both kinds of node.
enum class StepArrays { kTemperatures, kWithExplicitFlows };

struct StepLoopArrays {
  bool hydraulics = false;     // NF > 0 and NL > 0
  HydraulicArrays hydraulic;   // ordering, link flow modes, densities, viscosities, volume change rates
  HydraulicWorkSpace space;    // only with hydraulics
  NodeTemperatureWork nodes;   // the step arrays, the fluid step state and the time lag
  Slice1<double> qualities;    // SNFE's quality scratch (the solved pressures with hydraulics)
  Slice1<double> humid_start, humid_new;  // vapour mass fractions of the humid-air pass (NF each)

  // The step's temperatures as the step control reads them.
  StepTemperatures temperatures() const;
};

// Lays the arrays out from NextFreeRealCore on the caller's loan:
// volume change rates (cleared), densities, viscosities, the time-lag
// history when TIMELA is "YES", with hydraulics the hydraulic work space
// (envelope store cleared) with the step arrays from its link flow offsets
// on, else the step arrays; the quality scratch; the humid-air arrays with
// hydraulics or humid air. The condensation rates and heats are cleared.
StepLoopArrays take_step_loop_arrays(CoreLoan& loan, FluidLoopWork& work, StepArrays kind);

// SNFE into the quality scratch, then VARIABLES1 with SOLTYP blank.
void refresh_enthalpies_and_call_variables1(const StepLoopArrays& a);

// The hydraulic layer of a step of DTIMEU: CVOLST, then FLHYSL with the
// volume change flag 1 (SUMFLL += its passes), inside the humid-air
// balance's vapour mass conversions when the loop has one. Returns the
// hydraulic converged flag.
std::int32_t solve_step_hydraulics(StepLoopArrays& a, FluidLoopWork& work, const HumidAirBalance* humid);

// The fluid state a step moves on: the pressures, the link flows, and the
// volumes and geometry that the imposed (VDT) and compliant volume changes
// alter; with humid air the humidity ratios, relative humidities and VQ of
// the fluid nodes and the condensation rates and heats carried to the next
// step; with a time lag its elapsed fluid time, record index and ring. Kept
// at the step's start and put back when the step control rejects the step,
// so that the shorter step starts from the same state instead of counting
// the volume growth, vapour balance and fluid time of time that never passed.
class HydraulicStepStart {
 public:
  // Room for what the loop's steps move, taken once before the loop: the
  // hydraulic state with hydraulics, the humid-air state with a balance, the
  // time lag's (its ring when the lag is on). The balance and the lag must
  // outlive the loop.
  void reserve(bool hydraulics, const HumidAirBalance* humid, FluidTimeLag* lag);
  void keep();
  // Puts back what keep() took in this step; nothing when it took nothing.
  void restore();

  // P, VOL, FL, FLA and FD of the fluid nodes, M of the links.
  static constexpr std::size_t kArrays = 6;
  // w, PHI and VQ of the fluid nodes, the condensation rates and heats, and
  // the rates the heats stand for.
  static constexpr std::size_t kHumidArrays = 6;

 private:
  bool kept_ = false;
  bool hydraulics_ = false;
  std::array<Array1<double>, kArrays> copies_;
  const HumidAirBalance* humid_ = nullptr;
  std::array<Array1<double>, kHumidArrays> humid_copies_;
  FluidTimeLag* lag_ = nullptr;
  double lag_elapsed_ = 0.0;
  std::int32_t lag_record_ = 0;
  std::int64_t ring_words_ = 0;
  Array1<double> ring_;
};

// The steps of a loop (1 at the start, one more for every accepted step)
// and the exceedances FSTIME counted.
struct StepLoopCounts {
  std::int64_t steps = 1;
  FluidExceedances exceeded;
  HumidRetakes humid;  // steps whose iterated humid-air balance did not settle
};

// Closes a step through FSTIME with its largest change and hydraulic
// converged flag, putting the hydraulic state back when the step is
// rejected; a step whose iterated humid-air balance did not settle
// (`humid` not settled) is taken again shorter instead (or ends the run),
// the messages its passes gave dropped. The messages a settled step held
// print before FSTIME, and after retakes the next steps grow back. True when
// the loop has reached its end, TIMEND <= TIMEO + 0.1 DTIMEU.
bool close_step(TransientFrame& frame, const StepLoopArrays& a, const NodeKinds& kinds, double largest,
                std::int32_t hydraulic_converged, HydraulicStepStart& start, StepLoopCounts& counts,
                const HumidBalanceResult& humid = {});

// The exceedance report of RELXCA, FRLXCA, RELXMA and DTPMAX (numbers 1 to
// 8) under the loop's name; the solution's name begins each text; then the
// FAILURE of unsettled flows, the WARNING of flows past the speed of sound
// (report_supersonic_links) and that of the steps taken again
// (report_humid_retakes).
void report_step_loop_exceedances(const TransientFrame& frame, std::string_view routine,
                                  const StepLoopCounts& counts);

}  // namespace tna
