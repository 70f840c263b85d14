// Saturation pressure of the condensable fluids, one closed-form equation per
// fluid: the reduced-temperature forms of ammonia and water and the common
// base-10 logarithmic form of the refrigerants. A temperature outside an
// equation's range gives a fixed value after a DIAGNOSTIC; nothing is kept.
#pragma once

namespace tna {

// The saturation pressure in model units (absolute Pa minus PABS) at the
// temperature T (model units; T + TABS in K).
double PSAT02(double PABS, double TABS, double T);  // water
double PSAT04(double PABS, double TABS, double T);  // R11
double PSAT06(double PABS, double TABS, double T);  // R12
double PSAT08(double PABS, double TABS, double T);  // R21
double PSAT10(double PABS, double TABS, double T);  // R22
double PSAT12(double PABS, double TABS, double T);  // R114
double PSAT14(double PABS, double TABS, double T);  // R502
double PSAT16(double PABS, double TABS, double T);  // ammonia

}  // namespace tna
