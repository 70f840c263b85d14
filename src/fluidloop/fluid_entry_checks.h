// The checks the fluid solutions make of the fluid nodes they are given and,
// for the single-phase transients, of the states they reach: a geometry that
// the equations would divide by zero or by a negative value, and a node of a
// two-phase fluid that is or becomes two-phase. Each fault ends the run with
// a FATAL message naming the solution, the submodel, the node and the value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/array1.h"

namespace tna {

// Which equations a solution applies to the nodes and links: FGENFI's, or
// the transients' (FLTMTS, FLTNTF, FLTNTS).
enum class FluidEquations { kGeneral, kTransient };

// Every flow area, hydraulic diameter, length and volume that the solution
// divides by or takes a root of must be a finite positive number, and every
// length it takes as it stands a finite number of 0 or more:
// - the ends of every active link that the momentum equation solves (under
//   FGENFI the momentum links, under the transients every link): flow area
//   and hydraulic diameter positive, length 0 or more (friction and inertia
//   take it, the link point the ratio of the two); under the transients the
//   sum of the two lengths positive (their link point divides by it);
// - under the transients, every node with heat storage (status F, J, Q or
//   S): length and flow area, whose product with the density is its mass;
// - every node other than H (no storage) and R (a reservoir may have no
//   volume) whose geometry follows its volume: under flag A the length 0 or
//   more and, when it is not 0, the volume (the area is the volume over the
//   length, the diameter scales with the root of the volume ratio); the flow
//   area under flag L (the length is the volume over the area).
// The first fault found (links in link order, then nodes in node order)
// ends the run.
void check_fluid_geometry(std::string_view solution, FluidEquations equations);

// Entry of a single-phase transient: a node of a fluid with two phases (not
// AIR, not AIRW) whose vapour quality lies strictly between 0 and 1 (or is
// not a number) ends the run.
void refuse_two_phase_nodes(std::string_view solution);

// FGENFI does not solve humid air: a node of fluid AIRW ends the run.
void refuse_humid_air_nodes(std::string_view solution);

// An AIRW fluid node n with a mass source (FM defined and positive) needs the
// humidity ratio FW of what the source brings in: an FW that is undefined,
// not finite or negative ends the run with a FATAL message of `routine`
// (number 9) naming the node and the value, the solution in MODULE first.
void check_humid_air_source(std::int32_t n, std::string_view routine);
// The same check of every fluid node: at a solution's entry, and wherever a
// step's vapour balance takes the sources in, after VARIABLES1 may have
// switched one on or changed its FW. Allocates nothing unless it stops.
void check_humid_air_sources(std::string_view routine);

// A value in a message: 1PE13.5 without its leading blanks.
std::string fluid_message_number(double value);
// "<MODULE>: " while a solution runs (MODULE names it), else empty: the start
// of a message that a solution and the initial fluid state both report.
std::string solution_prefix();
// " : Model=<submodel>, Node=<user number>" of fluid node n.
std::string fluid_node_reference(std::int32_t n);

// During a single-phase transient (MODULE names it): X holds the phase that
// the enthalpy refresh found for every fluid node from its pressure and
// temperature (0 liquid, 1 vapour). A node of a two-phase fluid whose phase
// differs from the one its quality was loaded with has crossed its
// saturation temperature: the run ends.
void stop_at_saturation(Slice1<double> X);
// The same with the phase taken afresh from every node's state.
void stop_at_saturation();
// Whether fluid node n would end the run so: a node of a two-phase fluid
// whose pressure and temperature lie across the saturation line from the
// phase its quality holds.
bool past_saturation(std::int32_t n);

}  // namespace tna
