// Numbered units: the run's files are reached by unit number, as the model
// program and the printers expect. Unit 6 is standard output until it is
// reconnected to a file, which then takes the process's standard output
// itself (printf and std::cout too) until unit 6 is closed. Formatted units
// hold text records (lines); unformatted units hold record files whose
// records are framed by a 4-byte little-endian byte count before and after.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tna {

// I/O status values. 0 is success, -1 end of file; positive values are
// failures (errno values for failures of the operating system).
inline constexpr int kIoEnd = -1;
inline constexpr int kIoShortRecord = 5001;   // a read asked for more than the record holds
inline constexpr int kIoNotOpen = 5002;       // the unit is not connected
inline constexpr int kIoBadFraming = 5003;    // a record file whose framing is broken
inline constexpr int kIoBadArgument = 5004;   // bad form or status word, or a bad unit
inline constexpr int kIoWrongForm = 5005;     // formatted access to an unformatted unit or back
inline constexpr int kIoNotRegular = 5006;    // an existing file of a kind the run does not open (a pipe, a device)
inline constexpr int kIoLongRecord = 5007;    // a text record longer than its reader keeps

inline constexpr int kStdoutUnit = 6;

// What a run opens a file for: to read it, to write it, or to write it and
// read back what it wrote (the state snapshot).
enum class FileUse { Read, Write, ReadBack };

// Whether an existing file is of a kind the run may open for use; every
// opener of a run file asks before it opens (the unit table, and the HDF5
// opens, which give no way to open without waiting). 0 when nothing of that
// name exists (the opener finds out itself) or it is a regular file, or,
// for writing only, a character device (/dev/null takes the output, /dev/full
// refuses it at once with an error the writer reports); EISDIR for a
// directory; kIoNotRegular for anything else: a named pipe blocks the open or
// the first read for ever, an input device such as /dev/zero never ends, and
// a device gives back nothing of what was written to it.
int file_use_refusal(std::string_view name, FileUse use);
// Why the file name was refused with io (EISDIR or kIoNotRegular), as one
// part of a message saying what the file is ("a directory", "a named pipe",
// "a socket", "a character device"); empty for any other status.
std::string file_refusal_text(std::string_view name, int io, FileUse use);
// What a file other than a regular one is, in words ("a directory", "a named
// pipe", "a socket", "a character device", "a block device").
const char* file_kind_text(mode_t mode);

// Opens the named file on unit. form: "FORMATTED" or "UNFORMATTED"; status:
// "OLD" (must exist; read), "NEW" (must not exist), "UNKNOWN", "REPLACE"
// (written; REPLACE empties an existing file), "SCRATCH". An existing file is
// opened only when file_use_refusal allows it for the status's use, or for
// FileUse::ReadBack when read_back is set. An open unit is closed first.
// Unit 6 opened formatted for writing (not OLD, not SCRATCH) moves the
// process's standard output (descriptor 1) onto the file, emptied as it is
// opened, after the text buffered for it so far has gone where it was written.
// Returns the I/O status.
int unit_open(int unit, std::string_view name, std::string_view form, std::string_view status,
              bool blank_as_zero = false, bool read_back = false);
// Closes unit with "KEEP" or "DELETE". Closing a unit that is not open does
// nothing and returns 0. Closing unit 6 reconnects it to standard output,
// given back to the process after the file has taken what was buffered for
// it.
int unit_close(int unit, std::string_view status = "KEEP");
int unit_rewind(int unit);
int unit_flush(int unit);
// From here on the unit's text reaches its file a record at a time: what is
// written is held until unit_flush (or the close) hands it over in one write,
// so that a process ended at any moment, even by a second stop signal that
// allows no close, leaves every record before it whole and no part of the
// one being written. For files read record by record (the parameter cases'
// CSV rows and GFF time records); a formatted unit on a file only.
int unit_hold_records(int unit);
bool unit_is_open(int unit);
// The first failed write, flush or close kept on the unit (an I/O status),
// 0 when none or the unit is not open.
int unit_write_failure(int unit);
bool unit_blank_as_zero(int unit);
// The name of the file on the unit; blank when none.
std::string unit_file_name(int unit);
// Tests whether a named file exists; returns the I/O status of the test.
int file_exists(std::string_view name, bool& exists);
// Removes the named file (a link, not what it points to); the I/O status.
int file_remove(std::string_view name);
// The path of the file a name reaches through any links (the name itself
// when it is no link); empty when it reaches no file.
std::string file_reached(std::string_view name);
// A system error as one part of a message: "I/O error 28: No space left on
// device".
std::string io_error_text(int io);

// Formatted output. unit_write_line ends the record; unit_write_open leaves it
// open, so the next write continues the same line.
int unit_write_line(int unit, std::string_view text);
int unit_write_open(int unit, std::string_view text);
// Formatted input: the next record, without its line end. At most keep
// characters are stored; the rest of the record is skipped while it is read,
// never held, and cut tells whether any of it was other than blanks, tabs or
// a carriage return.
int unit_read_line(int unit, std::string& line, std::size_t keep, bool& cut);
// The number of records read from the unit since it was opened or rewound.
std::int64_t unit_records_read(int unit);

// Unformatted records.
int unit_write_record(int unit, const void* data, std::size_t nbytes);
int unit_read_record(int unit, std::vector<unsigned char>& record);

// Tests: the unit writes into memory instead of its file until released.
void unit_capture(int unit);
std::string unit_captured(int unit);
void unit_release_capture(int unit);

// Lost output. A failed write, flush or close of a formatted unit is kept on
// the unit; the hook hears of it at once for the print unit (unit 6, whose
// writers take no status) and for every failed flush or close, so that no
// printed or written text is lost without a word. The hook is given the unit,
// its file name and the I/O status; it is expected to end the run. Standard
// output lost is said on standard error first, once, as one line ("Output
// lost: cannot write to standard output: Ending the run: I/O error 28: No
// space left on device"); so it is when its text is found lost only as the
// process ends.
using OutputFailureHook = void (*)(int unit, const std::string& name, int io);
void set_output_failure_hook(OutputFailureHook hook);
// Flushes every formatted unit that writes to a file or standard output; a
// failure, or one kept from an earlier write, goes to the hook. Returns the
// first such I/O status, 0 when all output reached its files.
int units_flush_all();

// Closes every unit (KEEP) after flushing; used at the end of the process.
// Returns the name of the first formatted unit whose output could not be
// written or closed (empty when none): the caller decides the exit code.
std::string units_close_all_at_exit();
// Tests: closes every unit and restores unit 6 to standard output.
void units_reset();

}  // namespace tna
