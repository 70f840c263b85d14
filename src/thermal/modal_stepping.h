// The modal time stepping of SLMODE, on the decomposition made at its start.
// S8TMST steps from the first step to TIMEND: each mode advances exactly over
// the step (S8CTMP), the arithmetic nodes are swept to their heat balance
// (S8ARTH with S8GSUM), the largest change (SRCOMP) is judged against DTPMAX
// (S8TIME), and after every accepted step the right side is renewed at the new
// state (S8RHSV with S8LCFM and S8CFFN), changes of capacitance and conductance
// since the start moved to the right side. They change the temperatures, the
// modal coordinates and right side, the time constants, LOOPCT, RELXCC,
// NRLXCC, CSGMIN and NCSGMN.
#pragma once

#include <cstdint>

#include "platform/array1.h"
#include "thermal/joint_balance.h"
#include "thermal/thermal_network.h"
#include "thermal/transient_frame.h"

namespace tna {

// The work blocks of one SLMODE call, in the real dynamic core, for m modal
// nodes of N thermal nodes.
struct ModalWork {
  std::int32_t m = 0;
  Slice1<std::int32_t> map;  // modal index of every thermal node, 0 for others
  Slice1<double> K;          // m x m conductance matrix at the start, row-major
  Slice1<double> cap;        // capacitance of each modal node at the start
  Slice1<double> V;          // m x m eigenvectors, column-major
  Slice1<double> F;          // right side, projected onto the modes
  Slice1<double> Y;          // modal coordinates
  Slice1<double> E;          // m x m eigen-solver matrix, then the eigenvalues
  Slice1<double> E_words;    // all the words that E and the blocks below share (at least 5m)
  Slice1<double> lambda;     // the eigenvalues: the first m words of E
  Slice1<double> y_start;    // modal coordinates at the start of the step
  Slice1<double> T_start;    // N temperatures at the start of the step
  Slice1<double> row;        // a modal node's conductance row, then its change
  Slice1<double> scratch;    // the projection's m words
  // The block of the nodes that are not modal nodes (S8ARTH); none when absent.
  ArithmeticBlock* block = nullptr;
};

// The accepted steps and those that broke a criterion, for the end report.
struct ModalCounts {
  std::int32_t steps = 1;   // starts at 1, plus 1 for every accepted step
  std::int32_t relxca = 0;  // arithmetic sweeps ended with RELXCC > RELXCA
  std::int32_t dtpmax = 0;  // kept at DTMIN with the largest change above DTPMAX
  bool unbalanced = false;  // the FAILURE for nodes left out of balance was given
  bool unrepresented = false;  // the modes are too far off for the network (the accuracy FAILURE)
  std::int32_t below_zero_retakes = 0;  // of the step in hand, for a node below absolute zero
};

// Steps from the step set up by the frame's first-step rule until an
// accepted step reaches TIMEND; done is then set. CSGMIN is recomputed and the
// right side renewed after every accepted step, the last one included.
// The conductances' change since the modes were formed enters each step
// explicitly, through the right side: an attempt whose step times
// modal_drift at its end exceeds kModalDriftLimit is not kept. Where the
// modes were formed at the step's start it is retried shorter (as for
// DTPMAX, down to DTMIN); otherwise S8TMST returns false with the state of
// the step's start, for the modes to be formed there again, DTIMEI lowered
// to 0.95 CSGMIN of that state and the step to DTIMEI.
bool S8TMST(TransientFrame& frame, const ThermalNetwork& net, const ModalWork& w, ModalCounts& counts,
            Slice1<double> T, bool& done);

// The largest over the modal nodes of sum |K now - K| / |C| along the node's
// row: how fast the change of the conductances since the modes were formed
// (radiation, whose conductance grows with the cube of the temperature, or
// conductors the model changes) moves a node, per second. Uses w.row.
double modal_drift(const ThermalNetwork& net, const ModalWork& w, Slice1<double> T);

// The step times modal_drift above which a step is not kept: a change of
// conductance carried explicitly over a step is amplified from a product
// of 2 on, and well before that it is inaccurate.
inline constexpr double kModalDriftLimit = 1.0;

// Advances every mode exactly over a step h with its projected right side
// held (y grows by h F where |lambda| is below 1e-37), then sets the modal
// nodes' temperatures from the coordinates. A temperature that is not finite
// or above 1e10 is FATAL (number 1, "S8CTMP").
void S8CTMP(const ModalWork& w, std::int32_t N, double h, double TABS, Slice1<double> T);

// Sweeps the arithmetic nodes (status D, no modal index) to their heat
// balance, each on the newest temperatures (a radiating one by
// bounded_newton_change): LOOPCT counts the sweeps from 0, RELXCC and NRLXCC
// are the largest change of the last sweep and its node; sweeps repeat while
// LOOPCT <= NLOOP and RELXCC > RELXCA, judged and helped by the block's
// corrections where there is one (balance_arithmetic_nodes; near absolute
// zero, or beyond a thousand times the hottest temperature, with the secant
// conductances of radiation, and no node put above that). Returns false
// when the nodes are left further than RELXCA from their balance. A
// temperature above 1e10 (or not finite) is FATAL (number 1, "S8ARTH").
bool S8ARTH(const ThermalNetwork& net, Slice1<std::int32_t> map, Slice1<double> T, ArithmeticBlock* block = nullptr);

// One node's sums over the chained list at absolute partner temperatures:
// sumG and sumGTabs of its active GL and GF (positive conductor number)
// conductors, sumR = STEFAN sum GR and sumRT4 = STEFAN sum GR Tj^4.
void S8GSUM(const ThermalNetwork& net, std::int32_t node, double STEFAN, Slice1<double> T, double TABS, double& sumG,
            double& sumGTabs, double& sumR, double& sumRT4);

// d := the largest |x(i) - x0(i)|, i = 1..n (not a number when one is).
void SRCOMP(Slice1<double> x, Slice1<double> x0, std::int64_t n, double& d);

// Judges an attempt. Accepted (the change within DTPMAX, or DTIMEU at DTMIN):
// VARIABLES2, outputs when due, the counts, then done when TIMEN has reached
// TIMEND, else the next step from DTIMEI; returns true. Rejected: DTIMEU :=
// 0.95 DTIMEU DTPMAX / change within DTMIN and DTMAX, TIMEN and TIMEM moved,
// temperatures and coordinates back to the start of the step; returns false.
// An attempt that leaves a node of status D below absolute zero is rejected
// at half its length while the step may be rejected, up to
// kAbsoluteZeroRetakes times; then, with the state of the step's start, the
// FATAL of below_absolute_zero_stops, or, where the modes are known not to
// represent the network (counts.unrepresented), the FAILURE "SLMODE:
// Temperature below absolute zero detected@..." with the node (number 11,
// "S8TIME") and done: the call ends there.
bool S8TIME(TransientFrame& frame, const ModalWork& w, std::int32_t N, double largest_change, ModalCounts& counts,
            Slice1<double> T, bool& done);

// The right side for the next step: VARIABLES1, then for each modal node its
// row at the current state (S8RCLC), its change since the start (S8LCFM) and
// its right side (S8CFFN), projected onto the modes. completed_step is the
// length of the step just accepted, over which the rate is taken.
void S8RHSV(const ThermalNetwork& net, const ModalWork& w, double completed_step, Slice1<double> T);

// dC := cap_now - the capacitance at the start; row(k) -= K(k, mode) for the
// m entries: the change of the row since the start.
void S8LCFM(const ModalWork& w, std::int32_t mode, double cap_now, double& dC);

// F(mode) := rhs_now - dC (T(i) - T_start(i)) / dt - the changed row times the
// modal nodes' absolute temperatures.
void S8CFFN(const ModalWork& w, std::int32_t N, std::int32_t i, double rhs_now, double dC, double dt, double TABS,
            Slice1<double> T);

}  // namespace tna
