// The state snapshot. Not written yet: both report success.
#include "run/state_snapshot.h"

namespace tna {

void DMPCOM(std::int32_t /*unit*/, std::int32_t& status) { status = 0; }
void RSTCOM(std::int32_t /*unit*/, std::int32_t& status) { status = 0; }

}  // namespace tna
