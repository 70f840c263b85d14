// The descriptions of the time-lag and humid-air channels.
#include "support/mdb_lag_humid_models.h"

#include <map>
#include <string>

namespace tna::testing {
namespace {

MdbFluidNode channel_node(std::int32_t number, char status, double P, double T, const std::string& fluid) {
  MdbFluidNode n;
  n.number = number;
  n.status = status;
  n.P = P;
  n.T = T;
  n.FLA = 0.02;
  n.FD = 0.16;
  n.FL = 1.0;
  n.VOL = n.FLA * n.FL;
  n.fluid = fluid;
  n.VQ = 1.0;
  n.regime = "VAP";
  n.state = "P&T";
  return n;
}

MdbMassFlowLink channel_link(std::int32_t from, std::int32_t to, double flow, double GP) {
  MdbMassFlowLink l;
  l.node1 = from;
  l.node2 = to;
  l.flow = flow;
  l.fitting_loss = GP;
  return l;
}

// Run this before setting a model's own constants: it overwrites the keys it shares with them. It
// leaves out TIMEND, OUTINT, DTIMEI and DTMAX, which each channel adds itself.
void fluid_loop_constants(std::map<std::string, double>& c) {
  c["LENGTH"] = 60;
  c["WIDTH"] = 132;
  c["MLEVEL"] = 0;
  c["STEFAN"] = 5.67e-8;
  c["STEPCT"] = 0;
  c["LOOPCT"] = 0;
  c["TABS"] = 0;
  c["PABS"] = 0;
  c["GRAVX"] = 0;
  c["GRAVY"] = 0;
  c["GRAVZ"] = 0;
  c["TIMEO"] = 0;
  c["NLOOP"] = 200;
  c["RELXCA"] = 1.0e-6;
  c["FRLXCA"] = 1.0e-6;
  c["RELXMA"] = 1.0e-10;
  c["DAMPM"] = 0.5;
  c["MINFLO"] = 1.0e-9;
  c["MINDP"] = 1.0e-3;
  c["RLCOUR"] = 1.0;
  c["DTMIN"] = 1.0e-3;
}

// The channel's through-flow is about 4.8e-4 kg/s: 20 Pa over two fitting
// losses of 4e4 on 0.02 m2.
MdbModel lagchan() {
  MdbModel m;
  m.name = "LAGCHAN";
  m.main.name = "LAGCHAN";
  std::vector<MdbFluidNode>& f = m.main.fluid_nodes;
  f.push_back(channel_node(1, 'R', 100020.0, 300.0, "AIR"));
  f.push_back(channel_node(2, 'F', 100010.0, 300.0, "AIR"));
  f.push_back(channel_node(3, 'J', 1.0e5, 300.0, "AIR"));
  // Each link drops 10 Pa. With air near 1.16 kg/m3, 0.02 x sqrt(2 x 1.16 x 10 / 4e4) gives 4.8e-4
  // kg/s, so the run starts close to its balanced flow.
  m.main.links = {channel_link(1, 2, 4.8e-4, 4.0e4), channel_link(2, 3, 4.8e-4, 4.0e4)};
  std::map<std::string, double>& c = m.main.control_constants;
  fluid_loop_constants(c);
  c["TIMEND"] = 200;
  c["OUTINT"] = 1;
  c["DTIMEI"] = 1;
  c["DTMAX"] = 1;
  return m;
}

// Saturated air at 20 C over a wall at 10 C: vapour condenses in node 12.
// About 5e-3 kg/s flow through it, ten times the lag channel's.
MdbModel humidchan(double solution) {
  MdbModel m;
  m.name = "HUMIDCHAN";
  m.main.name = "HUMIDCHAN";
  MdbNode wall;
  wall.number = 1;
  wall.status = 'B';
  wall.T = 283.15;
  m.main.nodes = {wall};
  std::vector<MdbFluidNode>& f = m.main.fluid_nodes;
  f.push_back(channel_node(11, 'R', 100020.0, 293.15, "AIRW"));
  f.push_back(channel_node(12, 'F', 100010.0, 293.15, "AIRW"));
  f.push_back(channel_node(13, 'J', 1.0e5, 293.15, "AIRW"));
  // Shortening FL to 0.1 makes the volume 0.002 m3; without the second product VOL would keep the
  // 0.02 m3 from channel_node.
  for (MdbFluidNode& n : f) {
    n.PHI = 1.0;
    n.FL = 0.1;
    n.VOL = n.FLA * n.FL;
  }
  // The pressures match the lag channel's but the loss is 100 times smaller, and flow goes with 1
  // / sqrt(loss), hence the tenfold flow.
  m.main.links = {channel_link(11, 12, 5.0e-3, 400.0), channel_link(12, 13, 5.0e-3, 400.0)};
  m.main.gl = {MdbConductor{12, 1, 1.0}};
  m.main.real_constants = {{"SOLN", solution}};
  std::map<std::string, double>& c = m.main.control_constants;
  fluid_loop_constants(c);
  c["TIMEND"] = 60;
  c["OUTINT"] = 10;
  c["DTIMEI"] = 1;
  c["DTMAX"] = 1;
  c["DTPMAX"] = 10;
  return m;
}

}  // namespace

// Both humid variants carry the model name HUMIDCHAN and differ only in SOLN. An unknown name
// gives nullopt.
std::optional<MdbModel> lag_humid_model(std::string_view name) {
  if (name == "lagchan") return lagchan();
  if (name == "humidchan") return humidchan(2.0);
  if (name == "humidchan_ntf") return humidchan(3.0);
  return std::nullopt;
}

// Keep this list in step with the names lag_humid_model compares. The views refer to string
// literals, so they outlive the call.
std::vector<std::string_view> lag_humid_model_names() { return {"lagchan", "humidchan", "humidchan_ntf"}; }

}  // namespace tna::testing
