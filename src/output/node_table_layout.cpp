// Node-table layout: the title lines of a request and the run-time row
// formats and headings of its table parts.
#include "output/node_table_layout.h"

#include <limits>

#include "output/page_frame.h"
#include "output/status_header.h"
#include "platform/format.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/entity_codes.h"
#include "store/messages.h"
#include "store/text_services.h"

namespace tna {
namespace {

constexpr std::string_view kRowStart = "(1X,A,1X,I10";
constexpr std::string_view kHeadingStart = "          NODE  ";
constexpr std::int32_t kFirstPos = 16;

// Writes piece into the heading from column `at` (1-based), cut at the
// heading's end; the rest of the heading becomes blank.
void put_heading(Text<132>& heading, std::int32_t at, std::string_view piece) {
  if (at < 1 || at > 132) return;
  set_text(heading.c + (at - 1), static_cast<std::size_t>(132 - at + 1), piece);
}

// One entity's column: its format pieces, heading piece, heading offset and
// width.
struct Column {
  std::string fluid, thermal;
  std::string heading;
  std::int32_t offset = 1;  // the heading piece starts at pos + offset
  std::int32_t width = 14;
};

Column column_of(std::int32_t code) {
  Column c;
  if (code == 1 || code == 24 || code == 29 || code == 36) {
    c.fluid = ",4X,A";
    c.thermal = code == 1 ? ",4X,A" : code == 24 ? ",28X " : ", 8X ";
    c.heading = code == 1 ? " LABEL" : code == 24 ? " FLUID TYPE" : code == 29 ? " FRG" : " FST";
    c.width = code == 29 || code == 36 ? 8 : 28;
    return c;
  }
  if (code >= 101 && code <= 399) {
    // A user entity: its name right-aligned over a 10-column value, or a
    // longer name over the value and a skip of the columns beyond 10.
    std::int32_t kind = 0, index = 0;
    Text<18> name;
    SPRNAM(code, kind, index, name);
    std::int32_t g = 0;
    SLNLEN(name.view(), g);
    std::string extra;
    if (g <= 9) {
      c.heading = std::string(static_cast<std::size_t>(10 - g), ' ') + std::string(name.view().substr(0, g));
      g = 10;
    } else {
      c.heading = std::string(name.view());
      if (g > 10) {
        std::int32_t len = 0, err = 0;
        extra = "," + SCHNUM(g - 10, len, err).substr(0, static_cast<std::size_t>(len)) + "X";
      }
    }
    c.offset = 2;
    if (code >= 301) {
      c.fluid = c.thermal = ",4X,A";
      c.width = 28;
    } else {
      c.fluid = c.thermal = (code <= 199 ? ",4X,F10.2" : ",4X,I10") + extra;
      c.width = g + 4;
    }
    return c;
  }
  const std::string value = ",4X,F10.2", skip = ",4X,10X  ";
  const std::int32_t applies = ENTYP(code);
  c.fluid = applies <= 0 ? value : skip;
  c.thermal = applies >= 0 ? value : skip;
  c.heading = std::string(8, ' ') + std::string(ENTNAM(code).view());
  return c;
}

// The default layout of CODES(1..count): columns join the main part while
// they fit `limit`, then the continuation part until one does not fit it.
void default_layout(Slice1<std::int32_t> codes, std::int32_t count, std::int64_t limit, NodeTableLayout& t) {
  std::string fluid[2] = {std::string(kRowStart), std::string(kRowStart)};
  std::string thermal[2] = {std::string(kRowStart), std::string(kRowStart)};
  t.heading_main = kHeadingStart;
  t.heading_cont = kHeadingStart;
  std::int64_t pos = kFirstPos;
  LoopGuard guard("LSTBFM");
  for (std::int32_t i = 1; i <= count;) {
    guard.tick();
    const Column c = column_of(codes(i));
    if (pos + c.width > limit) {
      if (t.SPLIT == 1) break;  // later columns would no longer pair with their values
      t.SPLIT = 1;
      pos = kFirstPos;
      continue;
    }
    const int part = t.SPLIT;
    (part == 0 ? t.NA : t.NB) += 1;
    fluid[part] += c.fluid;
    thermal[part] += c.thermal;
    put_heading(part == 0 ? t.heading_main : t.heading_cont, static_cast<std::int32_t>(pos + c.offset), c.heading);
    pos += c.width;
    ++i;
  }
  t.fluid_main = fluid[0] + ")";
  t.thermal_main = thermal[0] + ")";
  t.fluid_cont = fluid[1] + ")";
  t.thermal_cont = thermal[1] + ")";
}

// "(1X,A,1X," followed by the user's format from the character after its
// first "(" (the whole text when it has none), without trailing blanks.
std::string user_row_format(std::string_view user) {
  const std::size_t open = user.find('(');
  const std::string_view rest = open == std::string_view::npos ? user : user.substr(open + 1);
  return "(1X,A,1X," + std::string(trim_right(rest));
}

}  // namespace

void LSTBFM(Slice1<std::int32_t> CODES, std::int32_t COUNT, std::int32_t WIDTH, std::int32_t IERR,
            NodeTableLayout& layout) {
  layout = NodeTableLayout{};
  const bool user_thermal = !(GLOC.TFORM == "*") && IERR <= 2;
  const bool user_fluid = !(GLOC.TFORMF == "*") && IERR <= 2;
  if (!user_thermal || !user_fluid) {
    // With a user format for one kind of node, the other kind's default
    // format must take every entity as well.
    const std::int64_t limit = user_thermal || user_fluid ? std::numeric_limits<std::int64_t>::max() / 2 : WIDTH;
    default_layout(CODES, COUNT, limit, layout);
  }
  if (user_thermal || user_fluid) {
    layout.heading_main = "  " + std::string(GLOC.THEAD.view());
    layout.NA = COUNT;
    layout.NB = 0;
    layout.SPLIT = 0;
    if (user_thermal) layout.thermal_main = user_row_format(GLOC.TFORM.view());
    if (user_fluid) layout.fluid_main = user_row_format(GLOC.TFORMF.view());
  }
}

void LSTINT(Slice1<std::int32_t> CODES, std::int32_t COUNT, std::string_view ZENTS, std::int32_t WIDTH,
            std::string_view ZLABEL, std::int32_t IERR, NodeTableLayout& layout) {
  PRPAGE();
  PRHEAD();
  std::int32_t length = 0;
  SLNLEN(ZENTS, length);
  length = std::max(0, std::min(length, WIDTH - 26));
  const std::int32_t unit = PRTINF.PrintUnit;
  write_formatted(unit, Format("(1X , 'TABLE OUTPUT WITH ZENTS = ''' , A , '''' )"),
                  ZENTS.substr(0, static_cast<std::size_t>(length)));
  write_formatted(unit, Format("(1X , 'FOR NODES OF ZLABEL = ''' , A , '''' )"), ZLABEL);
  PRTINF.LineCount += 2;
  LSTBFM(CODES, COUNT, WIDTH, IERR, layout);
}

}  // namespace tna
