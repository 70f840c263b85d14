// The ZENTS entity-list parser of the node tables and its two helpers.
#include "output/node_table_entities.h"

#include <algorithm>
#include <string>

#include "platform/text.h"
#include "store/entity_codes.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/search_sort.h"

namespace tna {
namespace {

// The most names of one kind that have codes: 100 x kind + 1 .. 100 x kind + 99.
constexpr std::int32_t kCodesPerKind = 99;

// The callers pass an assignment such as IERR = 5 as the number, so one expression both sets their
// IERR and numbers the message. The item comes last in the text, so a long one loses its own end
// at 100 characters, not the explanation.
void parser_failure(std::string_view caller, std::string_view what, std::int32_t number) {
  std::string text(caller);
  text += what;
  SETERX(padded(text, 100), 3, number, "LSDNTT");
}

// With GCODE 48 this covers 42 to 48: the six single kinds and G itself.
bool is_conductor(std::int32_t code, std::int32_t gcode) { return code >= gcode - 6 && code <= gcode; }

}  // namespace

void SPRENT(std::string_view NAME, std::int32_t& CODE) {
  CODE = 0;
  const std::int32_t counts[3] = {SPRSIZ.NumUserRealEntities, SPRSIZ.NumUserIntEntities,
                                  SPRSIZ.NumUserCharEntities};
  // The counts table has three entries, so more declared kinds must not extend the loop.
  const std::int32_t kinds = std::min(SPRSIZ.NumUserEntityKinds, 3);
  LoopGuard guard("SPRENT");
  for (std::int32_t k = 1; k <= kinds; ++k) {
    guard.tick();
    // SPRNOD holds one block of MaxUserEntities names per kind. With blocks of 50, kind 2 starts
    // at element 51, and a match on the third name there gives code 203.
    const std::int64_t first = static_cast<std::int64_t>(k - 1) * SPRSIZ.MaxUserEntities + 1;
    // Names beyond the kind's block, beyond 99 or beyond SPRNOD have no code.
    std::int64_t n = std::min({counts[k - 1], SPRSIZ.MaxUserEntities, kCodesPerKind});
    n = std::min<std::int64_t>(n, SPRNOD.size() - first + 1);
    // An empty kind, or one whose block starts past the end of SPRNOD, is skipped; later kinds are
    // still searched.
    if (n <= 0 || first < 1) continue;
    std::int32_t status = 0, found = 0, index = 0;
    SRFNDZ(TextSlice(SPRNOD.slice(first, n)), static_cast<std::int32_t>(n), NAME, status, found, index);
    if (found == 1) {
      CODE = 100 * k + index;
      return;
    }
  }
}

// CODE must be a valid index of SEEN, which LSDNTT checks first. A code that finds CODES full is
// dropped without a message, so the caller has to test for room beforehand.
void LSNTID(std::int32_t MAXCOD, std::int32_t MAXSEEN, std::int32_t GCODE, std::int32_t CODE, std::string_view CALLER,
            Slice1<std::int32_t> CODES, std::int32_t& CONDF, Slice1<std::int32_t> SEEN, std::int32_t& NODEF,
            std::int32_t& COUNT, std::int32_t& IERR) {
  (void)MAXSEEN;
  if (SEEN(CODE) != 0) {
    std::string text(CALLER);
    text += ": Mistake in ZENTS, repeated entity reference";
    SETERX(padded(text, 60), 2, 1, "LSNTID");
    IERR = 1;
  } else {
    IERR = 0;
    if (CODE == GCODE) {
      // If 42 is already listed, G appends 43 to 47 and returns IERR 3. Since the single kinds are
      // marked too, naming one after G counts as a repeat.
      for (std::int32_t i = GCODE - 6; i <= GCODE - 1; ++i) {
        if (SEEN(i) != 0) {
          IERR = 3;
        } else if (COUNT < MAXCOD) {
          CODES(++COUNT) = i;
          SEEN(i) = 1;
        }
      }
      SEEN(GCODE) = 1;
    } else if (COUNT < MAXCOD) {
      CODES(++COUNT) = CODE;
      SEEN(CODE) = 1;
    }
  }
  if (is_conductor(CODE, GCODE)) {
    CONDF = 1;
  } else {
    NODEF = 1;
  }
}

void LSDNTT(std::int32_t MAXCOD, std::int32_t MAXSEEN, std::int32_t GCODE, std::string_view CALLER,
            std::string_view TEXT, std::int32_t LEN, Slice1<std::int32_t> CODES, std::int32_t& CONDF,
            Slice1<std::int32_t> SEEN, std::int32_t& NODEF, std::int32_t& COUNT, std::int32_t& SORTKEY,
            std::int32_t& IERR) {
  const bool user = SPRSIZ.NumUserCharEntities + SPRSIZ.NumUserIntEntities + SPRSIZ.NumUserRealEntities > 0;
  for (std::int32_t i = 1; i <= MAXSEEN; ++i) SEEN(i) = 0;
  for (std::int32_t i = 1; i <= MAXCOD; ++i) CODES(i) = 0;
  IERR = COUNT = CONDF = NODEF = SORTKEY = 0;
  // Keeps every later position inside TEXT, whatever length the caller gives.
  LEN = std::clamp<std::int32_t>(LEN, 0, static_cast<std::int32_t>(TEXT.size()));
  const std::string_view text = TEXT.substr(0, static_cast<std::size_t>(LEN));

  std::int32_t pos = 0;
  LoopGuard guard("LSDNTT");
  for (;;) {
    guard.tick();
    const std::size_t comma = text.find(',', static_cast<std::size_t>(pos));
    const bool more = comma != std::string_view::npos;
    // Both pos and end count from 0, and end is where the next item starts. For "L,T" the first
    // item has pos 0 and end 2, the last pos 2 and end 4, one past an imagined closing comma.
    const std::int32_t end = more ? static_cast<std::int32_t>(comma) + 1 : LEN + 1;
    const std::string_view item = text.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(end - pos - 1));
    // A return inside this lambda abandons only the current item; the scan then resumes at end.
    [&] {
      if (end - pos <= 1) {
        parser_failure(CALLER, ": Mistake in ZENTS, invalid entity reference@Entity=", IERR = 5);
        return;
      }
      std::int32_t order = 0;  // +1 "-INC", -1 "-DEC", 0 no sort suffix
      std::string_view name = item;
      if (const std::size_t s = item.find("-INC"); s != std::string_view::npos) {
        order = 1;
        name = item.substr(0, s);
      } else if (const std::size_t d = item.find("-DEC"); d != std::string_view::npos) {
        order = -1;
        name = item.substr(0, d);
      }
      std::int32_t j = 0;
      // Built-in names are tried first, so they win over a user entity of the same name.
      for (std::int32_t c = 1; c <= GCODE && j == 0; ++c) {
        if (text_equal(name, ENTNAM(c).view())) j = c;
      }
      if (j == 0 && user) SPRENT(name, j);
      if (j <= 0 || j > MAXSEEN) {
        parser_failure(CALLER, std::string(": Mistake in ZENTS, invalid entity reference@Entity=") += item, IERR = 4);
        return;
      }
      if ((CONDF != 0 && !is_conductor(j, GCODE)) || (NODEF != 0 && is_conductor(j, GCODE))) {
        parser_failure(CALLER, ": Mistake in ZENTS, mixed node & conductor entities", IERR = 1);
        return;
      }
      // Only a plain item becomes a column. A sort item just sets SORTKEY, so a list holding
      // nothing else leaves COUNT 0.
      if (order == 0) {
        // The codes this item would add must fit the list.
        std::int32_t needed = SEEN(j) != 0 ? 0 : 1;
        // G needs room only for the kinds not yet listed: five if 42 is there already.
        if (j == GCODE && needed != 0) {
          needed = 0;
          for (std::int32_t c = GCODE - 6; c <= GCODE - 1; ++c) needed += SEEN(c) == 0 ? 1 : 0;
        }
        if (COUNT + needed > MAXCOD) {
          parser_failure(CALLER, std::string(": Mistake in ZENTS, too many entities@Entity=") += item, IERR = 6);
          return;
        }
        LSNTID(MAXCOD, MAXSEEN, GCODE, j, CALLER, CODES, CONDF, SEEN, NODEF, COUNT, IERR);
        return;
      }
      // Codes 1, 24, 29 and 36 are text columns and those from 301 are character entities, so none
      // of them can be a sort key.
      if (j < 2 || j > 300 || j == 24 || j == 29 || j == 36) {
        parser_failure(CALLER, std::string(": Mistake in ZENTS, invalid sequence identifier@Entity=") += item,
                       IERR = 3);
        return;
      }
      const std::int32_t k = SORTKEY < 0 ? -SORTKEY : SORTKEY;
      if ((k > 0 && k < 42 && CONDF != 0) || (k > 48 && CONDF != 0) || (k >= 42 && k <= 48 && NODEF != 0) ||
          ENTRIC(k) == kEntityCharacter) {
        SORTKEY = 0;
        parser_failure(CALLER, ": Mistake in ZENTS, mixed node & conductor entities", IERR = 2);
        return;
      }
      SORTKEY = order * j;
    }();
    pos = end;
    // The second test ends the scan after a trailing comma: in "L," end equals LEN 2, so no empty
    // last item is reported.
    if (!more || end == LEN) break;
  }
}

}  // namespace tna
