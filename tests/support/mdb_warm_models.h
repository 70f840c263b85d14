// Test support: the descriptions of radiating networks that start warm, far
// above their balance, kept apart from the other thermal ones.
// bundled_model() finds them by name too.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "support/mdb_writer.h"

namespace tna::testing {

// "warmpanel": two networks in one model, TABS 0, STEFAN 5.670374419e-8,
// every node that is not a boundary at 400 K, the boundaries (space) at 4 K.
// - A spacecraft panel of 23 nodes: an electronics box 1 (C 3000, QI 150), a
//   card 2 (C 500, QI 50, GL 1 to the box), a battery 3 (C 1500, QI 10, GR
//   0.05 to space, GL 1.5 to radiator node 44), a bracket 6 (C 200, GL 3
//   from the box and to radiator nodes 22 and 23), a 4 x 4 radiator 11..44
//   (C 500 each, GL 2 between neighbours, GR 0.05 each to space) and two
//   blankets without capacitance, each joined by a small GL to a heated node
//   and by GR to space: 4 (GL 0.02 from the box, GR 0.3) and 5 (GL 0.01
//   from the battery, GR 0.1); space 99.
// - A battery alone: 51 (C 1500, QI 10, GR 0.05 to space), its blanket 52
//   without capacitance (GL 0.01 from the battery, GR 0.1 to space); space 59.
// TIMEO 0, TIMEND 20000, OUTINT 2000, DTIMEI 10, RELXCA 1e-4, NLOOP 100;
// dynamic core of 4000 words (SLMODE's 3N(N + 1) + 1 for N = 26).
std::optional<MdbModel> warm_start_model(std::string_view name);
std::vector<std::string_view> warm_start_model_names();

}  // namespace tna::testing
