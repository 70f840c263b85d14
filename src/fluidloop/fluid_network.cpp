// Views of the global model arrays that make up the fluid loop and its wall.
#include "fluidloop/fluid_network.h"

#include "store/model_sizes.h"

namespace tna {

// Gathers the node, link, connection and wall arrays of the model into one struct, so that the
// fluid equations need not reach for the globals themselves. The slices are views, so writing
// through them changes the model itself.
FluidNetwork fluid_network() {
  FluidNetwork n;
  // The counts are copied as they stand at the call; a later change in FLAGS does not reach a
  // struct already built.
  n.NF = FLAGS.NumFluidNodes;
  n.NT = FLAGS.NumThermalNodes;
  n.NM = FLAGS.NumMassFlowLinks;
  n.FE = gar_fluidnodespecenthalpies.all();
  n.P = gar_fluidnodepressures.all();
  n.T = gar_fluidnodetemps.all();
  n.VQ = gar_fluidnodevapourqualities.all();
  n.VOL = gar_fluidnodevolumes.all();
  n.FLA = gar_fluidnodeflowareas.all();
  n.FL = gar_fluidnodelengths.all();
  n.FD = gar_fluidnodehydraulicdiameters.all();
  n.FF = gar_fluidnodewallroughnesses.all();
  n.FZ = gar_fluidnodecoordsz.all();
  n.Q = gar_fluidnodeheatsources.all();
  n.FM = gar_fluidnodemassflowsources.all();
  n.FH = gar_fluidnodemasssourcespecenthalpies.all();
  n.CMP = gar_fluidnodecompliances.all();
  n.VDT = gar_fluidnodevolumechangerates.all();
  n.status = gar_fluidnodestatuses.all();
  n.vcflag = gar_fluidnodevolumecontrolflags.all();
  n.fluid = gar_fluidnodefluidtypes.all();
  n.M = gar_massflowlinkflowrates.all();
  n.GP = gar_massflowlinkfittinglosses.all();
  n.Ps = gar_massflowlinkpressuresources.all();
  n.dPs = gar_massflowlinkpsourcederivs.all();
  n.Qe = gar_massflowlinkevapheatfluxes.all();
  n.LINKH = gar_massflowlinkenthalpies.all();
  n.LINKX = gar_massflowlinkvapquals.all();
  // Two entries per link, read through end1 and end2: link 3 has its ends at positions 5 and 6.
  n.ends = gar_massflowlinkcondnodepairs.all();
  n.type = gar_massflowlinktypes.all();
  n.link_status = gar_massflowlinkstatuses.all();
  // These two are indexed by end and link, so the struct points at the whole arrays instead of
  // taking slices.
  n.psflag = &gar_massflowlinkphasesepflags;
  n.psqual = &gar_massflowlinkphasesepvapquals;
  // The walk over a node's links reads both of these together with thermal_status, so all three
  // must come from the same model.
  n.fpcs = gar_pcsfluid.all();
  n.fheads = gar_pcsptrsfluid.all();
  n.thermal_status = gar_thermalnodestatuses.all();
  n.Tw = gar_thermalnodetemps.all();
  n.GL = gar_linearconds.all();
  n.GR = gar_radiativeconds.all();
  n.GF = gar_fluidicconds.all();
  n.GL_act = gar_linearcondacts.all();
  n.GR_act = gar_radiativecondacts.all();
  n.GF_act = gar_fluidiccondacts.all();
  return n;
}

}  // namespace tna
