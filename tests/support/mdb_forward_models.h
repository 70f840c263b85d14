// Test support: the descriptions of radiating nodes run under the explicit
// transient, one data base per case, all of one size so that one model
// program reads them all. bundled_model() finds them by name too.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "support/mdb_writer.h"

namespace tna::testing {

// "fwdrad_<case>": four separate groups, TABS 0, STEFAN 5.670374419e-8; in
// each data base only the case's own group has nodes of status D, the nodes
// of the other groups are boundaries held where they start:
// - radiator: 1 (C 100 J/K, QI 50 W, from 293 K) joined by GL 0.1 W/K to a
//   boundary 2 at 293 K and by GR 1 to a boundary 3 at 3 K;
// - heated: 11 (C 1 J/K, QI 10 W) with GR 1 to a boundary 12 at 0 K;
// - sink: 21 (C 100 J/K, no load, from 300 K) with GR 1 to a boundary 22 at
//   3 K;
// - arith: 31 (no capacitance, QI -1 W) joined by GR 1 to 32 (C 1 J/K),
//   which GR 1 joins to a boundary 33 at 300 K, both from 0 K.
// Cases: "radiator" (TIMEND 20000, OUTINT 500), "heated" (from 300 K) and
// "heated_cold" (from 0 K) (TIMEND = OUTINT = 50), "sink" (TIMEND 20000,
// OUTINT 500), "arith" (TIMEND 20, OUTINT 2) and "arith_dense" (the same
// with OUTINT 0.05). TIMEO 0, NLOOP 100, RELXCA 0.01 (1e-10 for the arith
// cases); DTMIN and DTMAX not set.
std::optional<MdbModel> forward_radiation_model(std::string_view name);
std::vector<std::string_view> forward_radiation_model_names();

}  // namespace tna::testing
