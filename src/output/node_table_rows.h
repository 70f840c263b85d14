// The rows of a node table: LS1NTB prints one submodel's part of a request
// (node list from the dynamic core, optional sort, separator and submodel
// path, then the main and the continuation table part); LS1TAB prints one
// table part with its heading, repeated after each page break; LS1TB3 and
// LS1TB2 group one row's values by kind and write it with the part's row
// format. Adds every printed line to LineCount; the dynamic-core marks are
// the same on return as on entry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "output/node_table_layout.h"
#include "platform/array1.h"
#include "platform/format.h"

namespace tna {

// Prints the table of submodel m alone for a request over the range NSMD,
// with the nodes that ZLABEL selects, sorted by SORTKEY (+code increasing,
// -code decreasing, 0 unsorted). STOP := 1 when the request must end (work
// space short, a failing node list, sort or row); what was printed stays.
void LS1NTB(std::int32_t NSMD, std::int32_t m, std::int32_t SORTKEY, const NodeTableLayout& layout,
            Slice1<std::int32_t> CODES, std::int32_t WIDTH, std::string_view ZLABEL, std::int32_t& STOP);

// Prints one table part: the heading, the rows of the thermal nodes of
// list(1..nsel), a line holding one blank, the rows of its fluid nodes.
// codes(1..ncodes) are the part's entities. IERR := non-zero when a value
// could not be fetched or a row does not fit its row format (reported; the
// part ends there).
void LS1TAB(Slice1<std::int32_t> codes, std::int32_t ncodes, std::string_view fluid_format,
            std::string_view thermal_format, std::string_view heading, Slice1<std::int32_t> list, std::int32_t nsel,
            std::int32_t WIDTH, std::int32_t& IERR);

// Item runs of a row of `count` items of kinds KIND (1 real, 2 integer,
// negative a text): groups of six bounds (r1, r2, i1, i2, t1, t2), written
// group by group reals, integers, texts, reproduce the column order. NRUNS
// the bounds used, a multiple of 6; IERR 1 (NRUNS 0) when capacity bounds do
// not hold them.
void LS1TB3(std::int32_t nitems, Slice1<std::int32_t> KIND, std::int32_t count, std::int32_t capacity,
            Slice1<std::int32_t> RUNS, std::int32_t& NRUNS, std::int32_t& IERR);

// A row format made ready for LS1TB2: the part's format text with a marker
// after its last descriptor that shows whether a row filled the format
// exactly, left descriptors unused, or had items left over.
class RowFormat {
 public:
  explicit RowFormat(std::string_view row_format);
  const Format& format() const { return format_; }

 private:
  Format format_;
};

// The values of one row: per item its kind and value.
struct RowItems {
  std::vector<std::int32_t> kind;  // 1 real, 2 integer, -L a text of L characters
  std::vector<double> real;
  std::vector<std::int32_t> integer;
  std::vector<std::string> text;
  void clear() {
    kind.clear();
    real.clear();
    integer.clear();
    text.clear();
  }
  void add_real(double v);
  void add_integer(std::int32_t v);
  void add_text(std::string_view v);
};

// Row write outcomes.
inline constexpr int kRowWritten = 0;
inline constexpr int kRowBadFormat = 1;   // the row format is not a valid format
inline constexpr int kRowTooMany = 2;     // the row format holds fewer values than the row

// Writes one row to `unit`: the X flag, the node number, then the items
// run by run (RUNS(1..NRUNS)). A row whose items the format cannot all take
// in one pass, or whose format is not valid, is not written.
int LS1TB2(const RowFormat& format, std::int32_t number, const RowItems& items, Slice1<std::int32_t> RUNS,
           std::int32_t NRUNS, std::int32_t unit, std::string_view xflag);

}  // namespace tna
