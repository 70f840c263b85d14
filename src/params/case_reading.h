// Reading the statements of a parameter case: PARRD reads one statement line
// (command word, compacted text, echo on the print unit), PARAMC reads the
// statements of one case up to the next case header or the end of the file,
// keeping the current submodel (GET) and the count of failed statements.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text.h"
#include "store/text_services.h"

namespace tna {

// Reads lines until a statement, a case header, a read failure or the end of
// the file. command: "GET", "CHANGE", "SCALE", "ON", "OFF", "NewCase" for a
// case header (text: the whole compacted line), blank when nothing was
// recognised. io_status: 0, negative at the end of the file, positive after a
// read failure. status is set only on failure: 1 read failure, 2 unrecognised
// command (both reported), so the caller passes 0.
void PARRD(std::int32_t par_unit, std::int32_t print_unit, Text<7>& command, std::int32_t& io_status,
           TextRef text, std::int32_t& length, std::int32_t& status);

// Applies the statements of one case. status := the number of statements
// that failed; end_flag := the I/O status of the last read (0 when a case
// header ended the case, which is left in held / held_length).
void PARAMC(std::int32_t par_unit, std::int32_t print_unit, std::int32_t& status, std::int32_t& end_flag,
            TextRef held, std::int32_t& held_length);

// Reads one record of the parameter-case file as a line of 256 characters
// (a shorter one blank padded, a longer one cut of its blanks); returns the
// I/O status. A line that goes on past column 256 with anything but blanks is
// refused with a message under routine's name naming the line, and the
// status kIoLongRecord.
int read_par_line(std::int32_t par_unit, std::string& line, std::string_view routine);

}  // namespace tna
