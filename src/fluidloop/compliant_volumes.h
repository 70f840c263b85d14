// Compliant volumes and phase update of fluid nodes: the volume change of a
// step from the imposed rates, the change from compliance after a pressure
// update (each carried into the node's geometry by its control flag), and the
// quality, regime, temperature and density of the new enthalpies.
#pragma once

#include <cstdint>

#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

// Applies the rates VDT over the step DT to the NF nodes; the effective rate
// VDTE becomes VDT. NFD is the extent of the arrays.
void CVOLST(std::int32_t NFD, std::int32_t NF, double DT, Slice1<double> VDT, Slice1<Text<1>> VCFLAG,
            Slice1<double> FD, Slice1<double> FL, Slice1<double> FLA, Slice1<double> VOL, Slice1<double> VDTE);

// Applies the compliance CMP for the pressure change POLD -> PNEW; with
// ADDRATE nonzero the change per unit time is added to VDTE.
void CVOLSP(Slice1<double> CMP, std::int32_t NF, Slice1<double> PNEW, Slice1<double> POLD, std::int32_t ADDRATE,
            double DT, Slice1<Text<1>> VCFLAG, Slice1<double> VDTE, Slice1<double> FD, Slice1<double> FL,
            Slice1<double> FLA, Slice1<double> VOL);

// The compliant volume of a pass within a step: VOL becomes
// VBASE (1 + CMP (PNEW - PBASE)), VBASE and PBASE the volume (after the
// imposed change) and pressure of the start of the step, so that the volume
// follows the pressure the step reached and not the sum of the passes'
// swings; the geometry follows and the change per unit time is added to VDTE.
void compliant_volumes_of_step(Slice1<double> CMP, std::int32_t NF, Slice1<double> PNEW, Slice1<double> PBASE,
                               Slice1<double> VBASE, double DT, Slice1<Text<1>> VCFLAG, Slice1<double> VDTE,
                               Slice1<double> FD, Slice1<double> FL, Slice1<double> FLA, Slice1<double> VOL);

// Quality, regime, temperature, density and its derivatives at the new
// enthalpies HNEW and pressures PNEW; FRLXCC and NFRLXC the largest
// relaxed temperature change and its node; CONV 1 when both it and RELXMC
// are below their criteria. FE and P are left to the caller.
void FGUPDT(double DAMPM, Slice1<double> FE, Slice1<double> HNEW, Slice1<double> PNEW, double FRLXCA,
            Slice1<Text<24>> FT, std::int32_t NF, std::int32_t NT, double PABS, double RELXMA, double RELXMC,
            double TABS, std::int32_t& CONV, Slice1<double> DRDH, Slice1<double> DRDP, Slice1<Text<4>> FRG,
            double& FRLXCC, std::int32_t& NFRLXC, Slice1<double> VQ, Slice1<double> RHO, Slice1<double> T,
            Slice1<double> HFLOOR = {});

}  // namespace tna
