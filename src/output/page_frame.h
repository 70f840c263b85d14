// The frame of the printed output: PRPAGE starts a page (page eject, title
// line with the page number, date and model-name line, the user's page
// header), LSPCNM prints a submodel path wrapped to the page width, and LFMTR
// chooses the edit descriptor of one printed real. The page bookkeeping lives
// in PRTINF: PRPAGE resets LineCount and advances PageNumber, LSPCNM adds the
// lines it writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/text_services.h"

namespace tna {

// The release named in the title line of every page (20 characters).
inline constexpr std::string_view kVersionText = "2018 sp1            ";

// Starts a new page on the print unit. A WIDTH outside 80..132 is a FATAL
// ERROR before anything is written.
void PRPAGE();

// Prints the submodel path names(1..n) (main model first, as SCCNAM gives it)
// from column icol of a line of width iwidth (column 1 is the first after the
// control character), as overprint lines that wrap at name boundaries. Starts
// a new page first when the page has fewer lines left than the path needs.
void LSPCNM(TextSlice names, std::int32_t n, std::int32_t icol, std::int32_t iwidth);

// The edit descriptor for printing x in a field of iw columns, blank padded to
// 14 characters: "Fiw.id" when x fits with id decimals, "1P, Eiw.(ie-1), 0P"
// otherwise, "Fiw.0" for an undefined x; numbers written with I2 (F10. 4).
std::string LFMTR(std::int32_t iw, std::int32_t id, std::int32_t ie, double x);

}  // namespace tna
