// The value of one entity of one node, for the node tables and their sort
// keys: LSNTVR for real values (built-in node entities, conductor entities
// and real user-defined entities), LSNTVI for integer and LSNTVC for character
// user-defined entities. Reads the global model arrays; changes nothing but a
// FAILURE message for a code the fetcher does not serve.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/text_services.h"

namespace tna {

// VALUE := the real value of entity CODE for internal node NODE (thermal
// 1..NTHERMAL, fluid after them; for the conductor codes 42..47 NODE is the
// conductor or mass-flow link number). An entity without a value for that
// kind of node gives 0 and IERR 0. A code not served here, a user code that
// names no declared entity or whose value lies beyond the value table, or a
// conductor number beyond its array: VALUE 0 and the FAILURE
// CALLER + ": Unrecognised entity code", IERR 1 for a thermal and 2 for a
// fluid node.
void LSNTVR(std::int32_t CODE, std::int32_t NODE, std::int32_t NFLUID, std::int32_t NTHERMAL, std::string_view CALLER,
            double& VALUE, std::int32_t& IERR);
// The same for integer user entities (201..299); IERR 1 on failure.
void LSNTVI(std::int32_t CODE, std::int32_t NODE, std::int32_t NFLUID, std::int32_t NTHERMAL, std::string_view CALLER,
            std::int32_t& VALUE, std::int32_t& IERR);
// The same for character user entities (301..399), VALUE blank on failure.
void LSNTVC(std::int32_t CODE, std::int32_t NODE, std::int32_t NFLUID, std::int32_t NTHERMAL, std::string_view CALLER,
            TextRef VALUE, std::int32_t& IERR);

}  // namespace tna
