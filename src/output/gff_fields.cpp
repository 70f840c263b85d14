// The fields of GFF data lines: joining trimmed texts, reals with the zero
// and undefined rules, integers and quoted texts, and the data line itself.
// Reads nothing but its arguments; writes the fields, the line and messages.
#include "output/gff_fields.h"

#include <array>
#include <cstring>
#include <span>

#include "platform/units.h"
#include "store/messages.h"
#include "store/real_tests.h"

namespace tna {

// Turns values into fixed-length text fields through the format engine, then packs a record's
// fields into one line with this join. The field helpers return an I/O status that callers hand to
// gff_check_write, while SETVU checks its own write. No state is kept between calls. Here out is
// blanked before the elements are read, so the two must not overlap.
void STRSPC(TextSlice elements, std::int32_t nelem, TextRef out, std::int32_t& outlen) {
  outlen = 0;
  out.blank();
  const auto capacity = static_cast<std::int64_t>(out.size());
  LoopGuard guard("STRSPC");
  for (std::int32_t i = 1; i <= nelem; ++i) {
    guard.tick();
    const std::string_view e = elements(i).view();
    const std::size_t first = e.find_first_not_of(' ');
    const std::string_view trimmed =
        first == std::string_view::npos ? std::string_view() : e.substr(first, e.find_last_not_of(' ') - first + 1);
    const auto length = static_cast<std::int64_t>(trimmed.size());
    if (outlen + length + 1 > capacity) {
      SETERX(gff_status_text(" Size of output buffer too small.   Current length = ", static_cast<int>(capacity)), 4,
             1, "STRSPC");
      return;
    }
    // "A", "", "B" give "A B" with outlen 3, whereas a leading blank element sets outlen to 1 and
    // puts a following "B" in the third column.
    if (length == 0) {
      if (outlen == 0) outlen = 1;  // out is already one blank
    } else if (outlen == 0) {
      out.assign(trimmed);
      outlen = static_cast<std::int32_t>(length);
    } else {
      // out(outlen + 1) stays the separating blank.
      std::memcpy(out.data() + outlen + 1, trimmed.data(), trimmed.size());
      outlen += static_cast<std::int32_t>(length) + 1;
    }
  }
}

void SETVU(const Format& fmt, double value, TextRef field) {
  static const Format kText("(A)");
  const std::array<FormatItem, 1> zero{FormatItem("0.0")}, null{FormatItem("NULL")}, real{FormatItem(value)};
  int status = 0;
  std::int32_t number = 0;
  // Comparing with == catches negative zero too, so no sign reaches the file. The number records
  // which branch wrote, and the single check below reports it.
  if (value == 0.0) {
    status = write_internal(field.data(), field.size(), kText, zero);
    number = 1;
  } else if (SLUNDF(value)) {
    status = write_internal(field.data(), field.size(), kText, null);
    number = 2;
  } else {
    status = write_internal(field.data(), field.size(), fmt, real);
    number = 3;
  }
  gff_check_write(status, number, "SETVU");
}

std::string gff_status_text(std::string_view lead, int status) {
  static const Format kStatus("(A, I6)");
  int io = 0;
  const std::vector<std::string> records = format_records(io, kStatus, lead, status);
  // With no record to return, the lead alone still makes a usable message.
  return records.empty() ? std::string(lead) : records.front();
}

void gff_check_write(int status, std::int32_t number, std::string_view routine, std::string_view lead) {
  if (status != 0) SETERX(gff_status_text(lead, status), 4, number, routine);
}

int gff_integer_field(TextRef field, std::int32_t value) {
  // Right-justified in ten columns: 42 gets eight leading blanks, which STRSPC trims when the line
  // is joined.
  static const Format kInteger("(I10)");
  const std::array<FormatItem, 1> item{FormatItem(value)};
  return write_internal(field.data(), field.size(), kInteger, item);
}

int gff_real_field(TextRef field, const Format& fmt, double value) {
  const std::array<FormatItem, 1> item{FormatItem(value)};
  return write_internal(field.data(), field.size(), fmt, item);
}

// Inner blanks survive: "  PUMP 1  " becomes "PUMP 1" between the quotes. Since even an empty text
// yields a quoted blank, the field keeps its place in the line.
int gff_quoted_field(TextRef field, std::string_view text) {
  static const Format kQuoted("(A, A, A)");
  // One more character than the text: the join counts a separating blank
  // even for its only element.
  std::string element(text), joined(text.size() + 1, ' ');
  std::int32_t length = 0;
  STRSPC(TextSlice(element.data(), 1, element.size()), 1, joined, length);
  const std::array<FormatItem, 3> items{FormatItem("\""), FormatItem(std::string_view(joined).substr(0, length)),
                                        FormatItem("\"")};
  return write_internal(field.data(), field.size(), kQuoted, items);
}

int gff_data_line(int unit, std::int32_t record_type, TextSlice fields, std::int32_t n, TextRef out) {
  static const Format kLine("(I1, 1X, A)");
  std::int32_t length = 0;
  // Blank fields vanish in the join and would shift later columns, so callers fill all n of them.
  // For record type 5, the fields "0.0" and "        12" give the line "5 0.0 12".
  STRSPC(fields, n, out, length);
  const std::array<FormatItem, 2> items{FormatItem(record_type), FormatItem(out.view().substr(0, length))};
  return write_formatted(unit, kLine, std::span<const FormatItem>(items));
}

}  // namespace tna
