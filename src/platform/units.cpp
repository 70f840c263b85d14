// The unit table: unit numbers mapped to open files, standard output or an
// in-memory capture.
#include "platform/units.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <sys/stat.h>

#include "platform/text.h"

namespace tna {
namespace {

struct Unit {
  std::FILE* file = nullptr;
  std::string name;
  bool formatted = true;
  bool is_stdout = false;
  bool scratch = false;
  bool blank_zero = false;
  bool record_open = false;   // a formatted record left open by unit_write_open
  bool last_was_write = false;
  bool capture = false;
  std::string captured;
};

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

// Fortran sequential semantics: a write after a read or a positioning makes
// the written record the last of the file.
int prepare_write(Unit& u) {
  if (u.capture || u.is_stdout || u.last_was_write) return 0;
  if (std::fflush(u.file) != 0) return errno ? errno : EIO;
  long pos = std::ftell(u.file);
  if (pos >= 0 && ftruncate(fileno(u.file), pos) != 0) return errno ? errno : EIO;
  std::fseek(u.file, pos, SEEK_SET);
  u.last_was_write = true;
  return 0;
}

int put(Unit& u, const void* data, std::size_t n) {
  if (u.capture) {
    u.captured.append(static_cast<const char*>(data), n);
    return 0;
  }
  if (n && std::fwrite(data, 1, n, u.file) != n) return errno ? errno : EIO;
  return 0;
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

}  // namespace

int unit_open(int unit, std::string_view name, std::string_view form, std::string_view status,
              bool blank_as_zero) {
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
    if (exists && S_ISDIR(st.st_mode)) return EISDIR;
    if (s == "OLD" && !exists) return ENOENT;
    if (s == "NEW" && exists) return EEXIST;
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
  if (u.file && !u.is_stdout) {
    if (u.formatted && u.record_open) put(u, "\n", 1);
    if (std::fclose(u.file) != 0) rc = errno ? errno : EIO;
    if (upper_trim(status) == "DELETE" && !u.scratch && !u.name.empty()) {
      if (std::remove(u.name.c_str()) != 0 && rc == 0) rc = errno ? errno : EIO;
    }
  } else if (u.is_stdout && u.record_open) {
    std::fputc('\n', stdout);
  }
  table().erase(it);
  if (unit == kStdoutUnit) {
    Unit s;
    s.file = stdout;
    s.is_stdout = true;
    s.name = "stdout";
    table()[kStdoutUnit] = s;
  }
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
  std::fflush(u->file);
  if (std::fseek(u->file, 0, SEEK_SET) != 0) return errno ? errno : EIO;
  u->last_was_write = false;
  return 0;
}

int unit_flush(int unit) {
  Unit* u = find(unit);
  if (!u) return kIoNotOpen;
  if (u->capture) return 0;
  return std::fflush(u->file) == 0 ? 0 : (errno ? errno : EIO);
}

bool unit_is_open(int unit) { return find(unit) != nullptr; }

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

int unit_write_line(int unit, std::string_view text) {
  Unit* u = find(unit);
  if (!u) return kIoNotOpen;
  if (!u->formatted) return kIoWrongForm;
  if (int rc = prepare_write(*u)) return rc;
  if (int rc = put(*u, text.data(), text.size())) return rc;
  u->record_open = false;
  return put(*u, "\n", 1);
}

int unit_write_open(int unit, std::string_view text) {
  Unit* u = find(unit);
  if (!u) return kIoNotOpen;
  if (!u->formatted) return kIoWrongForm;
  if (int rc = prepare_write(*u)) return rc;
  u->record_open = true;
  return put(*u, text.data(), text.size());
}

int unit_read_line(int unit, std::string& line) {
  Unit* u = find(unit);
  if (!u || u->capture || u->is_stdout) return kIoNotOpen;
  if (!u->formatted) return kIoWrongForm;
  if (u->last_was_write) {
    std::fflush(u->file);
    u->last_was_write = false;
  }
  line.clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(u->file)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  if (!any) return std::ferror(u->file) ? EIO : kIoEnd;
  if (!line.empty() && line.back() == '\r') line.pop_back();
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

void units_close_all_at_exit() {
  std::fflush(stdout);
  for (auto& [n, u] : table()) {
    if (u.file && !u.is_stdout) {
      if (u.formatted && u.record_open) std::fputc('\n', u.file);
      std::fclose(u.file);
      u.file = nullptr;
    } else if (u.is_stdout && u.record_open) {
      std::fputc('\n', stdout);
    }
  }
  std::fflush(stdout);
}

void units_reset() {
  std::vector<int> open;
  for (auto& [n, u] : table()) open.push_back(n);
  for (int n : open) unit_close(n, "KEEP");
  table().erase(kStdoutUnit);
  Unit s;
  s.file = stdout;
  s.is_stdout = true;
  s.name = "stdout";
  table()[kStdoutUnit] = s;
}

}  // namespace tna
