// The thermal network as the solution kernels see it: views of the global
// model arrays that hold the thermal nodes, their conductors and the three
// forms of the connection list. A solution takes the views once per call; the
// arrays do not move while it runs. Nothing here changes model data.
#pragma once

#include <cstdint>

#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

// Conductor kinds in the order of the sections of a connection list.
enum ConductorKind : std::int32_t { kGL = 1, kGR = 2, kGF = 3 };

struct ThermalNetwork {
  std::int32_t N = 0;                 // thermal nodes
  Slice1<std::int32_t> node_numbers;  // user node numbers
  Slice1<Text<1>> status;
  Slice1<double> C;
  Slice1<double> QA, QE, QI, QR, QS;
  Slice1<double> GL, GR, GF;
  Slice1<Text<1>> GL_act, GR_act, GF_act;
  // Chained list: per node three sections of (partner, signed conductor)
  // pairs, a negative word -k continuing at position k, a 0 ending a section.
  Slice1<std::int32_t> pcs_old, heads_old;
  // Compact list and its head table, six words per node:
  // (GL start, GL count, GR start, GR count, GF start, GF count).
  Slice1<std::int32_t> pcs, head_table;

  // The sum of the five heat loads of node i, in the order QA, QE, QI, QR, QS.
  double heat_load(std::int64_t i) const { return QA(i) + QE(i) + QI(i) + QR(i) + QS(i); }
  // The same sum in the order the implicit correctors add it: QS + (QA + QE
  // + QI + QR).
  double corrector_heat_load(std::int64_t i) const { return QS(i) + (QA(i) + QE(i) + QI(i) + QR(i)); }
  bool has_status(std::int64_t i, char letter) const { return status(i)[0] == letter; }
  // First position and number of pairs of node i's section of the given kind
  // in the compact list.
  std::int64_t section_start(std::int64_t i, ConductorKind kind) const {
    return head_table(6 * (i - 1) + 2 * kind - 1);
  }
  std::int64_t section_count(std::int64_t i, ConductorKind kind) const { return head_table(6 * (i - 1) + 2 * kind); }
  // Calls f(partner, conductor) for each pair of node i's compact section of
  // the given kind, in list order.
  template <class F>
  void for_each_pair(std::int64_t i, ConductorKind kind, F&& f) const {
    const std::int64_t first = section_start(i, kind);
    const std::int64_t count = section_count(i, kind);
    for (std::int64_t e = 0; e < count; ++e) f(pcs(first + 2 * e), pcs(first + 2 * e + 1));
  }
};

// The views of the global model arrays (sizes from FLAGS).
ThermalNetwork thermal_network();

}  // namespace tna
