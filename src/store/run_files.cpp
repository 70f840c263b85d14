// Run-file names, sequential open and close with their SYSTEM ERROR boxes,
// and the date and time texts.
#include "store/run_files.h"


#include "platform/clock.h"
#include "platform/edit.h"
#include "platform/units.h"
#include "store/messages.h"

namespace tna {

namespace {
// Name of the I/O layer shown in the open and close messages.
constexpr const char* kIoRunTime = "POSIX";

std::string io_hint(std::int32_t unit, std::int32_t status) {
  std::string t = "Unit no.=" + edit_I(unit, 3) + ",  " + kIoRunTime + " I/O error =" + edit_I(status, 4) +
                  std::string(13, ' ') + "For an explanation: see your " + kIoRunTime + " Manual";
  return t;
}
}  // namespace

// Position matters: SFLNAM writes entry i of this table as files(i), so an extension inserted in
// the middle shifts every name after it.
const char* const kRunFileExtensions[23] = {".MDB", ".log", ".f",   ".lgf", ".SCA", ".SCB", ".SCC", ".SCD",
                                            ".SCE", ".DMP", ".RST", ".PAR", ".COM", ".SCF", ".D0",  ".INP",
                                            ".ELM", ".DAT", ".SCR", ".MON", ".UNF", ".TRA", ".h"};

// Every refusal comes before the first write, so files is untouched unless status is 0: 1 means n
// is beyond the table, -1 a blank name, a blank inside it, or too little room.
void SFLNAM(std::string_view name, std::int32_t n, Slice1<char> files, std::int32_t length, std::int32_t& status) {
  status = 0;
  if (n > 23) {
    status = 1;
    return;
  }
  if (trim_right(name).empty()) {
    status = -1;
    return;
  }
  // Names count to eight characters. The four added blanks guarantee that find succeeds: "PUMP"
  // gives k = 5, a full eight-character name k = 9.
  const std::string work = padded(name.substr(0, std::min<std::size_t>(8, name.size())), 8) + "    ";
  const std::size_t k = work.find(' ') + 1;  // 1 to 9
  // Text after the first blank, as in "A B", is refused rather than silently dropped from the
  // stem.
  for (std::size_t i = k; i < work.size(); ++i) {
    if (work[i] != ' ') {
      status = -1;
      return;
    }
  }
  // The stem has k - 1 characters and the longest extension four, dot included, so "PUMP" needs
  // length 8.
  if (static_cast<std::int64_t>(k) + 3 > length) {
    status = -1;
    return;
  }
  if (n > 0 && files.size() < static_cast<std::int64_t>(n) * length) {
    status = -1;
    return;
  }
  const std::string stem = work.substr(0, k - 1);
  for (std::int32_t i = 1; i <= n; ++i) {
    set_text(&files((i - 1) * static_cast<std::int64_t>(length) + 1), length,
             stem + std::string(trim_right(kRunFileExtensions[i - 1])));
  }
}

// Stops at the first name that exists or whose test fails; blank names are passed over, so a list
// of blanks gives exists false with status 0.
void SFLXST(const std::string_view* names, std::int32_t n, bool& exists, std::int32_t& status) {
  exists = false;
  status = 0;
  LoopGuard guard("SFLXST");
  for (std::int32_t i = 0; i < n; ++i) {
    guard.tick();
    const std::string_view nm = trim_right(names[i].substr(0, std::min<std::size_t>(256, names[i].size())));
    if (nm.empty()) continue;
    status = file_exists(nm, exists);
    if (exists || status != 0) return;
  }
}

void SOPSQ(std::string_view name, std::string_view form, std::string_view state, std::int32_t unit,
           std::int32_t& status, bool read_back) {
  status = 0;
  if (trim_right(name).empty()) {
    status = 1;
    return;
  }
  const std::string_view fitted = name.substr(0, std::min<std::size_t>(255, name.size()));
  const bool formatted = text_equal(form, "FORMATTED");
  status = unit_open(unit, fitted, form, state, formatted, read_back);
  if (status == 0) {
    // Reading starts at the beginning of the file; a failed rewind is returned in status without a
    // box.
    if (text_equal(state, "UNKNOWN") || text_equal(state, "OLD")) status = unit_rewind(unit);
    return;
  }
  std::string shown(fitted.substr(0, fitted.find(' ')));
  if (shown.size() > 90) shown.resize(90);
  std::string text = "Error opening file@File name = \"" + shown + "\",  " + io_hint(unit, status);
  // Cut before the refusal reason is added, so a long file name cannot push that reason out.
  if (text.size() > 220) text.resize(220);
  const FileUse use = read_back ? FileUse::ReadBack : text_equal(state, "OLD") ? FileUse::Read : FileUse::Write;
  const std::string why = file_refusal_text(fitted, status, use);
  if (!why.empty()) text += "@" + why;
  std::int32_t severity = 1;
  ERRNEW(text, severity, 1, "SOPSQ");
}

void SCLFIL(std::string_view state, std::int32_t unit, std::int32_t& status) {
  // Asked for before the close, because the message needs the name and a closed unit may no longer
  // give it.
  const std::string name = unit_file_name(unit);
  status = unit_close(unit, state);
  if (status == 0) return;
  std::string_view shown(name);
  // A directory in brackets is not shown: "[RUN]A.DAT" becomes "A.DAT".
  if (auto b = shown.find(']'); b != std::string_view::npos) shown.remove_prefix(b + 1);
  shown = shown.substr(0, shown.find(' '));
  std::string s(shown.substr(0, std::min<std::size_t>(75, shown.size())));
  std::string text = "File closing error has occurred@File name = \"" + s + "\",  " + io_hint(unit, status);
  if (text.size() > 220) text.resize(220);
  std::int32_t severity = 1;
  ERRNEW(text, severity, 1, "SCLFIL");
}

void WRITEH(std::int32_t unit, std::string_view text, std::int32_t& status) { status = unit_write_open(unit, text); }

std::string ZDAYDT() {
  static const char* const months[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
  const DateTime d = clock_now();
  // A month outside 1 to 12 reads as January instead of indexing past the table.
  const int m = (d.month >= 1 && d.month <= 12) ? d.month : 1;
  return edit_I(d.day, 2, 2) + " " + padded(months[m - 1], 9) + " " + edit_I(d.year, 4, 4);
}

std::string ZDAYTM() {
  const DateTime d = clock_now();
  return edit_I(d.hour, 2, 2) + ":" + edit_I(d.minute, 2, 2) + ":" + edit_I(d.second, 2, 2);
}

}  // namespace tna
