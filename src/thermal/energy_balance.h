// Energy balance of the thermal network: the heat that enters and leaves it
// through its boundary nodes and fluidic conductors against the heat loads of
// its diffusion nodes. SEBDIF and SEBBND add one node's share to the three
// sums; SENGBL walks all nodes and writes ENBALA and ENBALR.
#pragma once

#include <cstdint>

#include "platform/array1.h"
#include "thermal/thermal_network.h"

namespace tna {

// The three sums of one balance pass, zero at its start.
struct EnergySums {
  double in = 0.0;      // heat entering the network
  double out = 0.0;     // heat leaving it
  double source = 0.0;  // heat loads of the diffusion nodes
  double sources = 0.0; // the loads of the nodes whose load is positive
  double sinks = 0.0;   // the magnitudes of the loads that are negative
  // The imbalance the state's own temperatures can express: for every
  // conductor of a D node that carries heat, its conductance times
  // kUlpsPerEnd units in the last place of each end's temperature (radiation:
  // its slope 4 STEFAN GR T^3 at each end), and the rounding of the sums. A
  // double temperature is only ever within some units in the last place of
  // the state that balances, so no state need balance more closely than
  // this, whichever way the last bits of its temperatures fall.
  double rounding = 0.0;
  std::int64_t terms = 0;  // the flows and loads summed
};

// Diffusion node: its five heat loads into source (and their sum into
// sources or sinks by its sign), and the flow u = GF (Tj -
// Ti) of each active GF entry with a positive conductor number into in (u >
// 0) or out. GL and GR entries are not counted in the flows; the rounding of
// every active conductor to a D or B partner that carries heat is (a
// conductor between two D nodes from each of its ends' lists, so twice).
void SEBDIF(const ThermalNetwork& net, std::int32_t node, double STEFAN, Slice1<double> T, double TABS,
            EnergySums& sums);

// Boundary node: f = GL (Ti - Tj) and f = STEFAN GR (Ti^4 - Tj^4) (absolute
// temperatures) of its GL and GR entries to nodes other than boundaries, up to
// its first GF entry; f > 0 into in, else -f into out, and its rounding. Heat
// between two boundaries is left out: it never passes through the network,
// and counted it would make any imbalance of the network look small. An
// inactive conductor adds nothing.
void SEBBND(const ThermalNetwork& net, std::int32_t node, double STEFAN, Slice1<double> T, double TABS,
            EnergySums& sums);

// ENBALA := |source + in - out|; ENBALR := ENBALA / max(out + sinks, in +
// sources), or 0 when that maximum counts as zero or both it and ENBALA lie
// within the imbalance the temperatures can express (EnergySums::rounding
// and the rounding of the sums): then no heat passes the network to measure
// against. A heat sink is heat leaving the network like an outflow: were it
// netted against the sources, a network whose loads are all sinks would
// divide its rounding residual by itself. So would a network without loads
// at its steady state, where every flow is a rounding residual: there the
// relative balance is met, and ENBALA alone measures the imbalance. A
// conductor whose ends are at the same temperature carries no heat and no
// rounding, so an idle conductor never waives an imbalance elsewhere.
// Without negative loads the divisor is max(out, in + source), bit for bit.
// Nodes other than D and B add nothing. Returns the imbalance the
// temperatures can express: a balance within it is met whatever INBALA and
// INBALR ask, while ENBALA and ENBALR keep the values the state gives.
double SENGBL(const ThermalNetwork& net, double STEFAN, Slice1<double> T, double TABS);

// The units in the last place of each end's temperature that a solved state
// may miss its balance by: a steady state solved to the last bits leaves its
// temperatures a few units from the one that balances, on either side.
inline constexpr double kUlpsPerEnd = 4.0;

}  // namespace tna
