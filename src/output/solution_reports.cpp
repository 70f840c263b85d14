// The warning block of an overheated node and the cycle report of SOLCYC.
// They read the node numbers, the model directory and the model names, and
// leave LineCount advanced by the lines they print on the page.
#include "output/solution_reports.h"

#include <string>

#include "output/page_frame.h"
#include "output/status_header.h"
#include "platform/array1.h"
#include "platform/format.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/node_references.h"
#include "store/submodel_paths.h"
#include "store/text_services.h"

namespace tna {
namespace {

constexpr int kTraceUnit = 13;
constexpr std::size_t kPathLine = 132;

// n as left-justified decimal text.
std::string decimal(std::int32_t n) {
  std::int32_t length = 0;
  return ILCHAR(n, length).substr(0, static_cast<std::size_t>(length));
}

// The three lines of one largest change, or its "Not calculated" line. An
// index beyond the nodes ends the run in LNDREF.
void change_lines(int unit, std::string_view label, double value, std::int32_t node) {
  if (node < 1) {
    write_formatted(unit, "(1X, '  Max delta " + std::string(label) + " = Not calculated ')");
    return;
  }
  std::int32_t length = 0, number = 0, status = 0;
  std::string path(256, ' ');
  LNDREF(node, length, number, path, status);
  write_formatted(unit, "(1X, '  Max delta " + std::string(label) + " = ', 1PE11.4)", value);
  write_formatted(unit, "(1X, '    at node ', A)", decimal(number));
  write_formatted(unit, "(1X, '    in submodel ', A)", path.substr(0, static_cast<std::size_t>(length)));
}

}  // namespace

void PRTWAR(std::int32_t node) {
  Array1<Text<24>> names(kPathNames);
  std::int32_t n = 0, status = 0;
  SCCNAM(gar_modeldirectory, kDirWords, FLAGS.NumSubmodels + 1, gar_modelnames, NDSSMD(node), names, n, status);

  if (PRTINF.PageLength - PRTINF.LineCount < (n + 4) / 5 + 4) {
    PRPAGE();
    PRHEAD();
  }
  const int unit = PRTINF.PrintUnit;
  write_formatted(unit, "(1X, 'TEMPERATURE GREATER THAN 1.0E10 DETECTED', / )");
  write_formatted(unit, "(1X, 'AT NODE NUMBER', 1X, I10, 1X, 'IN SUBMODEL', / )", NODNUM(node));
  PRTINF.LineCount = PRTINF.LineCount + 4;

  // The path in lines of at most 131 characters, broken before a name that
  // would pass that; each name is taken up to its last non-blank character.
  std::string line;
  LoopGuard guard("PRTWAR");
  for (std::int32_t j = 1; j <= n; ++j) {
    guard.tick();
    const std::string piece = std::string(names(j).trimmed()) + (j < n ? ":" : " ");
    if (line.size() + piece.size() > kPathLine - 1) {
      write_formatted(unit, "(1X, A)", padded(line, kPathLine));
      PRTINF.LineCount = PRTINF.LineCount + 1;
      line.clear();
    }
    line += piece;
  }
  write_formatted(unit, "(1X, A, // )", padded(line, kPathLine));
  PRTINF.LineCount = PRTINF.LineCount + 3;
}

void LPRCYC(double largest_rate_change, std::int32_t cycle, std::int32_t rate_node, std::int32_t temperature_node,
            double largest_temperature_change) {
  int unit = kTraceUnit;
  if (GLOI.TRACE != 1) {
    unit = PRTINF.PrintUnit;
    if (PRTINF.LineCount + 6 > PRTINF.PageLength) PRPAGE();
    PRTINF.LineCount = PRTINF.LineCount + 6;
  }
  write_formatted(unit, "(/ 1X, 'SOLCYC cycle number: ', A)", decimal(cycle));
  change_lines(unit, "T", largest_temperature_change, temperature_node);
  change_lines(unit, "dT/dt", largest_rate_change, rate_node);
}

}  // namespace tna
