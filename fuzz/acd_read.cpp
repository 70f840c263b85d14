// Fuzz target: the analysis-case (.acd) readers. HDF5's own bytes are not the
// subject: each input chooses the content of a well-formed file (case types,
// node numbers, times, periods, arcs, wavebands, heat loads, radiative
// conductors, user arrays, submodel groups), which the project's writer
// writes; then a small model is loaded with it (the user arrays), and the
// static loads and the time-dependent update run at times the input chooses.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "boundary/acd_solution.h"
#include "fuzz_support.h"
#include "store/control_constants.h"
#include "support/acd_writer.h"
#include "support/mdb_models.h"
#include "support/mdb_writer.h"
#include "support/run_state.h"

using namespace tna;
using testing::AcdModelGroup;

namespace {

const char* const kModels[] = {"acdramp", "interp", "radiator"};

const std::vector<testing::MdbModel>& models() {
  static const std::vector<testing::MdbModel> all = [] {
    std::vector<testing::MdbModel> m;
    for (const char* name : kModels) m.push_back(*testing::bundled_model(name));
    return m;
  }();
  return all;
}

std::int32_t node(fuzz::Choices& c) {
  const std::int32_t pool[] = {1, 2, 3, 0, -1, 99, 2147483647};
  return c.byte() < 200 ? pool[c.below(7)] : static_cast<std::int32_t>(c.below(0xFFFFFFFFu));
}

double value(fuzz::Choices& c) {
  const double pool[] = {0.0, 1.0, -1.0, 1000.0, 1e38, -1e300, 0.5};
  return c.byte() < 200 ? pool[c.below(7)] : c.real();
}

std::string name(fuzz::Choices& c) {
  const char* pool[] = {"SUB", "INNER", "ACDRAMP", "", "LOAD2", "POWER1", "TIME"};
  if (c.byte() < 220) return pool[c.below(7)];
  std::string s;
  for (std::uint32_t n = c.below(30); n > 0; --n) s += static_cast<char>(c.byte());
  return s;
}

// The writer takes the shape of a dataset from the counts it belongs to, so
// values come in exactly that number.
void fill(fuzz::Choices& c, std::vector<double>& v, std::size_t n) {
  for (std::size_t i = n; i > 0; --i) v.push_back(value(c));
}

AcdModelGroup group(fuzz::Choices& c, int depth) {
  AcdModelGroup g;
  g.case_type = static_cast<std::int32_t>(c.below(6));
  const std::size_t ns = c.below(4), nt = c.below(5);
  const std::size_t nw = std::max<std::size_t>(c.below(4), g.case_type == 4 ? 1 : 0);
  for (std::size_t i = 0; i < ns; ++i) g.static_nodes.push_back(node(c));
  for (auto* v : {&g.static_albedo, &g.static_planet, &g.static_remainder, &g.static_solar}) fill(c, *v, ns);
  double t = value(c);
  for (std::size_t i = nt; i > 0; --i) {
    g.times.push_back(t);
    t = c.byte() < 220 ? t + 1 + c.below(1000) : value(c);
  }
  g.period = value(c);
  for (std::uint32_t i = c.below(3); i > 0; --i) g.arcs.push_back({value(c), value(c), value(c), value(c)});
  for (std::size_t i = 0; nw > 0 && i < nw + 1; ++i) g.wavebands.push_back(c.byte() < 220 ? 1e-6 * (i + 1) : value(c));
  for (auto* load : {&g.albedo, &g.planet, &g.remainder, &g.solar}) {
    const std::size_t nn = c.below(3);
    for (std::size_t i = 0; i < nn; ++i) load->nodes.push_back(node(c));
    fill(c, load->values, nt * nn);
  }
  const std::size_t ng = c.below(3);
  for (std::size_t i = 0; i < ng; ++i) g.conductors.push_back({name(c), node(c), name(c), node(c)});
  fill(c, g.conductor_values, nt * ng * (g.case_type == 4 ? nw : 1));
  for (std::uint32_t i = c.below(3); i > 0; --i) {
    testing::AcdArray a{.name = name(c), .type = c.byte() < 128 ? 2 : 4, .values = {}};
    a.dimensions = static_cast<std::int32_t>(c.below(4));
    a.dimension1 = static_cast<std::int32_t>(c.below(6));
    a.dimension2 = static_cast<std::int32_t>(c.below(4));
    a.dimension3 = static_cast<std::int32_t>(c.below(3));
    fill(c, a.values, c.below(16));
    g.arrays.push_back(a);
  }
  g.array_index_values = static_cast<std::int32_t>(c.below(64));
  if (depth < 2) {
    for (std::uint32_t i = c.below(3); i > 0; --i) g.submodels.push_back({name(c), group(c, depth + 1)});
  }
  return g;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_scratch_folder("acd_read");
  for (const auto& m : models()) {
    if (!testing::write_mdb(m.name.substr(0, 8) + ".MDB", m)) std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Choices c(data, size);
  const testing::MdbModel& model = models()[c.below(3)];
  const AcdModelGroup root = group(c, 0);
  if (!testing::write_acd(model.name + ".acd", root)) return 0;
  double times[3];
  for (double& t : times) t = value(c);
  fuzz::guarded([&] {
    if (testing::load_written_model(model) != 0) return;
    acds_open(model.name);
    acds_staticload();
    for (double t : times) {
      GLOR.TIMEM = t;
      ACDDYU();
    }
  });
  return 0;
}
