// The unit table: unit numbers mapped to open files, standard output or an
// in-memory capture. The print unit connected to a file takes the process's
// standard output with it, and gives it back when it is closed.
#include "platform/units.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <sys/stat.h>

#include "platform/text.h"

namespace tna {
namespace {

struct Unit {
  std::FILE* file = nullptr;
  std::string name;
  bool formatted = true;
  bool is_stdout = false;     // writes through the stdio stream of standard output
  bool moved_stdout = false;  // the print unit on a file that standard output was moved onto
  bool scratch = false;
  bool blank_zero = false;
  bool record_open = false;   // a formatted record left open by unit_write_open
  bool last_was_write = false;
  bool capture = false;
  std::string captured;
  int failed = 0;  // the first failed write of a formatted unit, kept to its close
  bool whole_records = false;  // text held below until a flush hands it over in one write
  std::string held;
  std::int64_t records_read = 0;
};

OutputFailureHook output_failure_hook = nullptr;
bool standard_output_lost_told = false;

std::map<int, Unit>& table() {
  static std::map<int, Unit> t = [] {
    std::map<int, Unit> m;
    Unit u;
    u.file = stdout;
    u.is_stdout = true;
    u.name = "stdout";
    m[kStdoutUnit] = u;
    return m;
  }();
  return t;
}

Unit* find(int unit) {
  auto it = table().find(unit);
  if (it == table().end()) return nullptr;
  if (!it->second.file && !it->second.capture) return nullptr;
  return &it->second;
}

std::string upper_trim(std::string_view s) {
  std::string r(trim_right(s));
  while (!r.empty() && r.front() == ' ') r.erase(r.begin());
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

// Only a regular file has an end to cut; a device (/dev/null) takes the
// records as they come.
bool regular_file(std::FILE* file) {
  struct stat st {};
  return ::fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode);
}

// Fortran sequential semantics: a write after a read or a positioning makes
// the written record the last of the file.
int prepare_write(Unit& u) {
  if (u.capture || u.is_stdout || u.last_was_write) return 0;
  if (std::fflush(u.file) != 0) return errno ? errno : EIO;
  long pos = std::ftell(u.file);
  if (regular_file(u.file) && pos >= 0 && ftruncate(fileno(u.file), pos) != 0) return errno ? errno : EIO;
  std::fseek(u.file, pos, SEEK_SET);
  u.last_was_write = true;
  return 0;
}

int put(Unit& u, const void* data, std::size_t n) {
  if (u.capture) {
    u.captured.append(static_cast<const char*>(data), n);
    return 0;
  }
  if (u.whole_records) {
    u.held.append(static_cast<const char*>(data), n);
    return 0;
  }
  errno = 0;
  if (n && std::fwrite(data, 1, n, u.file) != n) {
    const int rc = errno ? errno : EIO;
    if (u.failed == 0) u.failed = rc;
    return rc;
  }
  return 0;
}

// Standard output that cannot be written cannot carry the message saying
// so: standard error takes it, as one line, once, whether the loss is found
// by a write, by a flush or only at the end of the process (the last printed
// text, a message box that ended the run among it, held until then).
void tell_standard_output_lost(int io) {
  if (standard_output_lost_told) return;
  standard_output_lost_told = true;
  std::fprintf(stderr, "Output lost: cannot write to standard output: Ending the run: %s\n", io_error_text(io).c_str());
  std::fflush(stderr);
}

// Tells the hook of lost output; the caller returns at once after it, as the
// hook may reconnect or close units.
void tell_output_failure(int unit, const std::string& name, int io) {
  if (io == 0) return;
  if (unit == kStdoutUnit && name == "stdout") tell_standard_output_lost(io);
  if (output_failure_hook != nullptr) output_failure_hook(unit, name, io);
}

// The print unit connected to a file moves the process's standard output
// (descriptor 1) onto the file, so that the file takes everything the program
// writes to standard output meanwhile, in the order it was written: the
// printers' lines, the model program's printf and std::cout. The descriptor
// standard output had is kept here to be given back.
int standard_output_kept = -1;

// Hands what is buffered for standard output to the descriptor it goes to
// now; the I/O status, EIO for a write that failed earlier (a printf whose
// status nobody took). The stdio stream goes first: a std::cout flush would
// flush it too, and take the status of a failure with it.
int flush_standard_output() {
  errno = 0;
  int rc = std::fflush(stdout) != 0 ? (errno ? errno : EIO) : 0;
  std::cout.flush();  // its own buffer, where the program unsynchronised it from stdio
  if (rc == 0 && std::fflush(stdout) != 0) rc = errno ? errno : EIO;
  if (rc == 0 && std::ferror(stdout)) rc = EIO;
  return rc;
}

// The print unit on the named file, standard output moved onto it. Text
// still buffered for standard output goes where it was written first.
int move_standard_output(const std::string& path, std::string_view status, Unit& u) {
  if (const int rc = flush_standard_output(); rc != 0) {
    __fpurge(stdout);
    std::clearerr(stdout);
    tell_output_failure(kStdoutUnit, "stdout", rc);
    return rc;
  }
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (status == "NEW" ? O_EXCL : O_TRUNC);
  errno = 0;
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return errno ? errno : EIO;
  if (standard_output_kept < 0) standard_output_kept = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (standard_output_kept < 0 || ::dup2(fd, STDOUT_FILENO) < 0) {
    const int rc = errno ? errno : EIO;
    ::close(fd);
    return rc;
  }
  ::close(fd);
  u.file = stdout;
  u.is_stdout = true;
  u.moved_stdout = true;
  u.name = path;
  return 0;
}

// Gives standard output back after the print unit's file: what is buffered
// for it is handed to the file first, and text that did not reach the file
// is dropped rather than written to standard output. The unit's kept
// failure, 0 when all its text reached the file.
int give_back_standard_output(Unit& u) {
  if (u.record_open) put(u, "\n", 1);
  if (const int rc = flush_standard_output(); rc != 0 && u.failed == 0) u.failed = rc;
  __fpurge(stdout);
  std::clearerr(stdout);
  if (standard_output_kept >= 0) {
    ::dup2(standard_output_kept, STDOUT_FILENO);
    ::close(standard_output_kept);
    standard_output_kept = -1;
  }
  u.moved_stdout = false;
  return u.failed;
}

// A formatted unit whose text goes to a file or to standard output.
bool writes_text(const Unit& u) { return u.formatted && !u.capture && u.file != nullptr; }

// Hands the text a whole-record unit holds to its file. The stream is
// unbuffered, so the text goes in one write: a process that ends at any
// moment leaves the records before it whole and none of it in part. A write
// that fails or stops short (a full disk, a file-size limit) may have left
// part of it: the file is cut back to where the text began, its last whole
// record.
void hand_over(Unit& u) {
  if (u.held.empty()) return;
  const long start = std::ftell(u.file);
  errno = 0;
  if (std::fwrite(u.held.data(), 1, u.held.size(), u.file) != u.held.size()) {
    if (u.failed == 0) u.failed = errno ? errno : EIO;
    if (start >= 0 && regular_file(u.file) && ftruncate(fileno(u.file), start) == 0) {
      std::fseek(u.file, start, SEEK_SET);
    }
  }
  u.held.clear();
}

// Flushes a unit's buffered text; the status of the flush, else the kept
// failure of an earlier write.
int flush_text(Unit& u) {
  hand_over(u);
  int rc = 0;
  if (u.is_stdout) {
    rc = flush_standard_output();
  } else {
    errno = 0;
    if (std::fflush(u.file) != 0) rc = errno ? errno : EIO;
  }
  if (rc != 0 && u.failed == 0) u.failed = rc;
  return u.failed;
}

void put_le32(unsigned char* p, std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}
std::int32_t get_le32(const unsigned char* p) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return static_cast<std::int32_t>(u);
}

// file_use_refusal for a file known to exist.
int refusal(const struct stat& st, FileUse use) {
  if (S_ISREG(st.st_mode)) return 0;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  return use == FileUse::Write && S_ISCHR(st.st_mode) ? 0 : kIoNotRegular;
}

}  // namespace

const char* file_kind_text(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  return "a special file";
}

int file_use_refusal(std::string_view name, FileUse use) {
  const std::string path(trim_right(name));
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? refusal(st, use) : 0;
}

std::string file_refusal_text(std::string_view name, int io, FileUse use) {
  if (io != kIoNotRegular && io != EISDIR) return {};
  // The file is looked at again for its kind; one that has changed meanwhile
  // is named by the status alone.
  const std::string path(trim_right(name));
  struct stat st {};
  const char* kind = io == EISDIR ? "a directory" : "a pipe or a device";
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) kind = file_kind_text(st.st_mode);
  const char* refused = use == FileUse::Read    ? "is not read"
                        : use == FileUse::Write ? "is not written"
                                                : "cannot keep what the run writes to read it back";
  return concat("The file is not a regular file (", kind, ") and ", refused);
}

int unit_open(int unit, std::string_view name, std::string_view form, std::string_view status,
              bool blank_as_zero, bool read_back) {
  const std::string f = upper_trim(form);
  const std::string s = upper_trim(status);
  if (unit < 0 || (f != "FORMATTED" && f != "UNFORMATTED")) return kIoBadArgument;
  if (s != "OLD" && s != "NEW" && s != "UNKNOWN" && s != "REPLACE" && s != "SCRATCH") return kIoBadArgument;
  unit_close(unit, "KEEP");
  const std::string path(trim_right(name));
  std::FILE* fp = nullptr;
  errno = 0;
  if (s == "SCRATCH") {
    fp = std::tmpfile();
  } else {
    if (path.empty()) return ENOENT;
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists) {
      const FileUse use = read_back ? FileUse::ReadBack : s == "OLD" ? FileUse::Read : FileUse::Write;
      if (const int refused = refusal(st, use)) return refused;
    }
    if (s == "OLD" && !exists) return ENOENT;
    if (s == "NEW" && exists) return EEXIST;
    if (unit == kStdoutUnit && f == "FORMATTED" && s != "OLD") {
      Unit u;
      if (const int rc = move_standard_output(path, s, u); rc != 0) return rc;
      table()[unit] = u;
      return 0;
    }
    if (s == "REPLACE" || !exists) {
      fp = std::fopen(path.c_str(), "w+b");
    } else {
      fp = std::fopen(path.c_str(), "r+b");
      if (!fp && errno == EACCES) fp = std::fopen(path.c_str(), "rb");
    }
  }
  if (!fp) return errno ? errno : EIO;
  Unit u;
  u.file = fp;
  u.name = path;
  u.formatted = (f == "FORMATTED");
  u.scratch = (s == "SCRATCH");
  u.blank_zero = blank_as_zero;
  table()[unit] = u;
  return 0;
}

int unit_close(int unit, std::string_view status) {
  auto it = table().find(unit);
  if (it == table().end()) return 0;
  Unit& u = it->second;
  if (u.capture) {
    u.capture = false;
    u.captured.clear();
  }
  int rc = 0;
  int lost = 0;  // text of a formatted unit that did not reach its file
  const std::string name = u.name;
  if (u.file && !u.is_stdout) {
    if (u.formatted && u.record_open) put(u, "\n", 1);
    hand_over(u);
    errno = 0;
    if (std::fclose(u.file) != 0) rc = errno ? errno : EIO;
    if (u.formatted) lost = rc != 0 ? rc : u.failed;
    if (rc == 0) rc = lost;
    if (upper_trim(status) == "DELETE" && !u.scratch && !u.name.empty()) {
      if (std::remove(u.name.c_str()) != 0 && rc == 0) rc = errno ? errno : EIO;
    }
  } else if (u.moved_stdout) {
    lost = give_back_standard_output(u);
    rc = lost;
  } else if (u.is_stdout && u.record_open) {
    put(u, "\n", 1);
  }
  table().erase(it);
  if (unit == kStdoutUnit) {
    Unit s;
    s.file = stdout;
    s.is_stdout = true;
    s.name = "stdout";
    table()[kStdoutUnit] = s;
  }
  tell_output_failure(unit, name, lost);
  return rc;
}

int unit_rewind(int unit) {
  Unit* u = find(unit);
  if (!u) return kIoNotOpen;
  if (u->capture || u->is_stdout) return 0;
  if (u->record_open) {
    put(*u, "\n", 1);
    u->record_open = false;
  }
  hand_over(*u);
  std::fflush(u->file);
  if (std::fseek(u->file, 0, SEEK_SET) != 0) return errno ? errno : EIO;
  u->last_was_write = false;
  u->records_read = 0;
  return 0;
}

int unit_flush(int unit) {
  Unit* u = find(unit);
  if (!u) return kIoNotOpen;
  if (u->capture) return 0;
  if (!u->formatted) return std::fflush(u->file) == 0 ? 0 : (errno ? errno : EIO);
  const int rc = flush_text(*u);
  if (rc != 0) tell_output_failure(unit, u->name, rc);
  return rc;
}

int unit_hold_records(int unit) {
  Unit* u = find(unit);
  if (!u || u->capture || u->is_stdout) return kIoNotOpen;
  if (!u->formatted) return kIoWrongForm;
  if (u->whole_records) return 0;
  if (std::fflush(u->file) != 0 || std::setvbuf(u->file, nullptr, _IONBF, 0) != 0) return errno ? errno : EIO;
  u->whole_records = true;
  return 0;
}

bool unit_is_open(int unit) { return find(unit) != nullptr; }

int unit_write_failure(int unit) {
  Unit* u = find(unit);
  return u ? u->failed : 0;
}

bool unit_blank_as_zero(int unit) {
  Unit* u = find(unit);
  return u && u->blank_zero;
}

std::string unit_file_name(int unit) {
  Unit* u = find(unit);
  return u ? u->name : std::string();
}

int file_exists(std::string_view name, bool& exists) {
  const std::string path(trim_right(name));
  struct stat st {};
  errno = 0;
  if (::stat(path.c_str(), &st) == 0) {
    exists = true;
    return 0;
  }
  exists = false;
  if (errno == ENOENT || errno == ENOTDIR) return 0;
  return errno ? errno : EIO;
}

int file_remove(std::string_view name) {
  const std::string path(trim_right(name));
  errno = 0;
  return ::unlink(path.c_str()) == 0 ? 0 : (errno ? errno : EIO);
}

std::string file_reached(std::string_view name) {
  const std::string path(trim_right(name));
  char* reached = ::realpath(path.c_str(), nullptr);
  if (reached == nullptr) return {};
  std::string result(reached);
  std::free(reached);
  return result;
}

std::string io_error_text(int io) { return concat("I/O error ", std::to_string(io), ": ", std::strerror(io)); }

namespace {

// One formatted write; a failure of the print unit goes to the hook at once,
// since none of its writers looks at the status. The other units keep it for
// their callers and for their flush and close.
int write_text(int unit, std::string_view text, bool end_record) {
  Unit* u = find(unit);
  if (!u) return kIoNotOpen;
  if (!u->formatted) return kIoWrongForm;
  int rc = prepare_write(*u);
  if (rc == 0) rc = put(*u, text.data(), text.size());
  if (rc == 0 && end_record) rc = put(*u, "\n", 1);
  if (rc == 0) {
    u->record_open = !end_record;
    return 0;
  }
  if (u->failed == 0) u->failed = rc;
  if (unit == kStdoutUnit && !u->capture) tell_output_failure(unit, u->name, rc);
  return rc;
}

}  // namespace

int unit_write_line(int unit, std::string_view text) { return write_text(unit, text, true); }

int unit_write_open(int unit, std::string_view text) { return write_text(unit, text, false); }

int unit_read_line(int unit, std::string& line, std::size_t keep, bool& cut) {
  cut = false;
  Unit* u = find(unit);
  if (!u || u->capture || u->is_stdout) return kIoNotOpen;
  if (!u->formatted) return kIoWrongForm;
  if (u->last_was_write) {
    hand_over(*u);
    std::fflush(u->file);
    u->last_was_write = false;
  }
  line.clear();
  int c;
  bool any = false;
  std::size_t skipped = 0;
  while ((c = std::fgetc(u->file)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line.size() < keep) {
      line.push_back(static_cast<char>(c));
    } else {
      ++skipped;
      if (c != ' ' && c != '\t' && c != '\r') cut = true;
    }
  }
  if (!any) return std::ferror(u->file) ? EIO : kIoEnd;
  ++u->records_read;
  if (skipped == 0 && !line.empty() && line.back() == '\r') line.pop_back();
  return 0;
}

int unit_write_record(int unit, const void* data, std::size_t nbytes) {
  Unit* u = find(unit);
  if (!u) return kIoNotOpen;
  if (u->formatted) return kIoWrongForm;
  if (nbytes > 0x7fffffffu) return kIoBadArgument;
  if (int rc = prepare_write(*u)) return rc;
  unsigned char len[4];
  put_le32(len, static_cast<std::int32_t>(nbytes));
  if (int rc = put(*u, len, 4)) return rc;
  if (int rc = put(*u, data, nbytes)) return rc;
  return put(*u, len, 4);
}

int unit_read_record(int unit, std::vector<unsigned char>& record) {
  Unit* u = find(unit);
  if (!u || u->capture) return kIoNotOpen;
  if (u->formatted) return kIoWrongForm;
  if (u->last_was_write) {
    hand_over(*u);
    std::fflush(u->file);
    u->last_was_write = false;
  }
  unsigned char len[4];
  const std::size_t got = std::fread(len, 1, 4, u->file);
  if (got == 0) return std::ferror(u->file) ? EIO : kIoEnd;
  if (got != 4) return kIoBadFraming;
  const std::int32_t n = get_le32(len);
  if (n < 0) return kIoBadFraming;
  // Refuse a count larger than what is left of the file before allocating.
  const long here = std::ftell(u->file);
  struct stat st {};
  if (here >= 0 && ::fstat(fileno(u->file), &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<long long>(n) + 4 > static_cast<long long>(st.st_size) - here) {
    return kIoBadFraming;
  }
  record.resize(static_cast<std::size_t>(n));
  if (n > 0 && std::fread(record.data(), 1, static_cast<std::size_t>(n), u->file) != static_cast<std::size_t>(n)) {
    return kIoBadFraming;
  }
  unsigned char tail[4];
  if (std::fread(tail, 1, 4, u->file) != 4 || get_le32(tail) != n) return kIoBadFraming;
  return 0;
}

void unit_capture(int unit) {
  Unit& u = table()[unit];
  if (u.file && u.record_open && !u.capture) {
    put(u, "\n", 1);
    u.record_open = false;
  }
  u.capture = true;
  u.captured.clear();
}

std::string unit_captured(int unit) {
  auto it = table().find(unit);
  return it == table().end() ? std::string() : it->second.captured;
}

void unit_release_capture(int unit) {
  auto it = table().find(unit);
  if (it == table().end()) return;
  it->second.capture = false;
  it->second.captured.clear();
  it->second.record_open = false;
  if (!it->second.file) table().erase(it);
}

std::int64_t unit_records_read(int unit) {
  Unit* u = find(unit);
  return u ? u->records_read : 0;
}

void set_output_failure_hook(OutputFailureHook hook) { output_failure_hook = hook; }

int units_flush_all() {
  std::vector<int> units;
  for (auto& [n, u] : table()) {
    if (writes_text(u)) units.push_back(n);
  }
  for (int n : units) {
    Unit* u = find(n);
    if (u == nullptr || !writes_text(*u)) continue;
    if (const int rc = flush_text(*u); rc != 0) {
      tell_output_failure(n, u->name, rc);
      return rc;
    }
  }
  return 0;
}

std::string units_close_all_at_exit() {
  std::string lost;
  const auto note = [&lost](const Unit& u, bool failed) {
    if ((failed || u.failed != 0) && u.formatted && lost.empty()) lost = u.name;
  };
  for (auto& [n, u] : table()) {
    if (u.file && !u.is_stdout) {
      if (u.formatted && u.record_open) put(u, "\n", 1);
      hand_over(u);
      note(u, std::fclose(u.file) != 0);
      u.file = nullptr;
    } else if (u.moved_stdout) {
      note(u, give_back_standard_output(u) != 0);
      u.file = nullptr;
    } else if (u.is_stdout && u.file) {
      if (u.record_open) std::fputc('\n', stdout);
      errno = 0;
      const bool failed = std::fflush(stdout) != 0;
      if (failed) tell_standard_output_lost(errno ? errno : EIO);
      note(u, failed);
    }
  }
  return lost;
}

void units_reset() {
  std::vector<int> open;
  for (auto& [n, u] : table()) open.push_back(n);
  for (int n : open) unit_close(n, "KEEP");
  table().erase(kStdoutUnit);
  standard_output_lost_told = false;
  Unit s;
  s.file = stdout;
  s.is_stdout = true;
  s.name = "stdout";
  table()[kStdoutUnit] = s;
}

}  // namespace tna
