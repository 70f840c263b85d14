// How far below absolute zero a node's temperature may lie and still be
// taken as at it: the rounding of a temperature t (relative, TABS added for
// absolute) and of its sums.
#pragma once

#include <cmath>

namespace tna {

// 1e-9 of 1 + |t| + |TABS|: a step following a node's decay to 0 K may
// undershoot it by this much, and the frame then takes the node to absolute
// zero.
inline double absolute_zero_slack(double t, double TABS) { return 1.0e-9 * (1.0 + std::fabs(t) + std::fabs(TABS)); }

}  // namespace tna
