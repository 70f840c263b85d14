// The layout of a node table: LSTINT starts the printout of a request (new
// page, status block, the two title lines) and LSTBFM builds the row formats
// of thermal and fluid nodes and the column heading, divided into a main and
// a continuation part when the columns do not fit the page width, or taken
// from the control constants TFORM, TFORMF and THEAD.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

// The columns of one request. A row format writes, in order, the X flag (A),
// the node's user number (I10) and the values of the part's entities that
// apply to that kind of node; it always ends in its closing parenthesis.
struct NodeTableLayout {
  std::string fluid_main, thermal_main;  // row formats of the main part
  std::string fluid_cont, thermal_cont;  // row formats of the continuation part
  Text<132> heading_main, heading_cont;
  std::int32_t NA = 0;     // entities CODES(1..NA) in the main part
  std::int32_t NB = 0;     // entities CODES(NA+1..NA+NB) in the continuation part
  std::int32_t SPLIT = 0;  // 1 when there is a continuation part
};

// Starts the table printout: PRPAGE, PRHEAD, the lines
// " TABLE OUTPUT WITH ZENTS = '...'" (ZENTS without blanks, cut at
// WIDTH - 26 characters) and " FOR NODES OF ZLABEL = '...'", then LSTBFM.
void LSTINT(Slice1<std::int32_t> CODES, std::int32_t COUNT, std::string_view ZENTS, std::int32_t WIDTH,
            std::string_view ZLABEL, std::int32_t IERR, NodeTableLayout& layout);

// Builds the row formats and headings of CODES(1..COUNT) for page width
// WIDTH. The default layout (TFORM or TFORMF "*", or IERR > 2 after a faulty
// entity list) gives each entity a column: texts 4 + 24, FRG and FST 4 + 4,
// numbers 4 + 10 (user entities with long names wider). Columns that do not
// fit go to the continuation part, which ends at the first column that does
// not fit it either. A user format TFORM (TFORMF) replaces the thermal (fluid)
// format of the main part, takes every entity and the heading THEAD; the
// default format of the other kind is then built without a width limit so
// that it takes every entity too.
void LSTBFM(Slice1<std::int32_t> CODES, std::int32_t COUNT, std::int32_t WIDTH, std::int32_t IERR,
            NodeTableLayout& layout);

}  // namespace tna
