// LOADT, the user routine that starts an analysis from the temperatures of
// an earlier run: it reads a TMD file, picks the two stored times around a
// requested time and sets, interpolating linearly, the temperature of every
// thermal and fluid node of a submodel range that the file holds. Changes
// only node temperatures; every failure but a time that is not a number is a
// FATAL ERROR.
#pragma once

#include <hdf5.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

// PATH: the TMD file (at most 500 characters without trailing blanks); TIME:
// in the unit of the file's times; NSMD > 0 submodel NSMD and its subtree,
// NSMD < 0 submodel -NSMD alone. A TIME that is not a number (undefined,
// NaN, an infinity) is a FAILURE ("LOADT", 1) that loads nothing.
void LOADT(std::string_view PATH, double TIME, std::int32_t NSMD);

// One row of the file's model table and the model submodel it stands for
// (-1 for none).
struct TmdSubmodelInfo {
  Text<24> modelName;
  std::int32_t parentId = 0;
  std::int32_t modelNumber = -1;
};

// The reader's state between its steps.
struct TmdlState {
  hid_t mfileid = -1;
  Text<500> mtmdfilepath;
  std::vector<TmdSubmodelInfo> mtmdsubmodelinfo;  // row r at r - 1
  std::int32_t mtimestepstartindex = 1;
  double mtimestepproportion = 0.0;
};
inline TmdlState tmdl;

void tmdl_open(std::string_view PATH, std::int32_t NSMD);
void tmdl_findtimeinterval(double TIME);
void tmdl_loadtemperatures();
void tmdl_close();

// The path below the root of file row r equals that of model submodel s.
bool checksubmodelmatch(std::int32_t r, std::int32_t s);

}  // namespace tna
