// FLTMTS, FLTNTF and FLTNTS: the fluid-loop transient solutions, called
// without arguments by EXECUTION or cycled by SOLCYC. One frame serves all
// three: it checks and defaults their control constants, borrows their work
// space, orders the fluid nodes, plans the first step, runs the step-start
// limits and hands over to the solution's time loop; on return TIMEM, TIMEN
// and TIMEO are TIMEND and the dynamic core is as it was.
#pragma once

namespace tna {

void FLTMTS();  // thermal steps split into fluid sub-steps
void FLTNTF();  // explicit, step from the stability and Courant limits
void FLTNTS();  // implicit, step reduced on DTPMAX

// Offers the three solutions to SOLCYC.
void install_fluid_transient_solutions();

// Including this header installs them before the run starts.
inline const bool fluid_transient_solutions_installed = (install_fluid_transient_solutions(), true);

}  // namespace tna
