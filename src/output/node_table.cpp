// The node-table request: checks the request, parses its entity list, starts
// the printout and prints the table of every submodel of the range.
#include "output/node_table.h"

#include <string>

#include "output/node_table_entities.h"
#include "output/node_table_layout.h"
#include "output/node_table_rows.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/submodel_paths.h"
#include "store/text_services.h"

namespace tna {

void PRNDTB(std::string_view ZLABEL, std::string_view ZENTS, std::int32_t NSMD) {
  // The range: its first submodel and how many follow in depth-first order.
  const std::int32_t first = NSMD < 0 ? -NSMD : NSMD;
  if (first < 1 || first > FLAGS.NumSubmodels) {
    SETERX("Invalid submodel reference@Getting node list@@PRNDTB called", 3, 4, "PRNDTB");
    return;
  }
  const std::int32_t count = NSMD < 0 ? 1 : gar_modeldirectory(kDirSubtree, first);

  // The entity list without its blanks; a longer one than the work text
  // would lose its end and is refused whole.
  std::string full(ZENTS.size(), ' ');
  std::int32_t inquote = 0, length = 0;
  SDBLKX(ZENTS, inquote, full, length);
  SLNLEN(full, length);
  if (length > kZentsLength) {
    SETERX("PRNDTB: Mistake in ZENTS, entity list too long@At most 132 characters without blanks", 3, 3, "PRNDTB");
    return;
  }
  const std::string zents = padded(full, kZentsLength);

  Array1<std::int32_t> codes(kTableMaxCodes), seen(kTableMaxSeen);
  std::int32_t condf = 0, nodef = 0, ncodes = 0, sortkey = 0, ierr = 0;
  LSDNTT(kTableMaxCodes, kTableMaxSeen, kConductorsCode, "PRNDTB", zents, length, codes.all(), condf, seen.all(),
         nodef, ncodes, sortkey, ierr);
  if (ncodes <= 0) {
    SETERX("PRNDTB: Mistake in ZENTS, no entities to output", 3, 1, "PRNDTB");
    return;
  }
  if (nodef != 1) {
    SETERX("PRNDTB: Mistake in ZENTS, only node entities allowed", 3, 2, "PRNDTB");
    return;
  }

  NodeTableLayout layout;
  LSTINT(codes.all(), ncodes, zents, GLOI.WIDTH, ZLABEL, ierr, layout);
  std::int32_t stop = 0;
  LoopGuard guard("PRNDTB");
  for (std::int32_t k = 0; k < count && stop == 0; ++k) {
    guard.tick();
    LS1NTB(NSMD, first + k, sortkey, layout, codes.all(), GLOI.WIDTH, ZLABEL, stop);
  }
}

}  // namespace tna
