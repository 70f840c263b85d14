// Link friction and momentum flux for the momentum equation of mass-flow
// links: the Fanning friction factor of a link end, the momentum-flux
// factors at the Q ends of a link, and the flow arriving at a fluid node.
// All are plain procedures; they read the link arrays and keep no state.
#pragma once

#include <cstdint>

#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

// The link and node data the momentum-flux routines read. Fluid nodes and
// links are numbered from 1; `ends` holds end 1 then end 2 of every link.
struct LinkFlows {
  Slice1<double> M;                       // mass flow of every link
  Slice1<std::int32_t> ends;              // 2 per link
  Slice1<Text<1>> link_status;            // per link
  Slice1<Text<1>> node_status;            // per fluid node
  Slice1<double> FM;                      // mass-flow source per fluid node
  Slice1<std::int32_t> fpcs, fheads;      // fluid connection list
  Slice1<Text<1>> thermal_statuses;       // for the list walker
};

// The roughness correction of the friction factor for the parameter a.
double friction_correction(double a);
// The row of that correction a link end's friction factor takes (FLFRLS's
// arguments), from 1 (a up to 2) to 7 (a above 1000); 0 where it takes none
// (a smooth wall, zero flow, laminar flow). The factor jumps where the row
// changes: friction_correction_of_row gives a row's correction, and
// friction_correction_edge the value of a between two neighbouring rows.
std::int32_t friction_correction_row(double A, double D, double M, double EPS, double MU);
double friction_correction_of_row(std::int32_t row);
double friction_correction_edge(std::int32_t row_a, std::int32_t row_b);
// The Reynolds number of 4000 or more at which a wall of roughness EPS and
// diameter D takes a to `edge` (the largest at which a is still at most
// `edge`); 0 when a lies above it already at 4000 (no flow crosses it).
double friction_edge_reynolds(double D, double EPS, double edge);
// The friction factor of a wall at the Reynolds number Re (4000 or more)
// taken with the correction of `row`: at an edge's Reynolds number, the
// factor just below and just above the jump.
double friction_factor_of_row(double Re, double D, double EPS, std::int32_t row);

// A link end whose flow is held at a jump of its friction factor. There the
// factor may take any value between its rows below and above the edge: the
// link carries the flow at the edge, and its drop is whatever its drive asks
// within those two. The momentum equation holds the flow and reports, pass
// by pass, the drive the link is left with at the factor of either row (the
// drive less the drop, in the flow's direction): the hold meets the link's
// equation while the first is at least 0 and the second at most 0.
struct FrictionHold {
  std::int32_t link = 0, node = 0;            // the link, the node of the end (0: none held)
  std::int32_t row_below = 0, row_above = 0;  // the correction rows either side of the edge
  double Re = 0.0;                            // the Reynolds number at the edge
  double sign = 1.0;                          // the flow's direction
  // Out, each pass: the flow held, the drive left at either row, and whether
  // the link's equation could be taken apart so (a link under its momentum
  // balance). The drive is the node's: the other link ends at the node that
  // carry the held flow take the factor between the rows too (below), and
  // either row's drop counts theirs.
  double M = 0.0, excess_below = 0.0, excess_above = 0.0;
  bool balanced = false;
  // The factor between the two rows that meets the link's equation at the
  // held flow (0 before the first pass): the node's wall has it, so every
  // other link end at the node that carries the held flow takes it too.
  double factor = 0.0;
  // The friction drop at the node at the held flow (the held end's and the
  // ends that share its factor), at the factors taken.
  double drop = 0.0;
  // Within a pass: the held link's drive left at its end's factor, that
  // factor and the end's drop per unit of factor; the drop per unit of
  // factor of the ends that share the factor, and their drop.
  double left = 0.0, end_factor = 0.0, per_factor = 0.0, shared_per_factor = 0.0, shared_drop = 0.0;
};

// Fanning friction factor of a link end: flow area A, hydraulic diameter D,
// mass flow M, wall roughness EPS, viscosity MU. F is left as it is when M is
// zero; a smooth wall (EPS zero) gives 0.
void FLFRLS(double A, double D, double M, double EPS, double MU, double& F);

// The flow arriving at fluid node n through its active (A or P) links, judged
// by the direction of reference link i.
void SGFLIN(const LinkFlows& links, std::int32_t n, std::int32_t i, double& G);

// The flow arriving at fluid node n through its active (A or P) links other
// than link i, each link's flow counted where it runs into n (0 if none).
double other_inflow(const LinkFlows& links, std::int32_t n, std::int32_t i);

// Momentum-flux factors G / (rho A A) of the ends of link i with end nodes N1
// and N2: SMFLX1 for a flow of zero or more, SMFLX2 for a negative flow.
// Only the Q ends are filled; the other outputs are 0.
void SMFLX1(const LinkFlows& links, std::int32_t i, std::int32_t N1, std::int32_t N2, double A1, double A2,
            double rho1, double rho2, double& mf1, double& mf2);
void SMFLX2(const LinkFlows& links, std::int32_t i, std::int32_t N1, std::int32_t N2, double A1, double A2,
            double rho1, double rho2, double& mf1, double& mf2);

}  // namespace tna
