// The ACD solution manager's file and model groups. The ACD file is required:
// a file that does not open ends the run. Every model group's analysis-case
// type is read at the open; groups of type 0 carry no heat loads or
// conductors, so the static load and the dynamic update have nothing to do.
// Heat loads and conductors of types 1 to 4 are not applied yet: a file that
// holds them is refused rather than run without them.
#include "boundary/acd_solution.h"

#include <hdf5.h>
#include <hdf5_hl.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "run/startup.h"
#include "store/messages.h"

namespace tna {
namespace {

hid_t mfileid = -1;
std::string mfilename;

// Reads the analysis-case type of the model group at `group` and, in name
// order, of every group below its `Submodels` group.
void check_model_group(hid_t group, std::string_view group_name) {
  std::int32_t type = -1;
  if (H5Lexists(group, "Mission", H5P_DEFAULT) <= 0 ||
      H5Aexists_by_name(group, "Mission", "analysisCaseType", H5P_DEFAULT) <= 0 ||
      H5LTget_attribute_int(group, "Mission", "analysisCaseType", &type) < 0) {
    SETERX("Cannot read ACD analysis case type@Initialising ACD Solution Manager@ACD file name: " + mfilename +
               "@Model group: " + std::string(trim_right(group_name)),
           4, 3, "(acds)SetMissionData");
  }
  if (type < 0 || type > 4) consistency_stop("(acds)SetMissionData");
  if (type != 0) {
    SETERX("ACD analysis case type " + std::to_string(type) +
               " is not supported@Initialising ACD Solution Manager@ACD file name: " + mfilename +
               "@Model group: " + std::string(trim_right(group_name)),
           4, 4, "(acds)SetMissionData");
  }
  if (H5Lexists(group, "Submodels", H5P_DEFAULT) <= 0) return;
  const hid_t submodels = H5Gopen2(group, "Submodels", H5P_DEFAULT);
  if (submodels < 0) return;
  H5G_info_t info{};
  H5Gget_info(submodels, &info);
  LoopGuard guard("(acds)SetupModelTree");
  for (hsize_t i = 0; i < info.nlinks; ++i) {
    guard.tick();
    char name[25] = {};
    H5Lget_name_by_idx(submodels, ".", H5_INDEX_NAME, H5_ITER_INC, i, name, sizeof name, H5P_DEFAULT);
    const hid_t child = H5Gopen2(submodels, name, H5P_DEFAULT);
    if (child < 0) continue;
    check_model_group(child, name);
    H5Gclose(child);
  }
  H5Gclose(submodels);
}

}  // namespace

void acds_open(std::string_view model_name) {
  mfilename = std::string(trim_right(model_name)) + ".acd";
  if (mfilename.size() > 500) mfilename.resize(500);
  mfileid = H5Fopen(mfilename.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  if (mfileid < 0) {
    mfileid = -1;
    SETERX("Cannot open ACD file@Initialising ACD Solution Manager@ACD file name: " + mfilename + "@", 4, 2,
           "(acds)OpenFile");
    return;
  }
  check_model_group(mfileid, model_name);
}

void acds_staticload() {}

void acds_close() {
  if (mfileid >= 0) H5Fclose(mfileid);
  mfileid = -1;
}

void ACDDYU() {}

void HEATER_UPDATE() {}

}  // namespace tna
