// SNFE and SCPRHO: one pass over the fluid nodes each, the fluid type taken
// afresh from every node's fluid name; they write only the arrays given.
#include "fluidloop/fluid_node_properties.h"

#include "fluidprops/density_derivatives.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "store/messages.h"

namespace tna {

void SNFE(Slice1<double> P, Slice1<Text<24>> FT, std::int32_t NF, std::int32_t NT, Slice1<double> T,
          Slice1<double> FE, Slice1<double> X) {
  LoopGuard guard("SNFE  ");
  for (std::int32_t k = 1; k <= NF; ++k) {
    guard.tick();
    const std::int32_t type = FTYPEI(FT(k).view());
    X(k) = XGXPT(P(k), T(k), type, NT + k);
    FE(k) = XENTH(P(k), T(k), X(k), type, NT + k);
  }
}

void SCPRHO(std::int32_t NF, std::int32_t NT, Slice1<double> RHO, Slice1<double> CP, Slice1<double> P,
            Slice1<Text<24>> FT, Slice1<double> VQ, Slice1<double> T) {
  for (std::int32_t k = 1; k <= NF; ++k) {
    const std::int32_t type = FTYPEI(FT(k).view());
    CP(k) = XCP(P(k), T(k), VQ(k), type, NT + k);
    RHO(k) = XRHO(P(k), T(k), VQ(k), type, NT + k);
  }
}

}  // namespace tna
