// The dynamic-storage shortage text of loading.
#include "run/list_loading.h"

namespace tna {

std::string insufficient_dynamic_storage_text(std::string_view action, std::int64_t needed) {
  // Division truncates before the 1 is added, so 123456 gives 130000, and an exact 120000 also
  // moves up to 130000.
  const std::int64_t suggested = (needed / 10000 + 1) * 10000;
  std::string text = "Insufficient dynamic storage@" + std::string(action) + "@Need at least " + std::to_string(needed) +
                     " storage locations.<NL>Set DYSTOR on the $EXECUTION line of the main model:<NL>   $EXECUTION, "
                     "DYSTOR = " +
                     std::to_string(suggested) + "@Initialising model before solution";
  // The cut falls at the end, so an overlong action loses the closing phase first, then the
  // suggested setting.
  if (text.size() > 350) text.resize(350);
  return text;
}

}  // namespace tna
