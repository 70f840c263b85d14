// The reference for the steady-state benchmarks: the linear network (GL only)
// solved by a sparse LDL^T factorisation with fill-reducing ordering (Eigen's
// SimplicialLDLT), assembled from the same compact connection list.
#pragma once

#include <cstdint>
#include <vector>

namespace tna::bench {

// Solves the steady state of the linear network in the global model arrays:
// the temperatures of the D nodes for fixed B nodes, heat loads and active
// linear conductors. Returns every node's temperature (index i at [i - 1]);
// other nodes keep theirs. Returns an empty vector when the factorisation
// fails.
std::vector<double> eigen_linear_steady_state();

}  // namespace tna::bench
