// The warning block of an overheated node and the cycle report of SOLCYC.
// They read the node numbers, the model directory and the model names, and
// leave LineCount advanced by the lines they print on the page.
#include "output/solution_reports.h"

#include <string>
#include <vector>

#include "output/page_frame.h"
#include "output/status_header.h"
#include "platform/format.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"

namespace tna {
namespace {

constexpr int kTraceUnit = 13;
constexpr std::size_t kPathLine = 132;

// The names of a path joined by ":" (LNDREF's full submodel path).
std::string joined_path(const std::vector<Text<24>>& names) {
  std::string path;
  for (std::size_t j = 0; j < names.size(); ++j) {
    if (j > 0) path += ':';
    path += names[j].trimmed();
  }
  return path;
}

// The three lines of one largest change, or its "Not calculated" line. The
// node is looked up as LNDREF does, which ends the run for an index beyond
// the nodes.
void change_lines(int unit, std::string_view label, double value, std::int32_t node) {
  if (node < 1) {
    write_formatted(unit, "(1X, '  Max delta " + std::string(label) + " = Not calculated ')");
    return;
  }
  if (node > FLAGS.NumThermalNodes + FLAGS.NumFluidNodes) {
    SETERX("LNDREF: Fatal internal routine error@Invalid internal node number - contact Central Support", 4, 10,
           "LNDREF");
  }
  write_formatted(unit, "(1X, '  Max delta " + std::string(label) + " = ', 1PE11.4)", value);
  write_formatted(unit, "(1X, '    at node ', A)", std::to_string(user_node_number(node)));
  write_formatted(unit, "(1X, '    in submodel ', A)",
                  joined_path(submodel_path_stand_in(owner_submodel_stand_in(node))));
}

}  // namespace

void PRTWAR(std::int32_t node) {
  const std::vector<Text<24>> names = submodel_path_stand_in(owner_submodel_stand_in(node));
  const auto n = static_cast<std::int32_t>(names.size());

  if (PRTINF.PageLength - PRTINF.LineCount < (n + 4) / 5 + 4) {
    PRPAGE();
    PRHEAD();
  }
  const int unit = PRTINF.PrintUnit;
  write_formatted(unit, "(1X, 'TEMPERATURE GREATER THAN 1.0E10 DETECTED', / )");
  write_formatted(unit, "(1X, 'AT NODE NUMBER', 1X, I10, 1X, 'IN SUBMODEL', / )", user_node_number(node));
  PRTINF.LineCount = PRTINF.LineCount + 4;

  // The path in lines of at most 131 characters, broken before a name that
  // would pass that; each name is taken up to its last non-blank character.
  std::string line;
  LoopGuard guard("PRTWAR");
  for (std::int32_t j = 1; j <= n; ++j) {
    guard.tick();
    const std::string piece = std::string(names[j - 1].trimmed()) + (j < n ? ":" : " ");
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
  write_formatted(unit, "(/ 1X, 'SOLCYC cycle number: ', A)", std::to_string(cycle));
  change_lines(unit, "T", largest_temperature_change, temperature_node);
  change_lines(unit, "dT/dt", largest_rate_change, rate_node);
}

}  // namespace tna
