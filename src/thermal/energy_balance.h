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
  // The rounding of the flows: for each flow the smaller of its magnitude and
  // kFlowRounding times the size of its terms in solved temperatures (G |T|
  // or 4 STEFAN GR T^4 of each "D" end). A flow between exact temperatures
  // has none, nor has a conductor that carries no heat.
  double rounding = 0.0;
};

// Diffusion node: its five heat loads into source (and their sum into
// sources or sinks by its sign), and the flow u = GF (Tj -
// Ti) of each active GF entry with a positive conductor number into in (u >
// 0) or out, and its rounding. GL and GR entries are not counted.
void SEBDIF(const ThermalNetwork& net, std::int32_t node, Slice1<double> T, EnergySums& sums);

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
// within the rounding of the flows they are formed from. A heat sink is heat leaving the
// network like an outflow: were it netted against the sources, a network
// whose loads are all sinks would divide its rounding residual by itself. So
// would a network without loads at its steady state, where every flow is a
// rounding residual: there the relative balance is met, and ENBALA alone
// measures the imbalance. Each flow's rounding is its own, so a large
// conductor that carries no heat never waives a real imbalance elsewhere.
// Without negative loads the divisor is max(out, in + source), bit for bit.
// Nodes other than D and B add nothing.
void SENGBL(const ThermalNetwork& net, double STEFAN, Slice1<double> T, double TABS);

// A flow's rounding is at most this fraction of its terms' size: a steady
// state solved to the last bits leaves flows of a few units in the last place
// of each term, and a long network sums many such.
inline constexpr double kFlowRounding = 1.0e-12;

}  // namespace tna
