// Initial state of fluid nodes: completes each selected node's thermodynamic
// state from the pair its state descriptor names, its mass source, flow
// area, volume and flow regime, and the humidity ratio of humid air.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/text.h"

namespace tna {

// Recognises a state descriptor (blanks and tabs outside quotes ignored,
// upper case only) and rewrites it to its canonical pair "P&T", "P&FE",
// "P&VQ" or "T&VQ"; OK 1 then. Unrecognised: OK 0 and FST unchanged.
void STCHEK(Text<4>& FST, std::int32_t& OK);

// Completes fluid node k (internal index NODE) in the global fluid-node
// arrays; PABS is the pressure offset of model units.
void FGEIND(std::int32_t k, std::int32_t NODE, double PABS);

// Completes fluid node k again after some of its state was changed in place,
// as FGEIND does but from the pairs given, each a descriptor text: the
// node's state (P, T, FE, VQ, the humidity ratio of humid air, the flow
// regime) from state_pair, then its mass source (FH, FR, FW, when FM > 0)
// from source_pair. A blank pair leaves that part as it is; FLA and VOL are
// never touched. An unrecognised pair is reported as FGEIND reports the
// node's own descriptor, and nothing further is done.
void complete_fluid_node(std::int32_t k, std::int32_t NODE, double PABS, const Text<4>& state_pair,
                         const Text<4>& source_pair);

// Completes the fluid nodes matching the selection ZLABEL of submodel
// MODELNO and its subtree (MODELNO > 0) or of submodel -MODELNO alone. An
// invalid submodel, MODELNO 0 included, ends the run.
void FINITS(std::string_view ZLABEL, std::int32_t MODELNO);

}  // namespace tna
