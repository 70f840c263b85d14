// Dispatch of parameter-case statements: the entity name at the start of a
// reference (ENTFND, ENTNTP), the CHANGE/SCALE split at the last operator,
// and the routing by the form of the left-hand side.
#include "params/case_dispatch.h"

#include <algorithm>
#include <string>

#include "params/array_statements.h"
#include "params/conductor_statements.h"
#include "params/constant_statements.h"
#include "params/node_statements.h"
#include "store/entity_codes.h"
#include "store/messages.h"
#include "store/model_sizes.h"

namespace tna {
namespace {

// Decides from the shape of a reference which kind of model data a statement addresses and hands
// it to PARNOD, PARCST, PARCND or PARARR. ENTFND supplies the entity code and the length of its
// name; where that name ends relative to ":" and "(" settles the route. Failures found here go to
// error, while status is left to the routine called, so a caller has to look at both.
constexpr std::size_t kLine = 256;

// Neither status nor an earlier error is looked at; error is set here only on failure, so the
// caller must clear it beforehand.
void own_error(std::string_view text, std::int32_t number, std::int32_t& error) {
  SETERX(padded(text, kLine), 3, number, "PARAMC");
  error = number;
}

}  // namespace

void ENTFND(std::string_view reference, TextRef name, std::int32_t& code, std::int32_t& length) {
  name.blank();
  code = 0;
  length = 0;
  const std::string_view r = trim_right(reference);
  for (std::int32_t c = 1; c <= kNumEntityCodes; ++c) {
    const std::string_view m = kEntityMnemonics[static_cast<std::size_t>(c - 1)];
    // The longest name that begins the reference wins: with names QA and QAB, "QAB12" gives QAB
    // and length 3. Because the comparison of lengths is strict, the earlier entry wins a tie, so
    // a built-in name goes before an equal user-defined one.
    if (m.size() <= r.size() && static_cast<std::int32_t>(m.size()) > length && r.substr(0, m.size()) == m) {
      code = c;
      length = static_cast<std::int32_t>(m.size());
      name.assign(m);
    }
  }
  // User-defined names: real, integer, character, each kind from its own
  // block of SPRNOD.
  const std::int64_t counts[3] = {SPRSIZ.NumUserRealEntities, SPRSIZ.NumUserIntEntities,
                                  SPRSIZ.NumUserCharEntities};
  std::int32_t position = 0;
  for (std::int64_t kind = 0; kind < 3; ++kind) {
    for (std::int64_t i = 1; i <= counts[kind]; ++i) {
      // Counted before the skips below, so blank entries keep their number. The count runs on
      // across the kinds although each block starts at a multiple of MaxUserEntities: with 3 real
      // names, the second integer name gets code -5.
      ++position;
      const std::int64_t entry = kind * SPRSIZ.MaxUserEntities + i;
      if (entry < 1 || entry > SPRNOD.size()) continue;
      const std::string_view m = trim_right(SPRNOD(entry).view());
      if (m.empty()) continue;
      if (m.size() <= r.size() && static_cast<std::int32_t>(m.size()) > length && r.substr(0, m.size()) == m) {
        code = -position;
        length = static_cast<std::int32_t>(m.size());
        name.assign(SPRNOD(entry).view());
      }
    }
  }
}

void ENTNTP(std::string_view name, std::int32_t& thermal, std::int32_t& fluid, std::int32_t& status) {
  thermal = 0;
  fluid = 0;
  status = 0;
  Text<18> found;
  std::int32_t code = 0, length = 0;
  ENTFND(name, found, code, length);
  if (code == 0) {
    status = 1;
    SETERX(padded("Unrecognised node entity@" + std::string(name), 100), 3, 1, "ENTNTP");
    return;
  }
  // A user-defined entity counts as kind 0 and so sets both flags; a positive kind sets only
  // thermal, a negative one only fluid.
  const std::int32_t kind = code < 0 ? 0 : ENTYP(code);
  if (kind >= 0) thermal = 1;
  if (kind <= 0) fluid = 1;
}

void apply_change_or_scale(std::string_view command, std::string_view text, std::int32_t current,
                           std::int32_t& status, std::int32_t& error) {
  // Searching from the end passes over a "*" used as an index: "X(*)*2" splits into "X(*)" and
  // "2".
  const std::size_t op = text.rfind(command == "CHANGE" ? '=' : '*');
  if (op == std::string_view::npos) {
    own_error("Invalid statement@" + std::string(text), 3, error);
    return;
  }
  const std::string_view lhs = text.substr(0, op);
  const std::string_view value = trim_right(text.substr(op + 1));
  std::int32_t p = 0;  // 1-based positions, 0 when absent
  SQNDEX(lhs, "(", p);
  const std::size_t colon = lhs.find(':');
  const std::int32_t k = colon == std::string_view::npos ? 0 : static_cast<std::int32_t>(colon) + 1;
  Text<18> name;
  std::int32_t code = 0, n = 0;
  if (p == 0) {
    ENTFND(lhs, name, code, n);
    // The colon must follow the name directly, as in "QA:12" with n = 2 and k = 3. Without a colon
    // k is 0 and can never equal n + 1.
    if (code != 0 && k == n + 1) {
      PARNOD(command, code, lhs.substr(static_cast<std::size_t>(k)), value, current, status);
      return;
    }
    if (code != 0) {
      const std::string_view rest = lhs.substr(static_cast<std::size_t>(n));
      std::int32_t digits = 0;
      IINTCH(rest, static_cast<std::int32_t>(rest.size()), digits);
      // "QA12" is a node reference only if what follows the name is an integer; other text falls
      // through to PARCST with the whole left-hand side.
      if (digits == 1) {
        PARNOD(command, code, rest, value, current, status);
        return;
      }
    }
    PARCST(command, lhs, value, current, status);
    return;
  }
  const std::string_view head = lhs.substr(0, std::min<std::size_t>(static_cast<std::size_t>(p - 1), 18));
  ENTFND(head, name, code, n);
  // The name has to end right at the "(" or ":", so an array called QAB is not mistaken for entity
  // QA. User-defined entities have negative codes and go on to PARARR.
  if (code >= 1 && (n + 1 == p || n + 1 == k)) {
    // "QA:SUB(3)" passes on "SUB(3)", whereas "QA(SUB:3)", its colon inside the brackets, passes
    // on "(SUB:3)".
    const std::string_view reference = k > 0 && k < p ? lhs.substr(static_cast<std::size_t>(k))
                                                       : lhs.substr(static_cast<std::size_t>(p - 1));
    PARCND(command, code, reference, value, current, status);
    return;
  }
  PARARR(command, lhs, value, current, status);
}

void apply_on_off(const Text<7>& command, std::string_view text, std::int32_t current, std::int32_t& status,
                  std::int32_t& error) {
  const std::size_t bracket = text.find('(');
  if (bracket == std::string_view::npos) {
    own_error("Invalid conductor reference@" + std::string(text), 2, error);
    return;
  }
  std::size_t p = bracket;  // 0-based start of the reference
  const std::size_t colon = text.find(':');
  // An absent colon is npos, which is greater than any bracket position, so this one test also
  // covers that case and p stays at the "(".
  if (colon < bracket) p = colon + 1;
  Text<18> name;
  std::int32_t code = 0, n = 0;
  ENTFND(text.substr(0, p), name, code, n);
  // The command word itself becomes the value of an ordinary CHANGE.
  PARCND("CHANGE", code, text.substr(p), command.view(), current, status);
}

}  // namespace tna
