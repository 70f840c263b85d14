// Test support: the steady flows and pressures of a network of fluid nodes
// and momentum links, solved here in long double by Newton's method on the
// links' pressure-drop equations and the nodes' mass balances, apart from
// the run-time's loops. Each link obeys, at steady state and without gravity,
//   P1 - P2 + Ps = friction + fitting loss + momentum-flux and area terms,
// in the form of either the transient solutions' hydraulic loop or FGENFI's
// momentum equation (the two differ in how they weigh the momentum flux of a
// density change along the link). Friction is the Fanning factor of each
// link end (16/Re below Re 2000, the explicit rough-pipe law with its
// tabulated correction from 4000, a straight line between) over the end's
// length; node densities and viscosities come from the caller at each
// iterate's pressures.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tna::testing {

enum class MomentumForm { HydraulicLoop, Fgenfi };
// FGENFI's density of the fluid a link holds: interpolated at the link
// point, which divides the distance of the two node centres in the ratio of
// their lengths (so an end of no length, a reservoir, gives the whole link
// its density); or the same but for a flow from an end with length into one
// of none, a jet into a plenum, which keeps the upstream end's density up to
// the plenum and carries its momentum flux there at that density, and for a
// flow out of an end of none into one with length denser than it at a
// lower pressure that other flows run into too (a tee), which keeps the
// plenum's density up to that end and carries its momentum flux there at
// that density; a jet into a plenum as
// wide as its end or wider leaves at the plenum's pressure, its velocity
// lost without recovery; given the nodes' speeds of sound, any jet into a
// plenum leaves at its critical pressure where that is higher (a choked
// jet, sonic in its narrowest section: its end, or a narrower plenum, which
// it reaches as an isentropic nozzle from the end's state).
enum class LinkDensity { AtLinkPoint, KeptAtPlenums };

struct SteadyNode {
  bool fixed = false;                                // status J or R: holds its pressure
  long double P = 0.0;                               // the pressure held, or a start value for a free node
  long double A = 0.0, D = 0.0, L = 0.0, eps = 0.0;  // flow area, diameter, length, roughness
};

struct SteadyLink {
  int e1 = 0, e2 = 0;              // node indices from 0; a positive flow runs from e1 to e2
  long double GP = 0.0, Ps = 0.0;  // fitting loss (0 closes the link) and pressure rise e1 -> e2
};

struct SteadyNetwork {
  std::vector<SteadyNode> nodes;
  std::vector<SteadyLink> links;
  MomentumForm form = MomentumForm::HydraulicLoop;
  LinkDensity link_density = LinkDensity::AtLinkPoint;  // FGENFI's form only
  // Density and viscosity of node i at pressure P (its temperature is the caller's).
  std::function<long double(int i, long double P)> density, viscosity;
  // Speed of sound of node i at pressure P, for the choking of a jet into a
  // plenum (none given: no jet chokes); PABS turns pressures absolute.
  std::function<long double(int i, long double P)> sound_speed;
  long double PABS = 0.0L;
};

struct SteadySolution {
  bool solved = false;
  std::vector<long double> P, M;  // every node's pressure, every link's flow
  long double residual = 0.0;     // the largest residual, relative to the network's drive and flows
  int iterations = 0;
  // A rough link end at the solution lies where the friction law's
  // tabulated correction jumps (within 1e-3 of a band's edge): the steady
  // state may not exist there, so the network is no fair test.
  bool near_jump = false;
  std::string why;  // what failed, when not solved
};

// The Fanning friction factor of a link end (0 for a wall of zero
// roughness, and at zero flow).
long double fanning_friction(long double A, long double D, long double M, long double eps, long double mu);

// P1 - P2 + Ps less the link's pressure drop at flow M: zero at steady state.
// `flows`, every link's flow, tells what the other links carry into the
// link's ends (none given: nothing).
long double link_residual(const SteadyNetwork& net, int j, long double M, const std::vector<long double>& P,
                          const std::vector<long double>* flows = nullptr);
// The same with the ends' pressures, densities and viscosities given.
long double link_residual_at(const SteadyNetwork& net, int j, long double M, long double P1, long double P2,
                             long double rho1, long double rho2, long double mu1, long double mu2,
                             const std::vector<long double>* flows = nullptr);

// Solves the network from the flows M_guess (or, when empty, from the flows
// each link carries under the pressures of a linear network of the same
// shape). Reports what failed instead of stopping.
SteadySolution solve_steady(const SteadyNetwork& net, const std::vector<long double>& M_guess = {});

}  // namespace tna::testing
