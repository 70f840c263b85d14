// The dynamic-core borrowing rule and its shortage message.
#include "store/dynamic_core.h"

#include "platform/edit.h"
#include "store/messages.h"

namespace tna {

// Negative requests count as 0 and leave the mark alone. With the mark at 101, a request for 20
// words returns 101 and moves the mark to 121. Nothing is compared with the length of the core
// here.
std::int64_t CoreLoan::take_real(std::int64_t words) {
  const std::int64_t first = FLAGS.NextFreeRealCore;
  FLAGS.NextFreeRealCore = static_cast<std::int32_t>(first + (words > 0 ? words : 0));
  return first;
}

std::int64_t CoreLoan::take_int(std::int64_t words) {
  const std::int64_t first = FLAGS.NextFreeIntegerCore;
  FLAGS.NextFreeIntegerCore = static_cast<std::int32_t>(first + (words > 0 ? words : 0));
  return first;
}

std::string with_shortage(std::string text, std::int64_t shortage) {
  if (text.size() < 50) text.resize(50, ' ');
  // Offset 41 counted from 0 is character 42. The padding above guarantees that the nine replaced
  // characters exist, as replace throws when its start lies past the end.
  text.replace(41, 9, edit_I(shortage, 9));
  return text;
}

std::string insufficient_work_space_text(std::string_view routine, std::int64_t shortage) {
  // The gap in the text meets characters 42 to 50 when the routine name has six characters.
  std::string t(routine);
  t += ": Insufficient work space@An extra           words needed, increase DYSTOR on $EXECUTION record, "
       "see User Manual description of $EXECUTION block";
  return with_shortage(t, shortage);
}

std::string slcrnc_insufficient_work_space_text(std::int64_t shortage) {
  return with_shortage(
      "SLCRNC: Insufficient work space@An extra           words needed; increase DYSTOR on $EXECUTION line. "
      "See User Manual description of $EXECUTION block",
      shortage);
}

void core_shortage_stops(std::int64_t shortage, std::string_view text, std::int32_t number, std::string_view routine) {
  if (shortage >= 1) SETERX(text, 4, number, routine);
}

}  // namespace tna
