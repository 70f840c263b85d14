// The entity-string parser of DMPTMD and the parameter-case result files:
// blocks NODES, CONDUCTORS and CONSTANTS, each optionally with a bracketed
// list, separated by commas. Block names are compared on 20 characters,
// entity names on 10, both exactly as written (no case folding).
#include "output/tmd_entity_list.h"

#include <string>

#include "platform/text.h"
#include "store/entity_codes.h"
#include "store/messages.h"

namespace tna {
namespace {

constexpr std::string_view kRoutine = "ParseGffEntityList";
constexpr std::int32_t kFailure = 3;
constexpr std::int32_t kConductorCodeFirst = 42;
constexpr std::int32_t kConductorKinds = 6;

// The messages quote the whole TEXT and the caller's name. A message is
// reported as built, however long: the box wraps its parts, so no part is
// shortened.
std::int32_t faults = 0;  // the messages of the parse under way
void report(std::int32_t number, const std::string& text) {
  ++faults;
  SETERX(text, kFailure, number, kRoutine);
}

std::string quoted_caret(std::string_view TEXT, std::int64_t blanks) {
  return concat("'", TEXT, "'<NL>", std::string(static_cast<std::size_t>(blanks), ' '), "^@");
}

std::string caller_called(std::string_view CALLER) { return std::string(trim_right(CALLER)) + " called"; }

// The position of ch in TEXT at or after `from` (1-based), 0 when none.
std::int64_t find_from(std::string_view TEXT, char ch, std::int64_t from) {
  const std::size_t k = TEXT.find(ch, static_cast<std::size_t>(from - 1));
  return k == std::string_view::npos ? 0 : static_cast<std::int64_t>(k) + 1;
}

// The items of a bracketed list (a 100-character text), left-trimmed and cut
// to their first 10 characters, in order; the last item is the one that
// reaches the end of the list.
template <class Visit>
void for_each_item(std::string_view list, Visit&& visit) {
  std::string item(kEntityItemNameLength, ' ');
  std::int32_t pos = 0, len = 0;
  LoopGuard guard(kRoutine);
  do {
    guard.tick();
    std::string whole(list.size(), ' ');
    GetToken(list, ",", pos, TextRef(whole), len);
    TextRef(item).assign(LTrim(whole));
    visit(std::string_view(item));
  } while (pos <= static_cast<std::int32_t>(list.size()));
}

}  // namespace

void GffParseEntityList(std::string_view TEXT, std::string_view CALLER, TextSlice NAMES, std::int32_t D1,
                        std::int32_t D2, std::int32_t NCHAR, std::int32_t NINT, std::int32_t NREAL,
                        std::int32_t& WANTNODES, std::int32_t& WANTCONDUCTORS, std::int32_t& WANTCONSTANTS,
                        Slice1<std::int32_t> NODEFLAGS, Slice1<std::int32_t> CONDFLAGS, std::int32_t* FAULTS) {
  faults = 0;
  struct Count {
    std::int32_t* out;
    ~Count() {
      if (out != nullptr) *out = faults;
    }
  } count{FAULTS};
  WANTNODES = 0;
  WANTCONDUCTORS = 0;
  WANTCONSTANTS = 0;
  const std::int64_t nodeflags = entity_node_flag_count(NCHAR, NINT, NREAL);
  const auto set_all = [](Slice1<std::int32_t> flags, std::int64_t n, std::int32_t value) {
    for (std::int64_t i = 1; i <= n; ++i) flags(i) = value;
  };
  if (trim_right(TEXT).empty()) {
    WANTNODES = WANTCONDUCTORS = WANTCONSTANTS = 1;
    set_all(NODEFLAGS, nodeflags, 1);
    set_all(CONDFLAGS, kConductorKinds, 1);
    return;
  }

  // User entity i of kind k (1 real, 2 integer, 3 character), when the name
  // table holds it.
  const auto user_name = [&](std::int32_t i, std::int32_t k) -> std::string_view {
    const std::int64_t element = static_cast<std::int64_t>(k - 1) * D1 + i;
    if (i > D1 || k > D2 || element > NAMES.size()) return {};
    return NAMES(element).view();
  };
  const std::int32_t user_count[3] = {NREAL, NINT, NCHAR};

  const auto select_node = [&](std::string_view name) {
    for (std::int32_t code = 1; code <= 41; ++code) {
      if (text_equal(name, kEntityMnemonics[static_cast<std::size_t>(code - 1)])) {
        NODEFLAGS(code) = 1;
        return;
      }
    }
    bool found = false;
    std::int64_t before = 41;
    for (std::int32_t k = 1; k <= 3; ++k) {
      for (std::int32_t i = 1; i <= user_count[k - 1]; ++i) {
        const std::string_view user = user_name(i, k);
        if (!trim_right(user).empty() && text_equal(name, user)) {
          NODEFLAGS(before + i) = 1;
          found = true;
          break;
        }
      }
      before += user_count[k - 1];
    }
    if (!found) {
      report(3, "Entity name invalid@Parsing GFF entity string@'" + std::string(trim_right(name)) + "' found in<NL>'" +
                    std::string(TEXT) + "'@" + caller_called(CALLER));
    }
  };
  const auto select_conductor = [&](std::string_view name) {
    for (std::int32_t k = 1; k <= kConductorKinds; ++k) {
      if (text_equal(name, kEntityMnemonics[static_cast<std::size_t>(kConductorCodeFirst + k - 2)])) {
        CONDFLAGS(k) = 1;
        return;
      }
    }
    report(4, "Invalid conductor type@Parsing GFF entity string@'" + std::string(trim_right(name)) + "' found in<NL>'" +
                  std::string(TEXT) + "'@" + caller_called(CALLER));
  };

  const auto L = static_cast<std::int64_t>(TEXT.size());
  std::int64_t start = 1;
  LoopGuard guard(kRoutine);
  while (start <= L) {
    guard.tick();
    // The block name: up to the next "," or "(".
    std::int32_t pos = static_cast<std::int32_t>(start - 1), len = 0;
    std::string token(TEXT.size(), ' ');
    GetToken(TEXT, ",(", pos, TextRef(token), len);
    const std::string block = LTrim(token, kEntityBlockNameLength);

    bool has_list = false, last_block = false;
    std::string list(kEntityListLength, ' ');
    if (pos <= L && TEXT[static_cast<std::size_t>(pos - 1)] == '(') {
      has_list = true;
      const std::int64_t open = pos;
      const std::int64_t close = find_from(TEXT, ')', open + 1);
      if (close == 0) {
        report(2,
               "Close-bracket missing@Parsing GFF entity string@" + quoted_caret(TEXT, open) + caller_called(CALLER));
        TextRef(list).assign(TEXT.substr(static_cast<std::size_t>(open)));
        last_block = true;
        pos = static_cast<std::int32_t>(L + 1);
      } else {
        TextRef(list).assign(TEXT.substr(static_cast<std::size_t>(open), static_cast<std::size_t>(close - open - 1)));
        pos = static_cast<std::int32_t>(close);
        std::string after(TEXT.size(), ' ');
        GetToken(TEXT, ",", pos, TextRef(after), len);
        if (!trim_right(after).empty()) {
          report(1, "Comma missing after close-bracket@Parsing GFF entity string@" + quoted_caret(TEXT, close + 1) +
                        caller_called(CALLER));
        }
      }
    }
    start = static_cast<std::int64_t>(pos) + 1;

    if (text_equal(block, "NODES")) {
      WANTNODES = 1;
      set_all(NODEFLAGS, nodeflags, has_list ? 0 : 1);
      if (has_list) for_each_item(list, select_node);
    } else if (text_equal(block, "CONDUCTORS")) {
      WANTCONDUCTORS = 1;
      set_all(CONDFLAGS, kConductorKinds, has_list ? 0 : 1);
      if (has_list) for_each_item(list, select_conductor);
    } else if (text_equal(block, "CONSTANTS")) {
      WANTCONSTANTS = 1;  // a list is read for its syntax only
    } else {
      report(5, "Invalid block name@Parsing GFF entity string@Found \"" + std::string(trim_right(block)) + "\"@" +
                    caller_called(CALLER));
    }
    if (last_block) break;
  }
}

}  // namespace tna
