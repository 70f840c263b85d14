// The link flows of the fluid-loop transients against their fluids' speed
// of sound. FLTNTS, FLTMTS and FLTNTF have no choke: a flow past the speed
// of sound is kept as their momentum equations give it. After each accepted
// step the Mach number of every active momentum link is taken at both its
// ends, and the end of the run says which link passed 1 first and how far
// the largest went.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/array1.h"

namespace tna {

// The links found faster than sound over a run's accepted steps.
struct SupersonicLinks {
  std::int32_t first = 0;       // the first link past the speed of sound (0: none yet)
  std::int32_t first_node = 0;  // the fluid node of its end where it was
  double first_time = 0.0;      // the end of the step where it was
  double first_mach = 0.0;
  std::int32_t largest_link = 0;  // the link of the largest Mach number
  double largest = 0.0;           // the largest Mach number of any link at any accepted step
  double largest_time = 0.0;
  // The solution's node densities of its last hydraulic pass (NF words;
  // none: every link is looked at), for a first look at each link.
  Slice1<double> density;
};

// The Mach number of every active momentum link at the model's state (the
// step just accepted, ending at TIMEN): |M| / (rho FLA c) at each end's
// fluid node, c from its density slopes (1 / c^2 = drho/dP + (drho/dh) /
// rho, as FGENFI's choke takes it), where a first look at s.density does
// not put the flow far below it. Records the first link past 1 and the
// largest Mach number. A state without a speed of sound is not judged.
void note_supersonic_links(SupersonicLinks& s);

// At the end of a run whose link flows passed the speed of sound: a WARNING
// (number 11 of `routine`, the solution `driver` first) naming the first
// such link, its ends and the time, and the largest Mach number. Nothing
// otherwise.
void report_supersonic_links(std::string_view driver, std::string_view routine, const SupersonicLinks& s);

}  // namespace tna
