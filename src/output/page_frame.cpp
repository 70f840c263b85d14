// The page frame of the printed output: page starts, submodel paths and the
// choice of real edit descriptors. Reads WIDTH, HEADER, JOBINF and PRTINF;
// leaves LineCount and PageNumber for the printers that follow.
#include "output/page_frame.h"

#include <algorithm>
#include <cmath>

#include "platform/edit.h"
#include "platform/format.h"
#include "platform/text.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/messages.h"
#include "store/real_tests.h"

namespace tna {
namespace {

constexpr std::int32_t kLineBuffer = 132;  // LSPCNM's line

// template with its "@@@" overwritten by n written with I3.
std::string with_count(std::string format, std::int32_t n) {
  format.replace(format.find("@@@"), 3, edit_I(n, 3));
  return format;
}

// 10^k as an integer; 0 for a negative k, as integer exponentiation gives.
std::int64_t power_of_ten(std::int32_t k) {
  if (k < 0) return 0;
  std::int64_t p = 1;
  for (std::int32_t i = 0; i < k && i < 18; ++i) p *= 10;
  return p;
}

}  // namespace

void PRPAGE() {
  const std::int32_t width = GLOI.WIDTH;
  if (width < 80 || width > 132) {
    SETERX(padded("Page width outside allowable limits@Control constant WIDTH should be between 80 and 132", 255), 4,
           1, "PRPAGE");
    return;
  }
  const int unit = PRTINF.PrintUnit;
  const std::string_view version = trim_right(kVersionText);
  const auto v = static_cast<std::int32_t>(version.size());

  const std::string_view name = JOBINF.JobName.trimmed();
  std::string name_field(24, ' ');
  name_field.replace(24 - name.size(), name.size(), name);

  write_formatted(unit, "('1')");
  write_formatted(unit,
                  with_count("(1X, 'VARNOK-QPS', 2X, '" + std::string(version) + "', @@@X, 'Page ', I5)", width - 22 - v),
                  PRTINF.PageNumber);
  write_formatted(unit, with_count("(1X, A17, 2X, A8, @@@X, A24, /)", width - 51), JOBINF.JobDate, JOBINF.JobTime,
                  name_field);
  if (!GLOC.HEADER.blank()) {
    write_formatted(unit, "(1X, A, /, /, /, /)", GLOC.HEADER);
    PRTINF.LineCount = 9;
  } else {
    write_formatted(unit, "(/, /)");
    PRTINF.LineCount = 7;
  }
  PRTINF.PageNumber = PRTINF.PageNumber + 1;
}

void LSPCNM(TextSlice names, std::int32_t n, std::int32_t icol, std::int32_t iwidth) {
  // A name is taken up to its last non-blank character and never wider than a line.
  const auto name = [&](std::int32_t j) { return trim_right(names(j).view()).substr(0, kLineBuffer - 1); };
  const auto length = [&](std::int32_t j) { return static_cast<std::int32_t>(name(j).size()); };
  n = static_cast<std::int32_t>(std::min<std::int64_t>(n, names.size()));
  // The line buffer is 132 characters: a wider line (an unchecked WIDTH) is
  // taken at 132 rather than written past it, a width below 1 at 1.
  const std::int32_t width = std::clamp<std::int32_t>(iwidth, 1, kLineBuffer);

  // Lines the path will take.
  std::int32_t lines = 1;
  std::int32_t col = icol - 1;
  {
    LoopGuard guard("LSPCNM");
    for (std::int32_t j = 1; j <= n; ++j) {
      guard.tick();
      const std::int32_t next = col + length(j) + 1;
      if (next / width == col / width) {
        col = next;
      } else {
        col = width * lines + length(j) + 1;
        lines = lines + 1;
      }
    }
  }
  if (PRTINF.PageLength - PRTINF.LineCount < lines) PRPAGE();

  const int unit = PRTINF.PrintUnit;
  std::string buffer(kLineBuffer, ' ');
  const auto line = [&] { return std::string_view(buffer).substr(0, static_cast<std::size_t>(width)); };
  std::int32_t p = std::max<std::int32_t>(icol - 1, 0);
  LoopGuard guard("LSPCNM");
  for (std::int32_t j = 1; j <= n; ++j) {
    guard.tick();
    const std::int32_t l = length(j);
    if (l + p >= width) {
      write_formatted(unit, "( '+' , A , / )", line());
      p = 0;
      std::fill(buffer.begin(), buffer.end(), ' ');
    }
    buffer.replace(static_cast<std::size_t>(p), static_cast<std::size_t>(l), name(j));
    if (j < n) {
      p = p + l + 1;
      buffer[static_cast<std::size_t>(p - 1)] = ':';
    }
  }
  write_formatted(unit, "( '+' , A )", line());
  PRTINF.LineCount = PRTINF.LineCount + lines;
}

std::string LFMTR(std::int32_t iw, std::int32_t id, std::int32_t ie, double x) {
  if (SDUNDF(x)) return padded(concat("F", edit_I(iw, 2), ".0"), 14);
  const std::int32_t k = x >= 0.0 ? iw - id - 1 : iw - id - 2;
  const double upper = static_cast<double>(power_of_ten(k));
  const double lower = 1.0 / static_cast<double>(power_of_ten(id + 1 - ie));
  const double magnitude = std::abs(x);
  if (x == 0.0 || (lower <= magnitude && magnitude < upper)) {
    return padded(concat("F", edit_I(iw, 2), ".", edit_I(id, 2)), 14);
  }
  return padded(concat("1P, E", edit_I(iw, 2), ".", edit_I(ie - 1, 2), ", 0P"), 14);
}

}  // namespace tna
