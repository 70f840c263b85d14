// The routines every model program provides: the operation blocks that the
// run-time calls by fixed names, and the hook GM0001.
#pragma once

namespace tna {

void EXECTN();  // EXECUTION
void IN0001();  // INITIAL
void V10001();  // VARIABLES1
void V20001();  // VARIABLES2
void OUTPUT();  // OUTPUTS
void GM0001(bool thermal_or_humid);

}  // namespace tna
