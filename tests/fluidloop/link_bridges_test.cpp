#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fluid_loop_fixture.h"
#include "fluidloop/link_bridges.h"
#include "platform/array1.h"

namespace tna {
namespace {

using testing::FluidLoopFixture;

// Networks and the links on no closed path of their open links, the nodes
// that hold their pressure (J, R) counted as one.
struct BridgeCase {
  const char* what;
  std::string statuses;
  std::vector<std::pair<int, int>> links;
  std::vector<int> inactive;  // links of status I
  std::vector<int> bridges;   // expected, ascending
};

TEST(LinkBridges, MarksTheLinksOnNoClosedPath) {
  const BridgeCase cases[] = {
      {"series between two reservoirs: a path through the held nodes", "RFFR", {{1, 2}, {2, 3}, {3, 4}}, {}, {}},
      {"series from one reservoir to a dead end", "RFF", {{1, 2}, {2, 3}}, {}, {1, 2}},
      {"a loop of free nodes with a tail", "FFFF", {{1, 2}, {2, 3}, {3, 1}, {3, 4}}, {}, {4}},
      {"parallel links between two free nodes", "RFF", {{1, 2}, {2, 3}, {2, 3}}, {}, {1}},
      {"a tee of two reservoirs and a dead end", "RFRF", {{1, 2}, {2, 3}, {2, 4}}, {}, {3}},
      {"a loop opened by an inactive link", "FFF", {{1, 2}, {2, 3}, {3, 1}}, {3}, {1, 2}},
      {"a link between two held nodes", "JR", {{1, 2}}, {}, {}},
      {"two separate parts", "FFRFF", {{1, 2}, {2, 1}, {3, 4}, {4, 5}}, {}, {3, 4}},
  };
  for (const BridgeCase& c : cases) {
    SCOPED_TRACE(c.what);
    FluidLoopFixture f(c.statuses, c.links);
    for (int j : c.inactive) f.link_status(j) = "I";
    LinkBridges b;
    b.find(f.net());
    std::vector<int> found;
    for (int j = 1; j <= f.NM; ++j) {
      if (b.bridge(j)) found.push_back(j);
    }
    EXPECT_EQ(found, c.bridges);
  }
}

// A link whose mode is 0 (closed) is no path: the loop it closed opens.
TEST(LinkBridges, ClosedModesOpenTheirLoop) {
  FluidLoopFixture f("FFF", {{1, 2}, {2, 3}, {3, 1}});
  Array1<std::int32_t> modes(3);
  modes(1) = modes(2) = modes(3) = 1;
  LinkBridges b;
  b.find(f.net(), modes.all());
  EXPECT_FALSE(b.bridge(1) || b.bridge(2) || b.bridge(3));
  modes(2) = 0;
  b.find(f.net(), modes.all());
  EXPECT_TRUE(b.bridge(1));
  EXPECT_FALSE(b.bridge(2));
  EXPECT_TRUE(b.bridge(3));
}

}  // namespace
}  // namespace tna
