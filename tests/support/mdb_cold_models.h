// Test support: the descriptions of radiation networks that start at absolute
// zero, kept apart from the other thermal ones. bundled_model() finds them by
// name too.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "support/mdb_writer.h"

namespace tna::testing {

// "coldstart": three networks joined by GR alone, every node but the
// boundaries at 0 K, TABS 0, STEFAN 5.670374419e-8, in one model of three
// separate groups:
// - a chain B 1 (300 K) - D 2 (C 1) - D 3 (C 1) - A 4 (no capacitance),
//   GR 1 each, whose balance is 300 K everywhere;
// - a ring 11 (C 1, 100 W) - 12 (no capacitance) - 13 (C 1) - 14 (C 1) -
//   11, GR 1 each, 13 with GR 0.5 to a sink 15 at 0 K: 269.6978 / 257.6808
//   / 243.6995 / 257.6808 K;
// - node 21 without capacitance, 30 W, radiating to 22 (C 1) and to a sink
//   23 at 0 K, 22 to that sink too, GR 1 each: 137.0423 / 115.2384 K.
// TIMEO 0, TIMEND 200, DTIMEI 0.01, RELXCA 1e-7, NLOOP 100.
// "coldstart_dark": the same with the chain's boundary at 0 K too, so that
// nothing is warm at the start (the chain's balance is then 0 K).
std::optional<MdbModel> cold_start_model(std::string_view name);
std::vector<std::string_view> cold_start_model_names();

}  // namespace tna::testing
