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

// Fanning friction factor of a link end: flow area A, hydraulic diameter D,
// mass flow M, wall roughness EPS, viscosity MU. F is left as it is when M is
// zero; a smooth wall (EPS zero) gives 0.
void FLFRLS(double A, double D, double M, double EPS, double MU, double& F);

// The flow arriving at fluid node n through its active (A or P) links, judged
// by the direction of reference link i.
void SGFLIN(const LinkFlows& links, std::int32_t n, std::int32_t i, double& G);

// Momentum-flux factors G / (rho A A) of the ends of link i with end nodes N1
// and N2: SMFLX1 for a flow of zero or more, SMFLX2 for a negative flow.
// Only the Q ends are filled; the other outputs are 0.
void SMFLX1(const LinkFlows& links, std::int32_t i, std::int32_t N1, std::int32_t N2, double A1, double A2,
            double rho1, double rho2, double& mf1, double& mf2);
void SMFLX2(const LinkFlows& links, std::int32_t i, std::int32_t N1, std::int32_t N2, double A1, double A2,
            double rho1, double rho2, double& mf1, double& mf2);

}  // namespace tna
