// The one header a model program includes: the model sizes, the control
// constants, the global model arrays and the routines the operation blocks
// call.
#pragma once

#include "boundary/acd_solution.h"
#include "output/node_table.h"
#include "params/param_driver.h"
#include "platform/array1.h"
#include "platform/text.h"
#include "run/model_program.h"
#include "run/progress_monitor.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/node_references.h"
#include "store/real_tests.h"
#include "store/submodel_paths.h"
#include "thermal/crank_nicolson.h"
#include "thermal/cyclic.h"
#include "thermal/forward_backward.h"
#include "thermal/forward_difference.h"
#include "thermal/modal.h"
#include "thermal/steady_state.h"
#include "thermal/tied_nodes.h"
