// Reading the statements of a parameter case from the .PAR unit. Lines are
// compacted (blanks outside quotes dropped, "#" outside quotes a comment);
// the quote state of the compaction starts afresh at every PARRD call. GET
// sets the current submodel; CHANGE, SCALE, ON and OFF are handed to the
// dispatch of statements.
#include "params/case_reading.h"

#include <algorithm>
#include <string>

#include "params/case_dispatch.h"
#include "platform/text.h"
#include "platform/units.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/submodel_paths.h"

namespace tna {
namespace {

constexpr std::size_t kLine = 256;

// The command word at position f of the line (0-based), and where the text
// after it begins; false when no command word stands there.
bool command_word(const std::string& line, std::size_t f, Text<7>& command, std::size_t& after) {
  // One blank beyond the 256 characters: a word that ends the line is
  // followed by the blanks that pad it.
  const std::string look = line + ' ';
  const char c = look[f];
  if (c == 'G' || c == 'C' || c == 'S') {
    const std::string_view word = c == 'G' ? "GET" : c == 'C' ? "CHANGE" : "SCALE";
    std::size_t m = 1;
    while (m < word.size() && look[f + m] == word[m]) ++m;
    if (look[f + m] != ' ') return false;
    command = word;
    after = f + m + 1;
    return true;
  }
  const std::string_view rest = std::string_view(look).substr(f);
  if (rest.substr(0, 3) == "ON ") {
    command = "ON";
    after = f + 3;
  } else if (rest.substr(0, 3) == "OF ") {
    command = "OFF";
    after = f + 3;
  } else if (rest.substr(0, 4) == "OFF ") {
    command = "OFF";
    after = f + 4;
  } else {
    return false;
  }
  return true;
}

void own_error(std::string_view text, std::int32_t number, std::int32_t& error) {
  SETERX(padded(text, kLine), 3, number, "PARAMC");
  error = number;
}

// The submodel a GET statement names: the main model for "0", else the path
// resolved below the main model; 0 when it does not resolve.
std::int32_t get_submodel(std::string_view path) {
  if (path == "0") return 1;
  const std::string text = std::string(path) + ":";
  std::int32_t position = 1, result = 0, status = 0;
  LSMINT(gar_modeldirectory, kDirWords, FLAGS.NumSubmodels, 0, 1, gar_modelnames, text,
         static_cast<std::int32_t>(text.size()), position, result, status);
  return status == 0 ? result : 0;
}

}  // namespace

int read_par_line(std::int32_t par_unit, std::string& line, std::string_view routine) {
  bool cut = false;
  int io = unit_read_line(par_unit, line, kLine, cut);
  if (io == 0 && cut) {
    // Cutting would change the statement (a "+ 5" past the kept columns
    // dropped silently): the line is refused instead.
    const std::string number = std::to_string(unit_records_read(par_unit));
    SETERX("Parameter case file line longer than " + std::to_string(kLine) + " characters@Line " + number + " of " +
               unit_file_name(par_unit) + " goes on past column " + std::to_string(kLine) +
               "@The line begins: " + line.substr(0, 60),
           3, 1, routine);
    io = kIoLongRecord;
  }
  line = padded(io == 0 ? line : std::string(), kLine);
  return io;
}

void PARRD(std::int32_t par_unit, std::int32_t print_unit, Text<7>& command, std::int32_t& io_status,
           TextRef text, std::int32_t& length, std::int32_t& status) {
  std::int32_t inquote = 0;
  std::string line;
  LoopGuard guard("PARRD");
  for (;;) {
    guard.tick();
    command = "";
    io_status = read_par_line(par_unit, line, "PARRD");
    if (io_status > 0) {
      status = 1;
      SETERX("Error reading from Parameter case file", 3, 1, "PARRD");
      return;
    }
    if (io_status < 0) return;
    const std::size_t f = line.find_first_not_of(' ');
    if (f == std::string::npos || line[f] == '#') continue;
    if (line[f] == '!') {
      SDBLKH(line, inquote, text, length);
      command = "NewCase";
      return;
    }
    std::size_t after = 0;
    if (!command_word(line, f, command, after)) {
      command = "";
      status = 2;
      SETERX(padded("Unrecognised Parameter Case command@" + line, 150), 3, 2, "PARRD");
      return;
    }
    SDBLKH(std::string_view(line).substr(std::min(after, line.size())), inquote, text, length);
    unit_write_line(print_unit, concat(" ", command.str(), " ", text.view().substr(0, length)));
    return;
  }
}

void PARAMC(std::int32_t par_unit, std::int32_t print_unit, std::int32_t& status, std::int32_t& end_flag,
            TextRef held, std::int32_t& held_length) {
  status = 0;
  std::int32_t current_submodel = 1;
  std::string line(kLine, ' ');
  LoopGuard guard("PARAMC");
  for (;;) {
    guard.tick();
    Text<7> command;
    std::int32_t io = 0, statement_status = 0, error = 0, length = 0;
    PARRD(par_unit, print_unit, command, io, line, length, statement_status);
    const std::string_view text = std::string_view(line).substr(0, static_cast<std::size_t>(length));
    if (command == "NewCase") {
      held.assign(line);
      held_length = length;
      end_flag = io;
      return;
    }
    if (command == "GET") {
      current_submodel = get_submodel(text);
      if (current_submodel == 0) {
        current_submodel = 1;
        own_error("Unrecognised submodel name@" + std::string(text), 1, error);
      }
    } else if (command == "ON" || command == "OFF") {
      apply_on_off(command, text, current_submodel, statement_status, error);
    } else if (command == "CHANGE" || command == "SCALE") {
      apply_change_or_scale(command.trimmed(), text, current_submodel, statement_status, error);
    }
    if (statement_status != 0 || error != 0) ++status;
    if (io != 0) {
      end_flag = io;
      return;
    }
  }
}

}  // namespace tna
