// Relative-tolerance equality.
#include "store/real_tests.h"

namespace tna {

// The tolerance scales with the larger magnitude; a NaN on either side gives false.
bool SEQTOL(double a, double b, double tol) {
  const double fa = std::fabs(a), fb = std::fabs(b);
  const double m = std::isnan(fa) ? fb : (fa > fb ? fa : fb);
  return std::fabs(a - b) <= tol * m;
}

}  // namespace tna
