// Heaters and thermostats: the definition checks in their order, redefinition,
// the thermostats, the power laws, the statistics, steady mode 3 under the
// steady-state solution, a transient duty cycle against the analytic one,
// and the status and reset queries.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "boundary/heaters.h"
#include "boundary/heaters_update.h"
#include "boundary/user_array_store.h"
#include "platform/units.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "support/message_boxes.h"
#include "support/network_builder.h"
#include "support/run_state.h"
#include "support/transient_run_fixture.h"
#include "thermal/crank_nicolson.h"
#include "thermal/steady_state.h"

namespace tna {
namespace {

// The arguments of htr_define, valid unless changed.
struct Definition {
  std::string name = "H1", measured = "#1", power = "#1,2";
  double on = 20, off = 30;
  std::int32_t method = 1, factors = 0, option = 0;
  double nominal = 30;
  std::int32_t array = 0;
  double period = 0, multiplier = 1;
  std::int32_t transient = 1, initial = 1, steady = 1;
  // Each of these belongs to one steady mode: the duty factor to mode 1, the relaxation factor to
  // mode 2 and the set temperature to mode 3. The others are ignored by the steady tests below.
  double duty = 0.5, relaxation = 1, set = 50;

  // The arguments are positional and many share a type, so two swapped ones would still compile;
  // naming them as fields lets a test change one and keep the rest valid.
  void define() const {
    htr_define(name, measured, on, off, method, power, factors, option, nominal, array, period, multiplier, transient,
               initial, steady, duty, relaxation, set);
  }
};

// The heater list and the block hooks are global and outlive a test, so the heaters are forgotten
// both before and after each one. The helpers set the solver and block names that htr_update reads
// to decide what to do.
class Heaters : public testing::TransientRunTest {
 protected:
  void set_constants() override {
    heaters_forget();
    GLOI.MODEL = 1;
    GLOI.MLEVEL = 0;
  }
  void TearDown() override {
    heaters_forget();
    // Some hooks capture local variables of a test body by reference. Those are gone by now, so
    // the hooks are dropped before the base class takes the run down.
    testing::test_blocks() = {};
    TransientRunTest::TearDown();
  }
  // Main model: nodes 1, 2 (D), 3 (B), 4 (D); submodel SUB with nodes 1, 2
  // (D) and its submodel DEEP with node 1 (D).
  static void build_model() {
    // Nodes are numbered through the whole network: 1 to 4 in the main model, 5 and 6 in SUB, 7 in
    // DEEP. Against the default thermostat of 20 and 30, node 1 at 10 calls for heat and node 4 at
    // 40 does not.
    testing::NetworkBuilder b;
    b.node(1, 'D', 10.0, 100.0);
    b.node(2, 'D', 15.0, 100.0);
    b.node(3, 'B', 0.0);
    b.node(4, 'D', 40.0, 100.0);
    const int sub = b.submodel("SUB", 1);
    b.node({sub, 1}, 'D', 5.0, 100.0);
    b.node({sub, 2}, 'D', 5.0, 100.0);
    const int deep = b.submodel("DEEP", 2);
    b.node({deep, 1}, 'D', 5.0, 100.0);
    b.gl(1, 3, 1.0);
    b.build();
  }
  // Both name and model are needed, because submodels may reuse a name. The reference points into
  // the list itself, so tests can plant statistics through it; a missing heater throws and fails
  // the test.
  static Heater& heater(const std::string& name, std::int32_t model = 1) {
    for (Heater& h : heater_list()) {
      if (h.name.trimmed() == name && h.model == model) return h;
    }
    throw std::runtime_error("no heater " + name);
  }
  static double QI(std::int32_t i) { return gar_thermalnodeheatsourcesinternal(i); }
  // The VARIABLES1 call evaluates the thermostats and writes the powers to the nodes.
  static void transient_v1() {
    GLOC.SOLVER = "TRTH";
    GLOC.OPBLOK = "VARIABLES1";
    htr_update();
  }
  // The VARIABLES2 call adds the step GLOR.DTIMEU to the statistics, according to the on flag left
  // by the VARIABLES1 call.
  static void transient_v2() {
    GLOC.SOLVER = "TRTH";
    GLOC.OPBLOK = "VARIABLES2";
    htr_update();
  }
};

// Each refused argument ends the run with its own number and text, the
// context naming the heater; the arrays: 1 a real list of two, 2 a pair
// table, 3 a two-variable Table.
TEST_F(Heaters, DefinitionChecksComeInTheirOrderWithTheirTexts) {
  build_model();
  testing::UserArrayStore arrays;
  arrays.plain(2, {1, 1});
  arrays.pairs({0, 1, 10, 2});
  arrays.table2({0, 1}, {0, 1}, [](double a, double b) { return a + b; });
  arrays.build();
  struct Case {
    int number;
    std::string text;
    void (*change)(Definition&);
  };
  // Each entry spoils one thing in an otherwise valid definition. The overlong strings exceed
  // their limit by a single character: 134 against 133, and 2 + 511 = 513 against 512. Array 4
  // does not exist, and an On temperature equal to Off is already refused.
  const Case cases[] = {
      {1, "Heater name string too long, maximum 133 characters", [](Definition& d) { d.name = std::string(134, 'N'); }},
      {2, "Heater temperature measurement nodes string too long, maximum 512 characters",
       [](Definition& d) { d.measured = "#1" + std::string(511, ','); }},
      {3, "Heater power nodes string too long, maximum 512 characters",
       [](Definition& d) { d.power = "#1" + std::string(511, ','); }},
      {4, "Invalid integer option for transient operating mode.", [](Definition& d) { d.transient = 3; }},
      {5, "Invalid integer option for steady state operating mode.", [](Definition& d) { d.steady = 0; }},
      {6, "Failed to find any thermal nodes matching power node number string.", [](Definition& d) { d.power = "#9"; }},
      {7, "Heat load application nodes cannot be boundary nodes", [](Definition& d) { d.power = "#2,3"; }},
      {8, "Invalid VARNOK Thermal array reference for node power factors.Defining a Heater.Array not defined.",
       [](Definition& d) { d.factors = 4; }},
      {9, "Incorrect definition of power factors array.", [](Definition& d) { d.factors = 2; }},
      {10, "Invalid VARNOK Thermal array reference for node power factors.Defining a Heater.Cannot be a negative",
       [](Definition& d) { d.factors = -1; }},
      {11, "Invalid Time/Temperature dependence integer option for nominal heat load.",
       [](Definition& d) { d.option = 5; }},
      {12, "A negative nominal heat load has been supplied.", [](Definition& d) { d.nominal = -1; }},
      {13, "Invalid array reference for Time/Temperature dependent heat load.",
       [](Definition& d) { d.option = 1; }},
      {14, "Incorrect array definition for Time/Temperature dependent heat load.", [](Definition& d) {
         // Option 3 takes a table of one variable, so the two-variable array is the wrong kind.
         d.option = 3;
         d.array = 3;
       }},
      {15, "Incorrect array definition for Time&Temperature dependent heat load.", [](Definition& d) {
         // Option 4 depends on time and temperature together and needs two variables, which the
         // pair table lacks.
         d.option = 4;
         d.array = 2;
       }},
      {16, "Incorrect definition of Cyclic period for time dependent heat load.", [](Definition& d) {
         // The pair table is acceptable for the cyclic option, so the check goes on to the period,
         // which is still 0.
         d.option = 2;
         d.array = 2;
       }},
      {17, "Invalid integer option for thermostat temperature measurement method.", [](Definition& d) { d.method = 4; }},
      {18, "Failed to find any nodes matching measured temperature node number string.",
       [](Definition& d) { d.measured = "#8"; }},
      {19, "Heater thermostat On temperature is not less than thermostat Off temperature.",
       [](Definition& d) { d.on = 30; }},
      {20, "Invalid value for Heater initial state", [](Definition& d) { d.initial = 2; }},
  };
  for (const Case& c : cases) {
    // Without this, a heater left over from an earlier case could turn the definition into a
    // redefinition, which may skip the node selection.
    heaters_forget();
    unit_capture(kStdoutUnit);
    Definition d;
    c.change(d);
    EXPECT_EQ(testing::exit_code_of([&] { d.define(); }), 1) << c.number;
    const auto boxes = testing::boxes_in(printed());
    ASSERT_FALSE(boxes.empty()) << c.number;
    // The fatal box ends the run and is therefore the last one; boxes printed before it are
    // tolerated.
    const testing::MessageBox& box = boxes.back();
    EXPECT_EQ(box.banner, "FATAL ERROR") << c.number;
    char reference[32];
    std::snprintf(reference, sizeof reference, "(htr_Define, %3d)", c.number);
    EXPECT_EQ(box.reference, reference) << c.number;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix;
    // the context lines follow the text.
    EXPECT_EQ(box.text().rfind(c.text, 0), 0u) << c.number << ": " << box.text();
    EXPECT_TRUE(box.shows("Defining a Heater.")) << c.number;
    EXPECT_TRUE(box.shows(c.number == 1 ? "Heater: " + d.name : std::string("Heater: H1"))) << c.number;
  }
  // The limits themselves are accepted.
  heaters_forget();
  unit_capture(kStdoutUnit);
  Definition d;
  d.name = std::string(133, 'N');
  d.measured = "#1";
  // Two characters plus 255 pairs reach the limit exactly. The list names node 1 256 times, so
  // repeated numbers are accepted as well.
  for (int k = 0; k < 255; ++k) d.measured += ",1";  // 512 characters
  d.power = d.measured;
  EXPECT_EQ(testing::exit_code_of([&] { d.define(); }), -1) << printed();
}

TEST_F(Heaters, SameNameInAnotherSubmodelIsAnotherHeaterAndRedefinitionKeepsStatistics) {
  build_model();
  Definition a;
  a.define();
  Definition b = a;
  b.name = "H2";
  b.power = "#4";
  b.measured = "#4";
  b.define();
  // A heater belongs to the model that is current when it is defined, so the same name now creates
  // a new heater instead of changing the first.
  GLOI.MODEL = 2;
  Definition c = a;
  c.power = "#1";
  c.measured = "#2";
  c.define();
  GLOI.MODEL = 1;
  ASSERT_EQ(heater_list().size(), 3u);
  std::vector<std::string> order;
  for (const Heater& h : heater_list()) order.push_back(std::string(h.name.trimmed()) + "/" + std::to_string(h.model));
  EXPECT_EQ(order, (std::vector<std::string>{"H1/1", "H2/1", "H1/2"}));
  // The submodel's heater selects in its own subtree: SUB's node 1 and 2.
  EXPECT_EQ(heater("H1", 2).powerNodes(1), 5);
  EXPECT_EQ(heater("H1", 2).measuredNodes(1), 6);
  EXPECT_EQ(heater("H2").numMeasuredNodes, 1);
  EXPECT_EQ(heater("H2").measuredNodes(1), 4);  // a copy of the power nodes

  Heater& h = heater("H1");
  // The planted state and on flag are the opposite of what a definition sets, so the checks below
  // can tell the fields that are reset from the statistics that are kept.
  h.switchOnCount = 3;
  h.onTime = 7;
  h.totalTime = 9;
  h.dutyCycle = 0.7;
  h.thermostatState = 0;
  h.onFlag = 1;
  // Unchanged strings keep the lists even when a node has become a boundary.
  gar_thermalnodestatuses(2) = "B";
  Definition again = a;
  // Trailing blanks in the name and the node string must not count as a difference, or this would
  // add a fourth heater or select the nodes again.
  again.name = "H1   ";
  again.power = "#1,2  ";
  again.nominal = 60;
  again.define();
  EXPECT_EQ(heater_list().size(), 3u);
  EXPECT_EQ(h.nominalPower, 60.0);
  EXPECT_EQ(h.numPowerNodes, 2);
  EXPECT_EQ(h.switchOnCount, 3);
  EXPECT_EQ(h.onTime, 7.0);
  EXPECT_EQ(h.totalTime, 9.0);
  EXPECT_EQ(h.dutyCycle, 0.7);
  EXPECT_EQ(h.thermostatState, 1);
  EXPECT_EQ(h.onFlag, 0);
  // A changed string selects again and meets the boundary node.
  again.power = "#1-2";
  EXPECT_EQ(testing::exit_code_of([&] { again.define(); }), 1);
  EXPECT_TRUE(printed().find("(htr_Define,   7)") != std::string::npos);
}

// Ton 10, Toff 20.
TEST_F(Heaters, ThermostatsSwitchWithHysteresisOrInProportion) {
  struct Case {
    std::int32_t mode;
    double T;
    std::int32_t state_before;
    double fraction;
    std::int32_t state_after;
  };
  // Mode 1 switches on at exactly 10 and off at exactly 20, and between them keeps the state it
  // was given. In that band the fraction is 1 even with state 0, so the fraction alone does not
  // say whether the heater is on. Mode 2 is proportional: (20 - 12.5) / 10 = 0.75, limited to 1
  // below 10.
  for (const Case& c : {Case{1, 15, 1, 1, 1}, Case{1, 15, 0, 1, 0}, Case{1, 10, 0, 1, 1}, Case{1, 20, 1, 0, 0},
                        Case{1, 25, 1, 0, 0}, Case{2, 12.5, 0, 0.75, 1}, Case{2, 20, 1, 0, 0}, Case{2, 5, 0, 1, 1}}) {
    double fraction = -1;
    std::int32_t state = c.state_before;
    // The Off temperature comes before the On temperature here, the reverse of the order in a
    // heater definition.
    ThermostatTrans(c.T, c.mode, 20, 10, fraction, state);
    EXPECT_EQ(fraction, c.fraction) << c.mode << " at " << c.T;
    EXPECT_EQ(state, c.state_after) << c.mode << " at " << c.T;
  }
  // In steady modes 1 and 3 the temperature does not matter: at 25, above Off, the heater still
  // counts as on. Mode 2 follows the same proportional law as in a transient.
  for (const Case& c : {Case{1, 25, 0, 1, 1}, Case{3, 25, 0, 1, 1}, Case{2, 12.5, 0, 0.75, 1}, Case{2, 30, 1, 0, 0}}) {
    double fraction = -1;
    std::int32_t state = c.state_before;
    ThermostatSteady(c.T, c.mode, 20, 10, fraction, state);
    EXPECT_EQ(fraction, c.fraction) << "steady " << c.mode << " at " << c.T;
    EXPECT_EQ(state, c.state_after) << "steady " << c.mode << " at " << c.T;
  }
}

// Node 1 at 10 (on), nodes 2 at 15 and 4 at 40.
TEST_F(Heaters, PowerIsSharedAndHeatersOnOneNodeAddUp) {
  build_model();
  testing::UserArrayStore arrays;
  // The table starts at 100 while the time is 0, so reading it would print a message and break the
  // check for empty output.
  const int out_of_range = arrays.pairs({100, 1, 200, 2});
  arrays.build();
  Definition a;  // 30 W over nodes 1 and 2, measured on node 1
  // The multiplier doubles 30 W to 60 W, which three nodes share at 20 W each.
  a.power = "#1,2,4";
  a.multiplier = 2;
  a.define();
  Definition b = a;  // 8 W into node 1 alone
  b.name = "H2";
  b.power = "#1";
  b.nominal = 8;
  b.multiplier = 1;
  b.define();
  Definition off = b;  // measured on node 4 at 40: OFF; its array is never read
  off.name = "H3";
  off.measured = "#4";
  off.option = 1;
  off.array = out_of_range;
  off.transient = 2;
  off.define();
  // The old loads must be replaced by the first heater and added to by the next: node 1 has to end
  // at 28, not at 127.
  gar_thermalnodeheatsourcesinternal(1) = 99;
  gar_thermalnodeheatsourcesinternal(2) = 99;
  GLOR.TIMEM = 0;
  transient_v1();
  EXPECT_EQ(QI(1), 20.0 + 8.0);
  EXPECT_EQ(QI(2), 20.0);
  EXPECT_EQ(QI(4), 20.0);
  EXPECT_EQ(heater("H1").appliedPower, 60.0);
  EXPECT_EQ(heater("H1").nominalTotal, 60.0);
  EXPECT_EQ(heater("H1").onFlag, 1);
  EXPECT_EQ(heater("H3").appliedPower, 0.0);
  EXPECT_EQ(heater("H3").nominalTotal, 0.0);
  EXPECT_EQ(heater("H3").onFlag, 0);
  EXPECT_EQ(printed(), "");  // the OFF heater interpolated nothing
  // Proportional at 12.5 between 10 and 20: 75 %.
  Definition p = a;
  p.name = "H4";
  p.on = 10;
  p.off = 20;
  p.transient = 2;
  p.power = "#2";
  p.measured = "#2";
  // H1 also heats node 2, so the earlier heaters have to go before the proportional one can be
  // checked alone.
  heaters_forget();
  gar_thermalnodetemps(2) = 12.5;
  p.define();
  transient_v1();
  EXPECT_EQ(QI(2), 0.75 * 60.0);
}

TEST_F(Heaters, NothingHappensWithoutHeatersOrOutsideASolution) {
  build_model();
  // This stands for a load from elsewhere. With no heaters defined the update must not clear the
  // node, although it overwrites loads on nodes that heaters serve.
  gar_thermalnodeheatsourcesinternal(1) = 5;
  transient_v1();
  EXPECT_EQ(QI(1), 5.0);
  Definition a;
  a.define();
  GLOC.SOLVER = "";
  GLOC.OPBLOK = "VARIABLES1";
  htr_update();
  EXPECT_EQ(QI(1), 5.0);
  EXPECT_EQ(heater("H1").appliedPower, 0.0);
}

// On 10 s, on 10 s, off 20 s, on 10 s.
TEST_F(Heaters, TransientStatisticsCountOnTimeAndSwitchOns) {
  build_model();
  Definition a;
  a.define();
  Heater& h = heater("H1");
  // Time adds up to 50 s, of which 30 s are on, giving a duty cycle of 0.6. The count rises only
  // when off turns to on: at the first step, since a new heater starts with its flag off, and at
  // the last.
  for (const auto& [dt, on] : {std::pair{10.0, 1}, std::pair{10.0, 1}, std::pair{20.0, 0}, std::pair{10.0, 1}}) {
    // The flag is set by hand because no VARIABLES1 call runs here, which leaves the statistics
    // independent of the thermostat.
    h.onFlag = on;
    GLOR.DTIMEU = dt;
    transient_v2();
  }
  EXPECT_EQ(h.totalTime, 50.0);
  EXPECT_EQ(h.onTime, 30.0);
  EXPECT_EQ(h.switchOnCount, 2);
  EXPECT_EQ(h.dutyCycle, 0.6);
  double T = -1, power = -1, on_time = -1, duty = -1;
  std::int32_t flag = -1, count = -1;
  htr_status("H1", -1, T, flag, power, count, on_time, duty);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(on_time, 30.0);
  EXPECT_EQ(duty, 0.6);
}

// Steady modes 1 and 2: a duty factor, and a relaxed proportional power
// split by the power factors (2 and 1); factors that sum to zero give equal
// shares with a warning.
TEST_F(Heaters, SteadyPowerByDutyFactorAndByRelaxation) {
  build_model();
  testing::UserArrayStore arrays;
  const int factors = arrays.plain(2, {2, 1});
  const int cancelling = arrays.plain(2, {1, -1});
  arrays.build();
  GLOC.SOLVER = "SSTH";
  Definition a;
  // Half of 30 W is 15 W, shared equally by two nodes, hence 7.5 W each.
  a.define();  // 30 W, duty factor 0.5
  GLOC.OPBLOK = "VARIABLES1";
  htr_update();
  EXPECT_EQ(QI(1), 7.5);
  EXPECT_EQ(heater("H1").dutyCycle, 0.5);

  heaters_forget();
  Definition r = a;
  r.steady = 2;
  r.relaxation = 0.5;
  // The factors also scale the total: 30 W x (2 + 1) = 90 W. At a thermostat fraction of 0.5 the
  // target is 45 W.
  r.factors = factors;
  r.on = 0;  // node 1 at 10: f = 0.5
  r.off = 20;
  r.define();
  htr_update();  // P = 0.5 (0.5 x 90 - 0) = 22.5, split 2 : 1
  EXPECT_EQ(heater("H1").appliedPower, 22.5);
  EXPECT_EQ(QI(1), 15.0);
  EXPECT_EQ(QI(2), 7.5);
  // Each call starts from the power applied last time, so with a relaxation factor of 0.5 it
  // covers half of the remaining way to 45 W.
  htr_update();  // P = 0.5 (45 - 22.5) + 22.5
  EXPECT_EQ(heater("H1").appliedPower, 33.75);

  heaters_forget();
  r.factors = cancelling;
  r.relaxation = 1;
  r.define();
  htr_update();  // the sum of g is 0; P = 0 shared equally, not NaN
  EXPECT_EQ(QI(1), 0.0);
  EXPECT_FALSE(std::isnan(QI(2)));
  testing::expect_one_box(printed(), "Heater power factors sum to zero", "WARNING", "(htr_Update,   1)");
}

// Node 1 held at 50 under SOLVFM: GL 2 to node 2, GL 3 to the boundary at 0,
// node 2 joined by GL 1 to the boundary: T2 = 100 / 3 and the held node's QI
// is 2 (50 - T2) + 3 x 50.
TEST_F(Heaters, SteadyModeThreeHoldsTheNodeAtTheSetTemperature) {
  // The balance of node 2 is 2 (50 - T2) = 1 x T2, so the result can be checked by hand. Node 1
  // starts at 0, which shows that the heater moves it to the set temperature.
  testing::NetworkBuilder b;
  b.node(1, 'D', 0.0);
  b.node(2, 'D', 0.0);
  b.node(3, 'B', 0.0);
  b.gl(1, 2, 2.0);
  b.gl(1, 3, 3.0);
  b.gl(2, 3, 1.0);
  b.build();
  GLOI.NLOOP = 100;
  // The convergence limit is tighter than the 1e-9 allowed in the checks below, so the iteration
  // error does not decide them.
  GLOR.RELXCA = 1e-10;
  GLOR.DAMPT = 1.0;
  GLOR.INBALA = 1.0e38;
  GLOR.INBALR = 1.0e38;
  Definition a;
  a.power = "#1";
  a.measured = "#1";
  a.steady = 3;
  a.set = 50;
  a.define();
  std::vector<char> statuses_seen;
  // The update turns the held node into a boundary before the solver uses it, and the VARIABLES2
  // call gives the status back. Both hooks are needed, or the node would stay a boundary after the
  // run. The block name is set only around the call.
  testing::test_blocks().variables1 = [&] {
    GLOC.OPBLOK = "VARIABLES1";
    htr_update();
    statuses_seen.push_back(gar_thermalnodestatuses(1)[0]);
    GLOC.OPBLOK = "";
  };
  testing::test_blocks().variables2 = [] {
    GLOC.OPBLOK = "VARIABLES2";
    htr_update();
    GLOC.OPBLOK = "";
  };
  ASSERT_EQ(testing::exit_code_of(SOLVFM), -1) << printed();
  EXPECT_EQ(gar_thermalnodetemps(1), 50.0);
  EXPECT_NEAR(gar_thermalnodetemps(2), 100.0 / 3.0, 1e-9);
  // The held node's load is the heat that flows away from it: 2 x 16.67 + 150, about 183.3 W.
  EXPECT_NEAR(QI(1), 2.0 * (50.0 - gar_thermalnodetemps(2)) + 150.0, 1e-9);
  EXPECT_EQ(heater("H1").dutyCycle, 1.0);
  EXPECT_EQ(gar_thermalnodestatuses(1)[0], 'D');
  ASSERT_FALSE(statuses_seen.empty());
  for (char s : statuses_seen) EXPECT_EQ(s, 'B');
}

// A held node gets its own status back: a tied copy stays tied.
TEST_F(Heaters, HeldNodesGetTheirOwnStatusesBack) {
  build_model();
  Definition a;
  a.power = "#1,2";
  a.steady = 3;
  a.define();
  Definition b = a;  // holds node 2 too
  b.name = "H2";
  b.power = "#2";
  b.define();
  // A status other than 'D' shows that the original is remembered; restoring a fixed letter would
  // lose it.
  gar_thermalnodestatuses(2) = "C";
  GLOC.SOLVER = "SSTH";
  GLOC.OPBLOK = "VARIABLES1";
  htr_update();
  // A second update before VARIABLES2 finds the nodes already set to 'B', as does the second
  // heater on node 2. Neither may save that 'B' as the status to restore.
  htr_update();
  EXPECT_EQ(gar_thermalnodestatuses(1)[0], 'B');
  EXPECT_EQ(gar_thermalnodestatuses(2)[0], 'B');
  EXPECT_EQ(gar_thermalnodetemps(2), 50.0);
  GLOC.OPBLOK = "VARIABLES2";
  htr_update();
  EXPECT_EQ(gar_thermalnodestatuses(1)[0], 'D');
  EXPECT_EQ(gar_thermalnodestatuses(2)[0], 'C');
}

// C 1000, GL 1 to a boundary at 0, 100 W switched on at 20 and off at 30,
// steps of 1 s: on for tau ln(80/70) = 133.53 s, off for tau ln(30/20) =
// 405.47 s, duty cycle 0.2477 over whole cycles.
TEST_F(Heaters, TransientDutyCycleFollowsTheAnalyticCycle) {
  testing::NetworkBuilder b;
  b.node(1, 'D', 20.0, 1000.0);
  b.node(2, 'B', 0.0);
  b.gl(1, 2, 1.0);
  b.build();
  // One cycle lasts 133.53 + 405.47 = 539 s, so the fifth starts near 2156 s, switches off near
  // 2290 s and would end near 2695 s.
  GLOR.TIMEND = 2650.0;  // in the fifth cycle's off time
  GLOR.OUTINT = GLOR.TIMEND;
  GLOR.DTIMEI = 1.0;
  GLOR.DTMIN = 0.0;
  GLOR.DTMAX = 1.0e38;
  GLOR.DTPMAX = 1.0e10;
  GLOR.DTROCA = 1.0e10;
  GLOR.DAMPT = 1.0;
  GLOR.ARITH = 0.0;
  Definition a;
  a.power = "#1";
  a.nominal = 100;
  a.define();
  std::vector<double> switches;  // times at which the heater changed
  // The heater is on from the first step, so starting with 1 keeps that step from being recorded
  // as a switch.
  std::int32_t last = 1;
  testing::test_blocks().variables1 = [] {
    GLOC.OPBLOK = "VARIABLES1";
    htr_update();
    GLOC.OPBLOK = "";
  };
  testing::test_blocks().variables2 = [&] {
    GLOC.OPBLOK = "VARIABLES2";
    htr_update();
    GLOC.OPBLOK = "";
    const std::int32_t on = heater("H1").onFlag;
    if (on != last) switches.push_back(GLOR.TIMEO);
    last = on;
  };
  ASSERT_EQ(testing::exit_code_of(SLCRNC), -1) << printed();
  // Five switches to off and four back to on happen before the end time.
  ASSERT_GE(switches.size(), 9u);
  // The list begins with a switch to off, so odd intervals are on times and even ones off times.
  // The tolerance of 2 s allows for switching that can happen only at whole steps of 1 s.
  for (std::size_t k = 1; k + 1 < switches.size(); ++k) {
    const double length = switches[k + 1] - switches[k];
    EXPECT_NEAR(length, k % 2 == 1 ? 133.53 : 405.47, 2.0) << "interval " << k;
  }
  // The run stops within an off time, so the value is about 5 x 133.53 / 2650 = 0.252 rather than
  // the whole-cycle figure; the tolerance covers that.
  EXPECT_NEAR(heater("H1").dutyCycle, 0.2477, 0.01);
  EXPECT_EQ(heater("H1").switchOnCount, 5);
}

// Heaters H in the main model, SUB (2) and DEEP (3, inside SUB).
TEST_F(Heaters, StatusAndResetChangeOnlyTheHeatersTheyName) {
  build_model();
  for (std::int32_t model : {1, 2, 3}) {
    GLOI.MODEL = model;
    // DEEP has no node 2, but a node string has to match only some node, so the default "#1,2" is
    // accepted there too.
    Definition d;
    d.name = "H";
    d.define();
  }
  GLOI.MODEL = 1;
  const auto set_statistics = [] {
    for (Heater& h : heater_list()) {
      // The count equals the model number, so a 0 in the list of counts shows exactly which
      // heaters were reset.
      h.switchOnCount = h.model;
      h.onTime = h.totalTime = h.dutyCycle = 1;
      h.measuredTemperature = 12;
    }
  };
  const auto counts = [] {
    std::vector<std::int32_t> c;
    for (const Heater& h : heater_list()) c.push_back(h.switchOnCount);
    return c;
  };
  set_statistics();
  // A negative model number means that model alone, so DEEP inside SUB keeps its count.
  htr_reset("", -2);
  EXPECT_EQ(counts(), (std::vector<std::int32_t>{1, 0, 3}));
  set_statistics();
  // A positive number with a blank heater name takes in the submodels as well, so DEEP is reset
  // along with SUB.
  htr_reset(" ", 2);
  EXPECT_EQ(counts(), (std::vector<std::int32_t>{1, 0, 0}));
  set_statistics();
  // With a heater name given, a positive number no longer reaches down: the heaters of the same
  // name in SUB and DEEP are kept.
  htr_reset("H", 1);
  EXPECT_EQ(counts(), (std::vector<std::int32_t>{0, 2, 3}));
  set_statistics();
  htr_reset("", 1);
  EXPECT_EQ(counts(), (std::vector<std::int32_t>{0, 0, 0}));
  EXPECT_EQ(printed(), "");

  set_statistics();
  double T = -1, power = -1, on_time = -1, duty = -1;
  std::int32_t flag = -1, count = -1;
  htr_status("H", -3, T, flag, power, count, on_time, duty);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(T, 12.0);
  // An unknown name is reported but does not end the run, and the output arguments keep the values
  // of the previous query, so a caller cannot tell from them that it failed.
  htr_status("G", 3, T, flag, power, count, on_time, duty);
  EXPECT_EQ(count, 3);  // untouched
  testing::expect_one_box(printed(), "Requested Heater was not definedRetrieving a Heater status.Heater: G", "FAILURE",
                          "(htr_Status,   3)");
  EXPECT_TRUE(printed().find("Model: DEEP") != std::string::npos);
  // The capture is started afresh before each further check, because expect_one_box expects a
  // single box in the text.
  unit_capture(kStdoutUnit);
  htr_reset("G", 2);
  testing::expect_one_box(printed(), "Requested Heater was not definedResetting a Heater.", "FAILURE",
                          "(htr_Reset,   3)");
  unit_capture(kStdoutUnit);
  // The network has three models, so 4 is out of range; unlike an unknown name, this ends the run.
  EXPECT_EQ(testing::exit_code_of([&] { htr_status("H", 4, T, flag, power, count, on_time, duty); }), 1);
  testing::expect_one_box(printed(), "Invalid model referenceRetrieving a Heater status.Heater: H", "FATAL ERROR",
                          "(htr_Status,   1)");
  unit_capture(kStdoutUnit);
  EXPECT_EQ(testing::exit_code_of([&] { htr_reset(std::string(134, 'H'), 1); }), 1);
  testing::expect_one_box(printed(), "Heater name string too long, maximum 133 characters", "FATAL ERROR",
                          "(htr_Reset,   2)");
}

}  // namespace
}  // namespace tna
