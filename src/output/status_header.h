// The solution status block of the printed output (PRHEAD): the new time
// TIMEN and, while a solution runs, its name and the values that matter for
// its solver class, with the CSGMIN (and FCSGMN) node and its submodel path.
// Reads the control constants and PRTINF; adds its lines to LineCount.
#pragma once

namespace tna {

// Writes the status block to the print unit, after a new page when 9 lines
// or fewer are left on the page.
void PRHEAD();

}  // namespace tna
