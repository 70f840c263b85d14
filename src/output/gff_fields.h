// The fields of GFF data lines: STRSPC joins texts, each trimmed at both
// ends, with single blanks; SETVU writes a real into a GFF field with the
// zero and undefined rules; the helpers write integers and quoted texts into
// fields, join a line's fields and write the data line. Every write goes
// through the format engine; failures are fatal messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/format.h"
#include "store/text_services.h"

namespace tna {

// The length of a GFF field, and of a field of Character_User_Constant lines.
inline constexpr std::size_t kGffFieldLength = 26;
inline constexpr std::size_t kGffLongFieldLength = 255;

// The lead of the write-failure messages of the GFF writers; the I/O status
// follows in 6 columns.
inline constexpr std::string_view kGffWriteError = "Error writing data for VARNOK neutral file : Fortran IO status = ";

// Joins elements 1..nelem of `elements`, each trimmed at both ends, with
// single blanks into out (blank padded); outlen := the characters used. A
// blank element adds nothing, except that while nothing is joined yet it
// makes out one blank. A text that would not fit out (a separating blank
// counted for every element, the first included) ends the run (STRSPC, 1).
void STRSPC(TextSlice elements, std::int32_t nelem, TextRef out, std::int32_t& outlen);

// Writes value into field: "0.0" for either zero, "NULL" when its first
// 32-bit word holds the undefined marker, otherwise under the real format.
// A failed write ends the run (SETVU, 1 to 3).
void SETVU(const Format& fmt, double value, TextRef field);

// lead followed by the I/O status in 6 columns.
std::string gff_status_text(std::string_view lead, int status);
// When status is not 0: lead + status as a fatal message (the run ends).
void gff_check_write(int status, std::int32_t number, std::string_view routine,
                     std::string_view lead = kGffWriteError);

// The value with "(I10)" into field; returns the I/O status.
int gff_integer_field(TextRef field, std::int32_t value);
// The real under the real format into field (the Time field); returns the
// I/O status.
int gff_real_field(TextRef field, const Format& fmt, double value);
// The text without its leading and trailing blanks (an all-blank text one
// blank) between two double quotes into field; returns the I/O status.
int gff_quoted_field(TextRef field, std::string_view text);

// Joins fields 1..n with STRSPC into out and writes the data line: the
// record type number in one column, a blank and the joined text. Returns the
// I/O status of the line.
int gff_data_line(int unit, std::int32_t record_type, TextSlice fields, std::int32_t n, TextRef out);

}  // namespace tna
