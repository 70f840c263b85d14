// The ACD solution manager's state: the open ACD file and the ACD model tree,
// one node per model group of the file bound to a model of the directory.
// Built by acds_open, read by the static load, the dynamic update and the
// waveband recombination, freed by acds_close. Internal to boundary/.
#pragma once

#include <hdf5.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

struct AcdModelNode {
  Text<24> name;
  std::int32_t numberOfStaticNodes = 0;
  std::int32_t numberOfAlbedoNodes = 0;
  std::int32_t numberOfPlanetNodes = 0;
  std::int32_t numberOfRemainderNodes = 0;
  std::int32_t numberOfSolarNodes = 0;
  std::int32_t numberOfRadiativeConductors = 0;
  std::int32_t analysisCaseType = -1;
  std::int32_t numberOfTimes = 0;
  std::int32_t numberOfArcs = 0;
  std::int32_t numberOfWavebands = 0;
  Array1<double> times;
  Array2<double> orbitalArcTimes;  // (4, numberOfArcs): start, startFirst, endFirst, endAll
  Array1<double> wavebands;        // numberOfWavebands + 1 band edges, metres
  double period = 0.0;
  std::int32_t currentTimeIndex = -1;

  hid_t staticAlbedoId = -1, staticPlanetId = -1, staticRemainderId = -1, staticSolarId = -1;
  hid_t albedoValuesId = -1, planetValuesId = -1, remainderValuesId = -1, solarValuesId = -1;
  hid_t radCondValuesId = -1;

  Array1<std::int32_t> staticNodeMap;
  Array1<std::int32_t> albedoNodeMap, planetNodeMap, remainderNodeMap, solarNodeMap;
  Array1<std::int32_t> radCondMap, radCondNodeIMap, radCondNodeJMap;

  Array1<double> albedoLower, albedoUpper, planetLower, planetUpper;
  Array1<double> remainderLower, remainderUpper, solarLower, solarUpper;
  Array1<double> radCondLower, radCondUpper;
  Array2<double> radCondBandLower, radCondBandUpper;  // (numberOfWavebands, numberOfRadiativeConductors)

  std::unique_ptr<AcdModelNode> firstChild;
  std::unique_ptr<AcdModelNode> nextSibling;
};

namespace acds {
inline hid_t mfileid = -1;
inline std::string mfilename;  // without trailing blanks
inline std::unique_ptr<AcdModelNode> mmainmodel;
}  // namespace acds

// A FATAL ERROR naming the ACD item that could not be read or opened, the
// ACD file and the routine: "Cannot read ACD <kind>@@<Kind>: <path><NL>ACD
// file: <file>@". Ends the run.
[[noreturn]] void acd_read_failure(std::string_view routine, std::string_view kind, std::string_view path);
// The HDF5 path of an open object (the file's root is "/").
std::string acd_object_path(hid_t object);
// path/item, without a doubled "/".
std::string acd_item_path(hid_t location, std::string_view item);

}  // namespace tna
