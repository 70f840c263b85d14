// Formatted text records: edit-descriptor formats read at run time, parsed
// once into a Format and then used to write lists of integers, reals and
// texts as text records, to a unit or into a fixed-length text. Formats that
// the model supplies (row formats of node tables, the real format of GFF
// files) go through the same engine as the printers' own, so every width,
// repeat count and record is bounded here and a malformed format gives an
// I/O status, never a crash.
//
// Edit descriptors: 'literal' and "literal" (a doubled quote stands for one),
// nHtext, nX, Tn, TLn, TRn, /, :, kP, S, SP, SS, BN, BZ (no effect on output),
// A and Aw, Iw and Iw.m, Fw.d, Ew.d, Ew.dEe, Dw.d, ESw.d, ESw.dEe, Gw.d,
// Gw.dEe, with repeat counts and nested groups r(...). Blanks outside
// literals are not significant (F10. 4 is F10.4); letters may be lower case;
// characters after the closing parenthesis are ignored.
//
// A write follows the rules of formatted output: a record per format and one
// more per "/"; output stops at the first data descriptor (or ":") met when
// no item is left; items left at the closing parenthesis start a new record
// from the last top-level group (or the whole format). nX and TRn put blanks
// into the record at once, so "(1X)" is a record of one blank. A number that
// does not fit its field is a field of asterisks.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace tna {

// I/O status values of formatted writes (see units.h for the others).
inline constexpr int kIoBadFormat = 5010;       // not a valid format, or a descriptor it cannot apply
inline constexpr int kIoItemMismatch = 5011;    // an item of a kind its edit descriptor does not take
inline constexpr int kIoRecordOverflow = 5012;  // a record longer than its text or than the record limit
inline constexpr int kIoNoDataDescriptor = 5013;  // items left but no data descriptor to take them

// Bounds of the engine: a count or width above kMaxFormatCount, groups nested
// deeper than kMaxFormatDepth, or a format whose one pass would take more than
// kMaxFormatSteps descriptor steps is not a valid format; a record longer than
// kMaxRecordLength, or a write of more than kMaxWriteLength characters in all,
// fails with kIoRecordOverflow.
inline constexpr int kMaxFormatCount = 32767;
inline constexpr int kMaxFormatDepth = 32;
inline constexpr std::int64_t kMaxFormatSteps = 100000;
inline constexpr std::size_t kMaxRecordLength = 32767;
inline constexpr std::size_t kMaxWriteLength = 1000000;

// One item of an output list: an integer, a real or a text. A text item only
// views its characters, which must outlive the write.
class FormatItem {
 public:
  enum class Kind { Integer, Real, Text };

  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  FormatItem(T v) : kind_(Kind::Integer), i_(static_cast<std::int64_t>(v)) {}  // NOLINT
  template <std::floating_point T>
  FormatItem(T v) : kind_(Kind::Real), r_(static_cast<double>(v)) {}  // NOLINT
  FormatItem(std::string_view s) : kind_(Kind::Text), s_(s) {}        // NOLINT
  FormatItem(const char* s) : kind_(Kind::Text), s_(s) {}             // NOLINT
  FormatItem(const std::string& s) : kind_(Kind::Text), s_(s) {}      // NOLINT
  template <std::size_t N>
  FormatItem(const Text<N>& t) : kind_(Kind::Text), s_(t.view()) {}  // NOLINT

  Kind kind() const { return kind_; }
  std::int64_t integer() const { return i_; }
  double real() const { return r_; }
  std::string_view text() const { return s_; }

 private:
  Kind kind_;
  std::int64_t i_ = 0;
  double r_ = 0.0;
  std::string_view s_;
};

// A parsed format. Construct it once from its text and use it for any number
// of writes; status() tells whether the text was a valid format (a write
// under an invalid one fails with that status and writes nothing).
class Format {
 public:
  Format(std::string_view text);           // NOLINT: a format text stands for its format
  Format(const char* text);                // NOLINT
  Format(const std::string& text);         // NOLINT
  template <std::size_t N>
  Format(const Text<N>& text) : Format(text.view()) {}  // NOLINT

  int status() const { return status_; }
  bool ok() const { return status_ == 0; }

  // Writes items under the format, appending the records to `records`.
  // Returns 0 or the I/O status of the failure; on a failure the records made
  // so far, the last one up to the failing item, are left in `records`.
  int write(std::span<const FormatItem> items, std::vector<std::string>& records) const;

  // One edit descriptor or group of the parsed format.
  struct Node {
    enum class Op : std::uint8_t {
      Literal, Skip, TabTo, TabLeft, Slash, Colon, Scale, SignPlus, SignDefault,  // control
      A, I, F, E, D, ES, G, Group                                                 // data, group
    };
    Op op = Op::Literal;
    int repeat = 1;
    int w = 0;  // width, or the count of Skip, TabTo, TabLeft; A without width: -1
    int d = 0;  // decimals; I: the least digits m (-1 when not given); Scale: k
    int e = 0;  // exponent digits of E, D, ES, G (0 when not given)
    std::string text;            // Literal
    std::vector<Node> children;  // Group
  };

 private:
  std::vector<Node> nodes_;
  std::size_t reversion_ = 0;        // first top-level node of the part used again for items left over
  bool reversion_has_data_ = false;  // that part holds a data descriptor
  int status_ = 0;
};

// Writes items under the format to a unit, one line per record, through
// unit_write_line. On a failure the records made so far are still written,
// then the failure's status is returned.
int write_formatted(int unit, const Format& format, std::span<const FormatItem> items);
template <class... T>
int write_formatted(int unit, const Format& format, const T&... items) {
  const std::array<FormatItem, sizeof...(T)> list{FormatItem(items)...};
  return write_formatted(unit, format, std::span<const FormatItem>(list));
}

// Internal write: writes items under the format into the fixed-length text
// [text, text + length), which is blank padded. A second record, or a record
// longer than the text, fails with kIoRecordOverflow; on a failure the text
// holds what was made of the first record up to the failure.
int write_internal(char* text, std::size_t length, const Format& format, std::span<const FormatItem> items);
template <std::size_t N, class... T>
int write_internal(Text<N>& text, const Format& format, const T&... items) {
  const std::array<FormatItem, sizeof...(T)> list{FormatItem(items)...};
  return write_internal(text.c, N, format, std::span<const FormatItem>(list));
}
// The string keeps its size: it is the fixed-length text.
template <class... T>
int write_internal(std::string& text, const Format& format, const T&... items) {
  const std::array<FormatItem, sizeof...(T)> list{FormatItem(items)...};
  return write_internal(text.data(), text.size(), format, std::span<const FormatItem>(list));
}

// The records of one write, for callers that place them themselves; status
// receives the I/O status.
template <class... T>
std::vector<std::string> format_records(int& status, const Format& format, const T&... items) {
  const std::array<FormatItem, sizeof...(T)> list{FormatItem(items)...};
  std::vector<std::string> records;
  status = format.write(std::span<const FormatItem>(list), records);
  return records;
}

// The real edit descriptors, one field each (the integer and text ones are in
// edit.h). scale is the scale factor kP in force, plus true under SP. A value
// that does not fit is w asterisks; so is a scale factor the E form cannot
// take (it needs -d < k <= d + 1).

// Fw.d (w = 0: the least width that holds the value). The scale factor
// multiplies the value by 10^k.
std::string edit_F(double x, int w, int d, int scale = 0, bool plus = false);
// Ew.d, or Ew.dEe with e > 0 exponent digits: with k <= 0 the form
// 0.[-k zeros]ddd, with k > 0 k digits before the point and d - k + 1 after.
// Without e the exponent is E+nn up to 99 and +nnn up to 999. letter 'D'
// gives the D form.
std::string edit_E(double x, int w, int d, int scale = 0, int e = 0, bool plus = false, char letter = 'E');
// ESw.d[Ee]: one non-zero digit before the point; no scale factor.
std::string edit_ES(double x, int w, int d, int e = 0, bool plus = false);
// Gw.d[Ee]: when the value rounded to d significant digits is 0 or lies in
// [0.1, 10^d), the fixed form of F(w-n).(d-p) (p the digits before the point;
// zero as F(w-n).(d-1)) followed by n = e + 2 (or 4) blanks, without the
// scale factor; otherwise Ew.d[Ee] with it.
std::string edit_G(double x, int w, int d, int scale = 0, int e = 0, bool plus = false);

}  // namespace tna
