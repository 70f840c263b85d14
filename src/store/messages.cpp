// The message reporters and the unrecoverable-error banner. Both reporters
// draw the same 14-row box: a 27-character cell begins every line, the rules
// and the text wrap follow the reporter's line width, and the text is cut
// into its parts at "@" and into segments at "<NL>".
#include "store/messages.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/edit.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/units.h"
#include "store/control_constants.h"
#include "store/print_state.h"

namespace tna {
namespace {

// Message counters: each call adds 1 first, printed or not, except that a
// box given while a hold is in force takes its number when it prints (one
// that is dropped takes none); never reset in a run. Kept in 64 bits so that
// a very long run cannot overflow them.
std::int64_t seterx_counter = 0;
std::int64_t errnew_counter = 0;
// SETERX messages of severity 3, printed or not.
std::int64_t failures = 0;
FatalEnd fatal_end = nullptr;
StopClose stop_close = nullptr;

// A SETERX box kept by a hold, with what decides how it prints.
struct HeldBox {
  std::string text;
  std::string routine;
  std::int32_t severity = 0;
  std::int32_t number = 0;
  int unit = 0;
  bool short_box = false;
};

// The hold in force: its boxes (reused from hold to hold), the FAILUREs
// given during it, and the boxes past its room, counted only (with the
// FAILUREs among them).
struct MessageHold {
  bool on = false;
  std::vector<HeldBox> boxes;
  std::size_t used = 0;
  std::int64_t failures = 0;
  std::int64_t beyond = 0, beyond_failures = 0;
};
MessageHold hold;

void print_held();

[[noreturn]] void end_after_fatal() {
  print_held();
  if (fatal_end != nullptr) fatal_end();
  end_process(1);
}

constexpr std::size_t kCellWidth = 27;
constexpr int kTraceUnit = 13;

struct BoxStyle {
  const char* reporter;           // the name its loop guard stops under
  std::size_t width;              // W: the rules are 27 + W long, a text line holds W + 1 characters
  const char* banners[4];         // severities 1 to 4
  const char* labels[4];          // Problem, Current action, and the labels of parts 3 and 4
};

constexpr BoxStyle kSeterxStyle{"SETERX", 44,
                                {"DIAGNOSTIC", "WARNING", "FAILURE", "FATAL ERROR"},
                                {"Problem", "Current action", "Info", "Context"}};
constexpr BoxStyle kErrnewStyle{"ERRNEW", 52,
                                {"SYSTEM ERROR", "SYNTAX ERROR", "SEMANTIC ERROR", "WARNING"},
                                {"Problem", "Current action", "Comment", "Additional info"}};

// A text as it may stand in a box: NUL and the other control bytes (a case
// title read from a file may hold them) become "?".
std::string printable(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) c = '?';
  }
  return shown;
}

std::string blank_cell() { return "@" + std::string(kCellWidth - 1, ' '); }

std::string rule_cell() { return "@" + std::string(kCellWidth - 1, '-'); }

// "@", five blanks, the label, dots to 25 characters, ": ".
std::string label_cell(std::string_view label) {
  std::string cell = "@     " + std::string(label);
  cell.resize(kCellWidth - 2, '.');
  return cell + ": ";
}

// Where the lines of one box go: a unit, and whether each line counts on the
// printed page.
class BoxWriter {
 public:
  BoxWriter(int unit, bool count_lines) : unit_(unit), count_lines_(count_lines) {}
  void line(const std::string& text) {
    unit_write_line(unit_, text);
    if (count_lines_) ++PRTINF.LineCount;
  }

 private:
  int unit_;
  bool count_lines_;
};

// One segment (a part's text between "<NL>"s): lines of at most W + 1
// characters, broken after the last blank among the characters 2 to W + 1 of
// the rest, or after exactly W + 1 characters when there is none.
void write_segment(BoxWriter& out, std::string_view segment, std::size_t w, std::string& cell, LoopGuard& guard) {
  std::size_t p = 0;
  while (segment.size() - p >= w + 1) {
    guard.tick();
    std::size_t end = p + w;  // last character of the line, 0-based
    for (std::size_t q = p + w; q > p; --q) {
      if (segment[q] == ' ') {
        end = q;
        break;
      }
    }
    out.line(cell + std::string(segment.substr(p, end - p + 1)));
    cell = blank_cell();
    p = end + 1;
  }
  if (p < segment.size()) {
    out.line(cell + std::string(segment.substr(p)));
    cell = blank_cell();
  }
}

// One text part: its first line carries `cell`, every further line the blank
// cell. An empty part, or one made only of "<NL>"s, writes nothing.
void write_part(BoxWriter& out, std::string_view part, std::size_t w, std::string cell, LoopGuard& guard) {
  static constexpr std::string_view kNewLine = "<NL>";
  std::size_t start = 0;
  for (;;) {
    guard.tick();
    const std::size_t nl = part.find(kNewLine, start);
    write_segment(out, part.substr(start, nl - start), w, cell, guard);  // to the end without "<NL>"
    if (nl == std::string_view::npos) return;
    start = nl + kNewLine.size();
  }
}

// Rows 6 to 9: the parts of the text cut at "@". Parts 2 to 4 carry their
// labels only when the text holds two "@" or more; with exactly one, part 2
// continues the problem under the blank cell. A short box shows part 1 only.
void write_text_rows(BoxWriter& out, std::string_view text, const BoxStyle& style, bool short_box,
                     LoopGuard& guard) {
  std::size_t at_signs = 0;
  for (char c : text) at_signs += (c == '@');
  std::size_t start = 0;
  for (int k = 1; k <= 4; ++k) {
    const std::size_t at = text.find('@', start);
    const std::string_view part = text.substr(start, at - start);  // to the end when there is no "@"
    if (k == 1 || !short_box) {
      const bool labelled = (k == 1 || at_signs >= 2);
      write_part(out, part, style.width, labelled ? label_cell(style.labels[k - 1]) : blank_cell(), guard);
    }
    if (at == std::string_view::npos) return;
    start = at + 1;
  }
}

void write_box(BoxWriter& out, const BoxStyle& style, std::string_view text, std::int32_t severity,
               std::int32_t number, std::string_view routine, std::int64_t counter, bool short_box) {
  LoopGuard guard(style.reporter);
  std::string header = " | MESSAGE XXXX |-";
  header.replace(11, 4, edit_I(counter, 4));
  out.line(blank_cell());
  out.line(rule_cell() + std::string(style.width - 18, '-') + header);
  out.line(blank_cell());
  out.line(padded(std::string("@@@@  ") + style.banners[severity - 1], kCellWidth));
  out.line(blank_cell());
  const std::string printed = printable(text);
  write_text_rows(out, trim_right(printed), style, short_box, guard);
  out.line(blank_cell());
  out.line(label_cell("Reference") + "(" + printable(routine) + ", " + edit_I(number, 3) + ")");
  out.line(blank_cell());
  out.line(rule_cell() + std::string(style.width, '-'));
  out.line(blank_cell());
}

// The unit a SETERX box goes to: the trace file with TRACE = 1, standard
// output while no trace file is open (messages of the data-base load come
// before it is), so that no message is lost.
int box_unit() {
  const int unit = GLOI.TRACE == 1 ? kTraceUnit : kStdoutUnit;
  return unit_is_open(unit) ? unit : kStdoutUnit;
}

void print_box(int unit, std::string_view text, std::int32_t severity, std::int32_t number, std::string_view routine,
               std::int64_t counter, bool short_box) {
  if (!unit_is_open(unit)) unit = kStdoutUnit;
  BoxWriter out(unit, true);
  write_box(out, kSeterxStyle, text, severity, number, routine, counter, short_box);
}

// Prints the held boxes in their order, each numbered as it prints, then
// one WARNING with the count of those past the room; the hold stays on.
void print_held() {
  // Taken off the hold first: a box that fails to print cannot come back here.
  const std::size_t used = hold.used;
  const std::int64_t beyond = hold.beyond, beyond_failures = hold.beyond_failures;
  hold.used = 0;
  hold.failures = 0;
  hold.beyond = 0;
  hold.beyond_failures = 0;
  for (std::size_t k = 0; k < used; ++k) {
    const HeldBox& b = hold.boxes[k];
    print_box(b.unit, b.text, b.severity, b.number, b.routine, ++seterx_counter, b.short_box);
  }
  if (beyond == 0) return;
  std::string text = "Messages not printed: " + std::to_string(beyond) + "@The step gave " +
                     std::to_string(beyond) + " messages more than the " + std::to_string(kHeldMessages) +
                     " printed before this one";
  if (beyond_failures > 0) {
    text += "; " + std::to_string(beyond_failures) + " FAILUREs among them count towards the exit code";
  }
  print_box(box_unit(), text, 2, 1, "SETERX", ++seterx_counter, GLOI.MSHORT == 1);
}

void keep_box(std::string_view text, std::int32_t severity, std::int32_t number, std::string_view routine,
              bool short_box) {
  if (hold.used == hold.boxes.size()) hold.boxes.emplace_back();
  HeldBox& b = hold.boxes[hold.used++];
  b.text.assign(text);
  b.routine.assign(routine);
  b.severity = severity;
  b.number = number;
  b.unit = box_unit();
  b.short_box = short_box;
}

}  // namespace

void message_counters_reset() {
  seterx_counter = 0;
  errnew_counter = 0;
  failures = 0;
  hold.on = false;
  hold.used = 0;
  hold.failures = 0;
  hold.beyond = 0;
  hold.beyond_failures = 0;
}

void hold_messages() {
  if (hold.on) return;
  hold.on = true;
  hold.used = 0;
  hold.failures = 0;
  hold.beyond = 0;
  hold.beyond_failures = 0;
}

void print_held_messages() {
  print_held();
  hold.on = false;
}

DroppedMessages drop_held_messages() {
  DroppedMessages dropped{static_cast<std::int64_t>(hold.used) + hold.beyond, hold.failures};
  failures -= hold.failures;
  hold.used = 0;
  hold.failures = 0;
  hold.beyond = 0;
  hold.beyond_failures = 0;
  hold.on = false;
  return dropped;
}

std::int64_t failure_count() { return failures; }

void SETERX(std::string_view text, std::int32_t severity, std::int32_t number, std::string_view routine) {
  const std::int32_t effective = (severity >= 1 && severity <= 4) ? severity : 4;
  const bool held = hold.on && effective < 4;
  if (!held) ++seterx_counter;
  if (effective == 3) {
    ++failures;
    if (held) ++hold.failures;
  }
  if (GLOI.MLEVEL < 0 || GLOI.MLEVEL > 3) GLOI.MLEVEL = 0;
  if (effective > GLOI.MLEVEL) {
    if (held) {
      // Past its room a hold counts what it would keep: the step it belongs
      // to may yet be thrown away, and one kept says how many it gave.
      if (hold.used < static_cast<std::size_t>(kHeldMessages)) {
        keep_box(text, effective, number, routine, GLOI.MSHORT == 1);
      } else {
        ++hold.beyond;
        if (effective == 3) ++hold.beyond_failures;
      }
      return;
    }
    // A FATAL ERROR comes after what was held.
    if (effective == 4) {
      --seterx_counter;
      print_held();
      ++seterx_counter;
    }
    print_box(box_unit(), text, effective, number, routine, seterx_counter, GLOI.MSHORT == 1);
  }
  if (effective == 4) end_after_fatal();
}

void ERRNEW(std::string_view text, std::int32_t& severity, std::int32_t number, std::string_view routine) {
  ++errnew_counter;
  if (severity < 1 || severity > 4) severity = 1;
  BoxWriter out(kStdoutUnit, false);
  write_box(out, kErrnewStyle, text, severity, number, routine, errnew_counter, false);
}

void ERROR(std::string_view name, std::string_view detail) {
  print_held();
  const int u = kStdoutUnit;
  for (int i = 0; i < 3; ++i) unit_write_line(u, "");
  unit_write_line(u, " @@@@ Unrecoverable error condition in module " + std::string(name) + " @@@@");
  if (!detail.empty()) unit_write_line(u, " @@@@ " + printable(detail) + " @@@@");
  unit_write_line(u, "");
  unit_write_line(u, edit_X(12) + " @@@@ Program will terminate @@@@");
  unit_write_line(u, "");
  unit_write_line(u, "");
  unit_write_line(u, "    @@@@ Check log file for further messages and @@@@");
  unit_write_line(u, "");
  unit_write_line(u, "  @@@@ Consult Varnok Program Central Support if required @@@@ ");
  if (unit_is_open(1)) unit_close(1, "KEEP");
  unit_close(u, "KEEP");
  end_after_fatal();
}

void EEXIT(std::int32_t code) { end_process(code); }

void set_fatal_end(FatalEnd end) { fatal_end = end; }

void consistency_stop(std::string_view text) {
  print_held();
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
  if (stop_close != nullptr) stop_close();
  end_process(1);
}

void set_consistency_stop_close(StopClose close) { stop_close = close; }

void EFLUSH(std::int32_t unit) { unit_flush(unit); }

}  // namespace tna
