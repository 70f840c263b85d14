// The radiation constants a radiating model needs before a solution starts.
#include "store/radiation_constants.h"

#include <algorithm>
#include <string>

#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/messages.h"
#include "store/real_tests.h"

namespace tna {

bool has_active_radiative_conductor() {
  // The smaller of the model's count and the array's size bounds the scan, so neither can lead
  // past the array.
  const std::int64_t count = std::min<std::int64_t>(FLAGS.NumRadiativeConds, gar_radiativecondacts.size());
  for (std::int64_t c = 1; c <= count; ++c) {
    // Only the first character of an entry decides, and the first active conductor ends the scan.
    if (gar_radiativecondacts(c)[0] == 'A') return true;
  }
  return false;
}

void require_radiation_constants(std::string_view solution) {
  const bool stefan = !SDUNDF(GLOR.STEFAN);
  const bool tabs = !SDUNDF(GLOR.TABS);
  // The constants are tested first, so the conductors are scanned only when one is undefined.
  if ((stefan && tabs) || !has_active_radiative_conductor()) return;
  const std::string name(solution);
  // If both are undefined only STEFAN is named; TABS is reported once STEFAN is defined.
  const std::string constant = stefan ? "TABS" : "STEFAN";
  SETERX(name + ": Control constant " + constant + " not specified@Required by the active radiative conductors. " +
             "See User Manual description of " + name + " for a list of control constants",
         4, stefan ? kTabsNotSpecified : kStefanNotSpecified, name);
}

}  // namespace tna
