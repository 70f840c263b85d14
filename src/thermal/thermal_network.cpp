// Views of the global model arrays for the thermal kernels.
#include "thermal/thermal_network.h"

#include "store/global_arrays.h"
#include "store/model_sizes.h"

namespace tna {

// Binds the model's node, conductor and connection arrays to one struct, built afresh on each call
// from the current sizes.
ThermalNetwork thermal_network() {
  ThermalNetwork n;
  // Partner indices above N are fluid nodes to the callers, so this count also bounds the thermal
  // partners.
  n.N = FLAGS.NumThermalNodes;
  n.node_numbers = gar_thermalnodenums.all();
  n.status = gar_thermalnodestatuses.all();
  n.C = gar_thermalnodecapacitances.all();
  n.QA = gar_thermalnodeheatsourcesalbedo.all();
  n.QE = gar_thermalnodeheatsourcesplanet.all();
  n.QI = gar_thermalnodeheatsourcesinternal.all();
  n.QR = gar_thermalnodeheatsourcesother.all();
  n.QS = gar_thermalnodeheatsourcessolar.all();
  n.GL = gar_linearconds.all();
  n.GR = gar_radiativeconds.all();
  n.GF = gar_fluidicconds.all();
  n.GL_act = gar_linearcondacts.all();
  n.GR_act = gar_radiativecondacts.all();
  n.GF_act = gar_fluidiccondacts.all();
  n.pcs_old = gar_pcsthermalold.all();
  n.heads_old = gar_pcsptrsthermalold.all();
  n.pcs = gar_pcsthermal.all();
  // For node 2 and kGR, section_start reads word 6 * 1 + 2 * 2 - 1 = 9 here and section_count word
  // 10.
  n.head_table = gar_pcsptrsthermal.all();
  return n;
}

}  // namespace tna
