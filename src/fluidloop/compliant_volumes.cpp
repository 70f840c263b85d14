// Compliant volumes, geometry update and phase update of fluid nodes.
#include "fluidloop/compliant_volumes.h"

#include <cmath>

#include "fluidprops/density_derivatives.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "store/real_tests.h"

namespace tna {
namespace {

// Carries a volume change dV (VOL already the new volume) into the geometry.
// A zero old volume under 'A' or a zero flow area under 'L' keeps the
// geometry: there is no ratio to scale by.
void update_geometry(const Text<1>& flag, double dV, double VOL, double& FD, double& FL, double& FLA) {
  if (flag == "A" && !SMINDL(FL)) {
    const double old = VOL - dV;
    if (SMINDL(old)) return;
    FLA = VOL / FL;
    FD = FD * std::sqrt(VOL / old);
  } else if (flag == "L") {
    if (SMINDL(FLA)) return;
    FL = VOL / FLA;
  }
}

}  // namespace

void CVOLST(std::int32_t /*NFD*/, std::int32_t NF, double DT, Slice1<double> VDT, Slice1<Text<1>> VCFLAG,
            Slice1<double> FD, Slice1<double> FL, Slice1<double> FLA, Slice1<double> VOL, Slice1<double> VDTE) {
  for (std::int32_t k = 1; k <= NF; ++k) {
    const double dV = VDT(k) * DT;
    VOL(k) = VOL(k) + dV;
    update_geometry(VCFLAG(k), dV, VOL(k), FD(k), FL(k), FLA(k));
    VDTE(k) = VDT(k);
  }
}

void CVOLSP(Slice1<double> CMP, std::int32_t NF, Slice1<double> PNEW, Slice1<double> POLD, std::int32_t ADDRATE,
            double DT, Slice1<Text<1>> VCFLAG, Slice1<double> VDTE, Slice1<double> FD, Slice1<double> FL,
            Slice1<double> FLA, Slice1<double> VOL) {
  for (std::int32_t k = 1; k <= NF; ++k) {
    const double dV = (PNEW(k) - POLD(k)) * (VOL(k) * CMP(k));
    VOL(k) = VOL(k) + dV;
    update_geometry(VCFLAG(k), dV, VOL(k), FD(k), FL(k), FLA(k));
    if (ADDRATE != 0) VDTE(k) = VDTE(k) + dV / DT;
  }
}

void compliant_volumes_of_step(Slice1<double> CMP, std::int32_t NF, Slice1<double> PNEW, Slice1<double> PBASE,
                               Slice1<double> VBASE, double DT, Slice1<Text<1>> VCFLAG, Slice1<double> VDTE,
                               Slice1<double> FD, Slice1<double> FL, Slice1<double> FLA, Slice1<double> VOL) {
  for (std::int32_t k = 1; k <= NF; ++k) {
    const double target = VBASE(k) * (1.0 + CMP(k) * (PNEW(k) - PBASE(k)));
    const double dV = target - VOL(k);
    VOL(k) = target;
    update_geometry(VCFLAG(k), dV, VOL(k), FD(k), FL(k), FLA(k));
    VDTE(k) = VDTE(k) + dV / DT;
  }
}

void FGUPDT(double DAMPM, Slice1<double> FE, Slice1<double> HNEW, Slice1<double> PNEW, double FRLXCA,
            Slice1<Text<24>> FT, std::int32_t NF, std::int32_t NT, double PABS, double RELXMA, double RELXMC,
            double TABS, std::int32_t& CONV, Slice1<double> DRDH, Slice1<double> DRDP, Slice1<Text<4>> FRG,
            double& FRLXCC, std::int32_t& NFRLXC, Slice1<double> VQ, Slice1<double> RHO, Slice1<double> T,
            Slice1<double> HFLOOR) {
  CONV = 1;
  FRLXCC = 0.0;
  NFRLXC = 0;
  for (std::int32_t k = 1; k <= NF; ++k) {
    const std::int32_t node = NT + k;
    const std::int32_t ft = FTYPEI(FT(k).view());
    const double x = XGXPH(PNEW(k), HNEW(k), ft, node);
    VQ(k) = x;
    double Tn = 0.0;
    if (SMINRL(x) || SMINRL(1.0 - x)) {
      Tn = XTEMP(PNEW(k), HNEW(k), x, ft, node);
      FRG(k) = SMINRL(x) ? "LIQ" : "VAP";
    } else {
      Tn = XTEMPS(PNEW(k), ft, node);
      FRG(k) = "HEM";
    }
    T(k) = Tn;
    XDRHO(HNEW(k), ft, node, PABS, PNEW(k), x, TABS, Tn, DRDH(k), DRDP(k), RHO(k));
    // A change within what rounding leaves of the node's enthalpy (HFLOOR,
    // when given) is none the passes can remove.
    const double change = std::fabs(HNEW(k) - FE(k));
    const double d =
        HFLOOR.size() >= NF && change <= DAMPM * HFLOOR(k) ? 0.0 : change / (DAMPM * XCP(PNEW(k), Tn, x, ft, node));
    if (d > FRLXCC) {
      FRLXCC = d;
      NFRLXC = k;
    }
  }
  CONV = (FRLXCC < FRLXCA && RELXMC < RELXMA) ? 1 : 0;
}

}  // namespace tna
