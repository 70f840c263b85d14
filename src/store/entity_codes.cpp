// The entity code services over the fixed mnemonic table and the
// user-defined entity names of SPRNOD and SPRSIZ.
#include "store/entity_codes.h"

#include "store/model_sizes.h"

namespace tna {

Text<3> ENTNAM(std::int32_t code) {
  if (code < 1 || code > kNumEntityCodes) return Text<3>();
  return Text<3>(kEntityMnemonics[static_cast<std::size_t>(code - 1)]);
}

std::int32_t ENTRIC(std::int32_t code) {
  if (code == 1 || code == 24 || code == 29 || code == 36 || code > 300) return kEntityCharacter;
  if (code >= 201 && code <= 299) return kEntityInteger;
  return kEntityReal;
}

std::int32_t ENTYP(std::int32_t code) {
  if (code >= 3 && code <= 14 && code != 9) return 1;
  if (code >= 15 && code <= 100 && (code < 25 || code > 27)) return -1;
  return 0;
}

void SPRNAM(std::int32_t code, std::int32_t& kind, std::int32_t& index, TextRef name) {
  // In 64 bits: codes near the ends of the 32-bit range must not overflow.
  const std::int64_t k = (static_cast<std::int64_t>(code) - 100) / 100 + 1;
  const std::int64_t i = code - 100 * k;
  const std::int64_t entry = (k - 1) * SPRSIZ.MaxUserEntities + i;
  kind = 0;
  index = 0;
  name.blank();
  if (k < 1 || k > SPRSIZ.NumUserEntityKinds || i < 1 || i > SPRSIZ.MaxUserEntities) return;
  if (entry > SPRNOD.size() || SPRNOD(entry).blank()) return;
  kind = static_cast<std::int32_t>(k);
  index = static_cast<std::int32_t>(i);
  name.assign(SPRNOD(entry).view());
}

}  // namespace tna
