// Where a FLTNTS step starts its nodes without capacitance: at their
// balance with the step's start as its flows take it, and as the humid-air
// balance's last resort with the start half's condensation heat. Reads the
// step's start state and the heats the thermal layer is given; writes the
// start views of NodeTemperatureWork and the fast fluid nodes' relaxed
// starts.
#pragma once

#include <cstdint>
#include <vector>

#include "fluidloop/fltmts_kernels.h"
#include "platform/array1.h"
#include "thermal/joint_step.h"

namespace tna {

// A node without capacitance has no memory: at every moment it is at its
// balance with its partners and its load, and the heat that reaches it
// passes on at once. The trapezoidal step takes the start flows of its
// partners from where it starts, so it starts at its balance with the
// step's start as those flows take it: a fast fluid node (one its
// conductances replace more than twice over the step) at its relaxed start
// (relax_fast_fluid_nodes), which takes the nodes without capacitance in
// turn (a few rounds until neither moves). Started where the step before
// left it, at its balance with the fluid node's temperature, not the relaxed
// start, a wall passed to its sink, over the start half, the heat of air its
// own air no longer gave it, and the step lost the difference: the
// condensing channel dry at 1 bar in 5 s steps by 60 s put 723 J into a
// sink of 1e8 J/K where its air lost 1012 J (0.01 s steps: 1049 J of 1025
// J), the heat of the walls' air taken at its relaxed start over half of
// each step; the first step from a wall not at its balance lost the most.
//
// As the humid-air balance's last resort a node's condensation is taken
// half at the step's start (the burst of its first moments where the step
// replaces its vapour many times over) and half at its end. A wall with
// capacitance takes the mean of the two heats over its trapezoidal step. A
// wall without ends the step at its balance with the end half's heat, and
// the start half's heat passes through it at the step's start, on to its
// thermal partners (the sink that holds it). So it starts the step
// - as the fluid nodes' start flows see it: at its balance with its load
//   (the end half's heat), as above;
// - as the thermal nodes' start flows see it: there, with what its start
//   heat adds beyond its end heat carried to its thermal partners alone,
//   the flows to its fluid partners held;
// - as it condenses over the start half: at its balance with its start heat
//   and its partners' start temperatures, the temperature the burst holds
//   it at, which the balance solves with the heat (walls(): a wall hot with
//   the burst condenses less of it; taken at its end temperature it
//   condensed the burst as if cold, and the channel at 1 bar in 5 s steps
//   ended 0.78 K off, PHI 0.04 above).
// Given the mean of the two heats instead, the walls ended the first step 2
// K warm and started the next from there. Taken at its start temperature in
// the fluid nodes' start flows as well, the heat the burst passes through a
// wall went back into its air, which the trapezoidal step of a fast fluid
// node carries to the step's end in part, (start balance - end balance) /
// (1 + z / 2): the air of the channel at 1 bar ended the 5 s step 1.2 K
// warm.
// Each start solves the nodes without capacitance together (JointStep), as
// the thermal passes do, to RELXCA and then to the rounding of their
// balances. Where they do not settle the step starts as it did before (at
// Tstart, the fluid nodes' relaxed starts taken from it); where what the
// start heat adds has no thermal partner to go to, every partner sees the
// nodes at their balance with their start heats: the heat goes to the air
// as well.
class BareNodeStarts {
 public:
  // Room for the model's nodes; once per time loop.
  void reserve(const FluidLoopNetwork& net);
  // The start each node without capacitance takes without its own
  // condensation heat (NT): its start as the fluid nodes see it, less what
  // its end heat holds it there by, over its conductance (Tstart where no
  // start heat is given). The balance adds its start half's heat
  // (HumidAirBalance::wall_start).
  Slice1<double> walls() { return own_.all(); }
  // After the fast fluid nodes' relaxed starts of a thermal step from
  // w.Tstart (relax_fast_fluid_nodes): the starts above, the fluid nodes'
  // relaxed starts taken again with the first; w.Tflows_fluid and
  // w.Tflows_thermal set to the first two (the same where
  // w.start_condensation gives no node a start heat). Where no start heat is
  // given and one pass moves no node without capacitance by RELXCA from
  // w.Tstart, the step starts at w.Tstart: both views cleared.
  void set(const FluidLoopNetwork& net, NodeTemperatureWork& w, double dt);

 private:
  // One pass over the nodes without capacitance of T (thermal, then fluid
  // temperatures, the fluid held), each brought to its balance with
  // load(i) and the conductors links(i, f) gives; returns the largest
  // change (its node in NRLXCC).
  template <class Load, class Links>
  double sweep(Slice1<double> T, Load&& load, Links&& links);
  // Such passes, the nodes solved together where they close slowly, until
  // within RELXCA, then to the rounding of their balances; returns whether
  // they settled.
  template <class Load, class Links>
  bool solve(const FluidLoopNetwork& net, Slice1<double> T, Load&& load, Links&& links);
  bool on_ = false;
  std::vector<std::int32_t> block_nodes_;  // the nodes without capacitance
  JointStep joint_;
  Array1<double> fluid_, thermal_, own_;  // the three starts (NT)
  Array1<double> all_;                    // thermal, then fluid temperatures
  Array1<double> held_;                   // per thermal node: the flow its fluid partners take at its first start
};

}  // namespace tna
