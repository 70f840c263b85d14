// Conductor statements of parameter cases: the status letters written by ON
// and OFF, and the values set by CHANGE or multiplied by SCALE, with the
// undefined values reported.
#include "params/conductor_statements.h"

#include "store/messages.h"
#include "store/real_tests.h"

namespace tna {

void PARSTZ(Slice1<std::int32_t> list, std::int32_t count, std::string_view letter, Slice1<Text<1>> letters,
            std::int32_t& status) {
  status = 0;
  const char c = letter.empty() ? ' ' : letter.front();
  for (std::int32_t i = 1; i <= count; ++i) letters(list(i)) = std::string_view(&c, 1);
}

void PARSTR(Slice1<std::int32_t> list, std::int32_t count, std::string_view command, double value,
            Slice1<double> values, std::int32_t& status) {
  status = 0;
  const bool change = trim_right(command) == "CHANGE";
  for (std::int32_t i = 1; i <= count; ++i) {
    double& v = values(list(i));
    if (SLUNDF(v)) {
      SETERX("Entity undefined - possibly defined with model code@Value may be overwritten by model code "
             "expression during solution.",
             3, change ? 1 : 2, "PARSTR");
      if (!change) {
        status = 2;
        continue;
      }
    }
    v = change ? value : v * value;
  }
}

}  // namespace tna
