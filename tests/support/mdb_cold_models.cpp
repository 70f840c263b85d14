// The descriptions of the radiation networks that start at absolute zero.
#include "support/mdb_cold_models.h"

namespace tna::testing {
namespace {

// Builds the three separate radiation networks in one model; hot_end sets only the temperature of
// boundary node 1, so both named variants share all else. The steady answers follow from heat
// balances: the ring's 100 W can leave only through GR 0.5 to the 0 K sink, so node 13 settles at
// (100 / (0.5 STEFAN))^(1/4) = 243.7 K.
MdbModel coldstart(double hot_end) {
  MdbModel m;
  m.name = "COLDSTART";
  m.main.name = "COLDSTART";
  m.main.nodes = {{.number = 1, .status = 'B', .T = hot_end, .label = "CHAIN HOT END"},
                  {.number = 2, .T = 0, .C = 1, .label = "CHAIN 1"},
                  {.number = 3, .T = 0, .C = 1, .label = "CHAIN 2"},
                  {.number = 4, .T = 0, .label = "CHAIN END"},
                  {.number = 11, .T = 0, .C = 1, .QI = 100, .label = "RING HEATED"},
                  {.number = 12, .T = 0, .label = "RING ARITHMETIC"},
                  {.number = 13, .T = 0, .C = 1, .label = "RING COOLED"},
                  {.number = 14, .T = 0, .C = 1, .label = "RING 4"},
                  {.number = 15, .status = 'B', .T = 0, .label = "RING SINK"},
                  {.number = 21, .T = 0, .QI = 30, .label = "HEATED ARITHMETIC"},
                  {.number = 22, .T = 0, .C = 1, .label = "RECEIVER"},
                  {.number = 23, .status = 'B', .T = 0, .label = "SINK"}};
  // In the order of their first nodes, as the loader takes them.
  m.main.gr = {{1, 2, 1.0},   {2, 3, 1.0},   {3, 4, 1.0},   {11, 12, 1.0}, {11, 14, 1.0}, {12, 13, 1.0},
               {13, 14, 1.0}, {13, 15, 0.5}, {21, 22, 1.0}, {21, 23, 1.0}, {22, 23, 1.0}};
  auto& k = m.main.control_constants;
  k["LENGTH"] = 60;
  k["WIDTH"] = 132;
  k["MLEVEL"] = 0;
  // With a zero offset the node temperatures are already absolute, so T = 0 above really means no
  // emission at the start.
  k["TABS"] = 0;
  k["STEFAN"] = 5.670374419e-8;
  k["STEPCT"] = 0;
  k["LOOPCT"] = 0;
  k["TIMEO"] = 0;
  k["TIMEND"] = 200;
  k["OUTINT"] = 200;
  k["DTIMEI"] = 0.01;
  k["RELXCA"] = 1.0e-7;
  k["NLOOP"] = 100;
  return m;
}

}  // namespace

// Matches the name exactly and builds a new model on each call; an unknown name gives an empty
// optional, not an error.
std::optional<MdbModel> cold_start_model(std::string_view name) {
  if (name == "coldstart") return coldstart(300.0);
  if (name == "coldstart_dark") return coldstart(0.0);
  return std::nullopt;
}

// Keep this list in step with the names tested in cold_start_model; the views point to string
// literals, so they stay valid after the return.
std::vector<std::string_view> cold_start_model_names() { return {"coldstart", "coldstart_dark"}; }

}  // namespace tna::testing
