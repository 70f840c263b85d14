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
  // The size of the terms each flow and load is formed from (G |Ti| + G |Tj|,
  // STEFAN GR (Ti^4 + Tj^4), |Q|): the scale of the flows' rounding.
  double gross = 0.0;
};

// Diffusion node: its five heat loads into source (and their sum into
// sources or sinks by its sign), and the flow u = GF (Tj -
// Ti) of each active GF entry with a positive conductor number into in (u >
// 0) or out. GL and GR entries are not counted. Each term adds to gross.
void SEBDIF(const ThermalNetwork& net, std::int32_t node, Slice1<double> T, EnergySums& sums);

// Boundary node: f = GL (Ti - Tj) and f = STEFAN GR (Ti^4 - Tj^4) (absolute
// temperatures) of its GL and GR entries, up to its first GF entry; f > 0
// into in, else -f into out. An inactive conductor gives f = 0. Each term
// adds to gross.
void SEBBND(const ThermalNetwork& net, std::int32_t node, double STEFAN, Slice1<double> T, double TABS,
            EnergySums& sums);

// ENBALA := |source + in - out|; ENBALR := ENBALA / max(out + sinks, in +
// sources), or 0 when that maximum counts as zero or lies within rounding of
// the terms it is formed from (kFlowRounding times gross). A heat sink is heat
// leaving the network like an outflow: were it netted against the sources, a
// network whose loads are all sinks would divide its rounding residual by
// itself. So would a network without loads at its steady state, where every
// flow is a rounding residual: there the relative balance is met, and
// ENBALA alone measures the imbalance. Without negative loads the divisor is
// max(out, in + source), bit for bit; a load that is not itself at rounding
// level keeps the divisor above that level. Nodes other than D and B add
// nothing.
void SENGBL(const ThermalNetwork& net, double STEFAN, Slice1<double> T, double TABS);

// Flows no larger than this fraction of their terms' size are rounding: a
// steady state solved to the last bits leaves flows of a few units in the
// last place of each term, and a long network sums many such.
inline constexpr double kFlowRounding = 1.0e-12;

}  // namespace tna
