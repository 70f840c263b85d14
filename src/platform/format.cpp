// The format engine: the real edit descriptors, the parser of format texts
// and the writer that walks a parsed format over an item list. Decimal digits
// come from correctly rounded conversions (std::to_chars in the %e form, the
// C library's %f); every
// field is then laid out here, so no format text ever reaches printf.
#include "platform/format.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/edit.h"
#include "platform/units.h"

namespace tna {
namespace {

// ---------------------------------------------------------------------------
// Decimal digits of a real.

// A non-negative value as 0.digits x 10^exp10; no digits for zero.
struct Decimal {
  // Begins with a non-zero digit and may end in zeros; 12.5 is held as "125" with exp10 2.
  std::string digits;
  int exp10 = 0;
};

// v > 0 and finite, rounded to n >= 1 significant digits.
Decimal round_significant(double v, int n) {
  // As %.*e: n digits, the point, and the exponent with its sign.
  std::vector<char> buf(static_cast<std::size_t>(n) + 32);
  // Precision n - 1 gives n digits in all, one of them before the point. The 32 spare characters
  // hold the point and the exponent.
  const char* end =
      std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::scientific, n - 1).ptr;
  const std::string_view s(buf.data(), static_cast<std::size_t>(end - buf.data()));
  const std::size_t e = s.find('e');
  Decimal r;
  r.digits.reserve(static_cast<std::size_t>(n));
  for (const char c : s.substr(0, e)) {
    if (c != '.') r.digits.push_back(c);
  }
  // to_chars writes no terminator; atoi stops because the buffer was filled with zeros. The 1 is
  // added because this form has one digit before the point and Decimal has none: 1.25e+01 becomes
  // 0.125 x 10^2.
  r.exp10 = std::atoi(buf.data() + e + 1) + 1;
  return r;
}

// v >= 0 and finite, rounded to n digits after the decimal point (n < 0:
// to a multiple of 10^-n).
Decimal round_fixed(double v, int n) {
  Decimal r;
  if (v == 0.0) return r;
  if (n < 0) {
    const Decimal full = round_significant(v, 17);
    // The number of digits left in front of the rounding place. For 1234 and n = -2 exp10 is 4, so
    // keep is 2 and the result is "12" with exp10 4, which is 1200. The second rounding starts
    // from v again, not from the 17 digits, so nothing is rounded twice.
    const int keep = full.exp10 + n;
    if (keep >= 1) return round_significant(v, keep);
    // keep = 0: v lies in [0.1, 1) x 10^e and rounds to 10^e or to zero.
    const bool above_half =
        full.digits[0] > '5' || (full.digits[0] == '5' && full.digits.find_first_not_of('0', 1) != std::string::npos);
    // An exact half goes to zero, the even neighbour: with n = -2, 50 gives no digits and 51 gives
    // "1" with exp10 3, which is 100. A negative keep means v is less than a tenth of the rounding
    // unit and is zero too.
    if (keep == 0 && above_half) {
      r.digits.push_back('1');
      r.exp10 = full.exp10 + 1;
    }
    return r;
  }
  // The largest double has 309 digits before the point; 330 also leaves room for the point and the
  // terminator.
  std::vector<char> buf(static_cast<std::size_t>(n) + 330);
  std::snprintf(buf.data(), buf.size(), "%.*f", n, v);
  const std::string_view s(buf.data());
  const std::size_t point = s.find('.');
  // With n = 0 the C library writes no point, and the whole text is the integer part.
  const std::size_t int_len = point == std::string_view::npos ? s.size() : point;
  std::string all(s.substr(0, int_len));
  if (point != std::string_view::npos) all.append(s.substr(point + 1));
  const std::size_t first = all.find_first_not_of('0');
  // Rounded away to nothing, as 0.004 with n = 2: returned as zero, without digits.
  if (first == std::string::npos) return r;
  r.digits = all.substr(first);
  // Leading zeros lower the exponent. 0.05 with n = 2 gives "005", int_len 1 and first 2, so exp10
  // is -1 and the value 0.5 x 10^-1.
  r.exp10 = static_cast<int>(int_len) - static_cast<int>(first);
  return r;
}

// A width of zero or less still yields one asterisk, so a failed field is never empty.
std::string asterisks(int w) { return std::string(w > 0 ? w : 1, '*'); }

// The caller must have checked that s fits in w: the subtraction is unsigned and would wrap. Width
// 0 means no padding.
std::string right_justified(const std::string& s, int w) {
  if (w == 0) return s;
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

const char* sign_of(bool negative, bool plus) { return negative ? "-" : plus ? "+" : ""; }

// NaN and the infinities in any real field.
std::string inf_nan(double x, int w, bool plus) {
  // NaN is written without a sign, even when plus is set. For the infinities the sign counts
  // towards the width: -Infinity needs 9 columns in full and 4 as "-Inf", and gives asterisks in
  // 3.
  if (std::isnan(x)) return w == 0 ? "NaN" : w >= 3 ? right_justified("NaN", w) : asterisks(w);
  const std::string sign = sign_of(std::signbit(x), plus);
  const int s = static_cast<int>(sign.size());
  if (w == 0 || w >= 8 + s) return right_justified(sign + "Infinity", w);
  if (w >= 3 + s) return right_justified(sign + "Inf", w);
  return asterisks(w);
}

// sign, integer part, "." and the rest, right-justified in w: the zero of
// an empty integer part is dropped when the field is too narrow for it (and
// always with w = 0), provided a digit remains.
std::string lay_out(const std::string& sign, const std::string& int_part, const std::string& rest,
                    bool rest_has_digit, int w) {
  // 0.5 with one decimal is "0.5" in three columns and ".5" in two. With no digit after the point
  // the zero must stay, so zero with no decimals needs two columns for "0.".
  const std::string full = sign + (int_part.empty() ? "0" : int_part) + "." + rest;
  const std::string bare = sign + "." + rest;
  const bool may_drop_zero = int_part.empty() && rest_has_digit;
  if (w == 0) return may_drop_zero ? bare : full;
  if (static_cast<int>(full.size()) <= w) return right_justified(full, w);
  if (may_drop_zero && static_cast<int>(bare.size()) <= w) return right_justified(bare, w);
  return asterisks(w);
}

}  // namespace

// ---------------------------------------------------------------------------
// Real edit descriptors.

std::string edit_F(double x, int w, int d, int scale, bool plus) {
  if (w < 0 || d < 0) return asterisks(w);
  if (!std::isfinite(x)) return inf_nan(x, w, plus);
  // The field shows x times 10^scale with d decimals, so x itself is rounded at d + scale places,
  // which may be negative. For 0.1234 with scale 2 and d = 1, rounding to 3 places leaves "123"
  // with exp10 0; point is 2 and the field reads 12.3.
  const Decimal r = round_fixed(std::fabs(x), d + scale);
  std::string int_part, frac;
  if (!r.digits.empty()) {
    const int point = r.exp10 + scale;  // digits before the decimal point
    std::string rest;
    if (point > 0) {
      int_part = r.digits.substr(0, std::min<std::size_t>(r.digits.size(), static_cast<std::size_t>(point)));
      // Fills up to the point when the digits end before it: "12" with point 4 becomes 1200.
      int_part.append(static_cast<std::size_t>(point) - int_part.size(), '0');
      if (static_cast<std::size_t>(point) < r.digits.size()) rest = r.digits.substr(static_cast<std::size_t>(point));
    } else {
      // The value is below one tenth or just under 1, so -point zeros come between the point and
      // the first digit: 0.05 has point -1 and gives "05".
      rest = std::string(static_cast<std::size_t>(-point), '0') + r.digits;
    }
    frac = rest.substr(0, std::min<std::size_t>(rest.size(), static_cast<std::size_t>(d)));
  }
  // frac was cut to at most d characters, so the unsigned difference cannot wrap. A zero value
  // arrives here empty and gets d zeros.
  frac.append(static_cast<std::size_t>(d) - frac.size(), '0');
  // The sign comes from the sign bit of x, not from the rounded digits: -0.001 with two decimals
  // is written as -0.00, and a negative zero keeps its minus.
  return lay_out(sign_of(std::signbit(x), plus), int_part, frac, d > 0, w);
}

std::string edit_E(double x, int w, int d, int scale, int e, bool plus, char letter) {
  // Outside -d < scale <= d + 1 there would be no significant digit to write or too few to put
  // before the point. With scale 0 this also rules out d = 0.
  if (w <= 0 || d < 0 || e < 0 || scale <= -d || scale > d + 1) return asterisks(w);
  if (!std::isfinite(x)) return inf_nan(x, w, plus);
  // A positive scale puts that many digits before the point and d + 1 - scale after it; otherwise
  // -scale zeros and d + scale digits follow the point. With d = 3, 1234 is 0.123E+04 at scale 0
  // and 1.234E+03 at scale 1.
  const int n = scale > 0 ? d + 1 : d + scale;  // significant digits written
  Decimal r;
  if (x != 0.0) r = round_significant(std::fabs(x), n);
  const std::string digits = r.digits.empty() ? std::string(static_cast<std::size_t>(n), '0') : r.digits;
  // Moving the point right by scale lowers the exponent by as much. Zero has no exponent of its
  // own and is written with 0.
  const int exponent = r.digits.empty() ? 0 : r.exp10 - scale;

  std::string int_part, frac;
  if (scale > 0) {
    int_part = digits.substr(0, static_cast<std::size_t>(scale));
    frac = digits.substr(static_cast<std::size_t>(scale));
  } else {
    frac = std::string(static_cast<std::size_t>(-scale), '0') + digits;
  }

  const int magnitude = exponent < 0 ? -exponent : exponent;
  const std::string exp_digits = std::to_string(magnitude);
  std::string exp_field;
  const char exp_sign = exponent < 0 ? '-' : '+';
  if (e > 0) {
    // An explicit exponent width is never widened: exponent 12 with e = 1 fills the field with
    // asterisks.
    if (static_cast<int>(exp_digits.size()) > e) return asterisks(w);
    exp_field = std::string(1, letter) + exp_sign + std::string(e - exp_digits.size(), '0') + exp_digits;
  } else if (magnitude <= 99) {
    exp_field = std::string(1, letter) + exp_sign + (magnitude < 10 ? "0" : "") + exp_digits;
  } else if (magnitude <= 999) {
    // Dropping the letter makes room for the third digit, so the exponent stays four characters
    // wide: E-05, E+12, +120.
    exp_field = std::string(1, exp_sign) + exp_digits;
  } else {
    return asterisks(w);
  }
  return lay_out(sign_of(std::signbit(x), plus), int_part, frac + exp_field, !frac.empty(), w);
}

// The scale is fixed at 1 here; a scale factor set in the format has no effect on ES.
std::string edit_ES(double x, int w, int d, int e, bool plus) { return edit_E(x, w, d, 1, e, plus); }

std::string edit_G(double x, int w, int d, int scale, int e, bool plus) {
  if (w <= 0 || d < 0 || e < 0) return asterisks(w);
  if (!std::isfinite(x)) return inf_nan(x, w, plus);
  // The columns the exponent would take: letter, sign and e digits, or four in the default form.
  // The fixed form leaves them blank, so both forms line up.
  const int blanks = e > 0 ? e + 2 : 4;
  int decimals = -1;  // of the fixed form; -1: exponent form
  if (d > 0) {
    if (x == 0.0) {
      decimals = d - 1;
    } else {
      // The choice is made on the rounded value, since rounding can add a digit. 9.96 with d = 2
      // rounds to 10, so before is 2, decimals is 0 and the field shows "10.". Values that round
      // to below 0.1, or to 10^d and above, take the exponent form.
      const int before = round_significant(std::fabs(x), d).exp10;
      if (before >= 0 && before <= d) decimals = d - before;
    }
  }
  // The scale factor acts only on this form; the fixed form below passes 0.
  if (decimals < 0) return edit_E(x, w, d, scale, e, plus);
  if (w - blanks <= 0) return asterisks(w);
  const std::string fixed = edit_F(x, w - blanks, decimals, 0, plus);
  // edit_F fills only its narrower field on failure; the asterisks must cover the whole width.
  if (fixed.front() == '*') return asterisks(w);
  return fixed + std::string(static_cast<std::size_t>(blanks), ' ');
}

// ---------------------------------------------------------------------------
// Parsing.

namespace {

using Node = Format::Node;
using Op = Node::Op;

// Relies on the order of the Op enumerators: the data descriptors stand together from A up to, but
// not including, Group. A new enumerator must respect this.
bool is_data(Op op) { return op >= Op::A && op < Op::Group; }

// A recursive-descent parser: list reads items, item reads one of them and calls list again for a
// group. i_ is the next unread character. A syntax error returns false up to Format's constructor,
// which discards all nodes, so a half-read item need not be undone.
class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  // The whole format: "(" list ")", anything after it ignored.
  bool parse(std::vector<Node>& nodes) {
    if (peek() != '(') return false;
    ++i_;
    return list(nodes, 1);
  }

 private:
  void skip_blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
  }
  // Leaves i_ on the character it returns, so a following ++i_ consumes exactly that one. Letters
  // come back in upper case, which lets descriptors be written in either case. The end of the text
  // is returned as NUL, which matches no descriptor.
  char peek() {
    skip_blanks();
    return i_ < s_.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(s_[i_]))) : '\0';
  }
  static bool digit(char c) { return c >= '0' && c <= '9'; }

  // An unsigned number, blanks between its digits ignored; at most
  // kMaxFormatCount.
  bool number(int& v) {
    if (!digit(peek())) return false;
    long long n = 0;
    while (digit(peek())) {
      n = n * 10 + (s_[i_++] - '0');
      // Testing after every digit also keeps n from overflowing on a long run of digits.
      if (n > kMaxFormatCount) return false;
    }
    v = static_cast<int>(n);
    return true;
  }
  bool number_at_least(int& v, int least) { return number(v) && v >= least; }

  // ".d" after a width.
  bool decimals(int& d) {
    if (peek() != '.') return false;
    ++i_;
    return number(d);
  }
  // An optional "Ee" after w.d: an E counts only when a digit follows it.
  bool exponent(int& e) {
    // Commas are optional, so an E may open the next descriptor: in "E10.3ES12.4" the second E is
    // followed by S, not a digit, and i_ goes back to it. In "E10.3E3" it sets e to 3.
    if (peek() != 'E') return true;
    const std::size_t at = i_;
    ++i_;
    if (!digit(peek())) {
      i_ = at;  // the E of the next descriptor
      return true;
    }
    return number_at_least(e, 1);
  }

  // Reads s_ directly instead of through peek, which would skip blanks and change case. A doubled
  // quote stands for one, so 'it''s' gives it's; a literal without its closing quote is refused.
  bool literal(std::string& text) {
    const char quote = s_[i_++];
    for (;;) {
      if (i_ >= s_.size()) return false;
      const char c = s_[i_++];
      if (c == quote) {
        if (i_ < s_.size() && s_[i_] == quote) {
          text.push_back(quote);
          ++i_;
          continue;
        }
        return true;
      }
      text.push_back(c);
    }
  }

  // A data descriptor starting at its letter.
  bool data(Node& n) {
    const char c = peek();
    ++i_;
    switch (c) {
      case 'A':
        n.op = Op::A;
        n.w = -1;
        if (digit(peek())) return number_at_least(n.w, 1);
        return true;
      case 'I':
        n.op = Op::I;
        n.d = -1;
        if (!number(n.w)) return false;
        if (peek() == '.') {
          ++i_;
          return number(n.d);
        }
        return true;
      case 'F':
        n.op = Op::F;
        // F accepts width 0, the least width that holds the value; E, ES, D and G need at least 1.
        return number(n.w) && decimals(n.d);
      case 'E':
        n.op = Op::E;
        if (peek() == 'S') {
          ++i_;
          n.op = Op::ES;
        }
        return number_at_least(n.w, 1) && decimals(n.d) && exponent(n.e);
      case 'D':
        n.op = Op::D;
        return number_at_least(n.w, 1) && decimals(n.d);
      case 'G':
        n.op = Op::G;
        return number_at_least(n.w, 1) && decimals(n.d) && exponent(n.e);
      default:
        return false;
    }
  }

  // One item of a list, appended to nodes (BN and BZ append nothing).
  bool item(std::vector<Node>& nodes, int depth) {
    Node n;
    char c = peek();
    if (c == '\'' || c == '"') {
      n.op = Op::Literal;
      if (!literal(n.text)) return false;
      nodes.push_back(std::move(n));
      return true;
    }
    if (c == '+' || c == '-') {
      ++i_;
      int k = 0;
      // A signed number can only be a scale factor, so anything but P after it is an error.
      if (!number(k) || peek() != 'P') return false;
      ++i_;
      n.op = Op::Scale;
      n.d = c == '-' ? -k : k;
      nodes.push_back(std::move(n));
      return true;
    }
    if (digit(c)) {
      int r = 0;
      if (!number(r)) return false;
      c = peek();
      // P is tested before the check for r < 1 because 0P is valid, while a repeat count or width
      // of 0 is not.
      if (c == 'P') {
        ++i_;
        n.op = Op::Scale;
        n.d = r;
      } else if (r < 1) {
        return false;
      } else if (c == 'X') {
        ++i_;
        n.op = Op::Skip;
        // The count of X becomes the width of a single skip, not a repeat, so 200X is one step.
        n.w = r;
      } else if (c == 'H') {
        ++i_;  // the r characters after H, blanks included
        // i_ cannot be past the end here, so the unsigned difference is the number of characters
        // left. The text is copied as it stands, including quotes and parentheses.
        if (s_.size() - i_ < static_cast<std::size_t>(r)) return false;
        n.op = Op::Literal;
        n.text = std::string(s_.substr(i_, static_cast<std::size_t>(r)));
        i_ += static_cast<std::size_t>(r);
      } else if (c == '(') {
        ++i_;
        n.op = Op::Group;
        n.repeat = r;
        if (!list(n.children, depth + 1)) return false;
      } else if (c == '/') {
        ++i_;
        n.op = Op::Slash;
        n.repeat = r;
      } else {
        n.repeat = r;
        if (!data(n)) return false;
      }
      nodes.push_back(std::move(n));
      return true;
    }
    switch (c) {
      case '(':
        ++i_;
        n.op = Op::Group;
        if (!list(n.children, depth + 1)) return false;
        break;
      case '/':
        ++i_;
        n.op = Op::Slash;
        break;
      case ':':
        ++i_;
        n.op = Op::Colon;
        break;
      case 'X':  // X without a count: one blank
        ++i_;
        n.op = Op::Skip;
        n.w = 1;
        break;
      case 'T':
        ++i_;
        if (peek() == 'L' || peek() == 'R') {
          // TRn moves right exactly as nX does and shares its node.
          n.op = peek() == 'L' ? Op::TabLeft : Op::Skip;
          ++i_;
          if (!number_at_least(n.w, 1)) return false;
        } else {
          n.op = Op::TabTo;
          if (!number_at_least(n.w, 1)) return false;
        }
        break;
      case 'S':
        ++i_;
        // S and SS both switch the plus sign off; only SP switches it on.
        n.op = Op::SignDefault;
        if (peek() == 'P') {
          ++i_;
          n.op = Op::SignPlus;
        } else if (peek() == 'S') {
          ++i_;
        }
        break;
      case 'B':  // BN, BZ: input only
        ++i_;
        if (peek() != 'N' && peek() != 'Z') return false;
        ++i_;
        // Succeeds without a node, yet list counts it as an item, so the commas around it are
        // valid.
        return true;
      default:
        if (!data(n)) return false;
        break;
    }
    nodes.push_back(std::move(n));
    return true;
  }

  // Items up to the closing parenthesis of the list (consumed). Commas
  // between items may be left out; an empty item (",,", "(," or ",)") is
  // refused.
  bool list(std::vector<Node>& nodes, int depth) {
    // This limit also bounds the other functions that recurse through the finished nodes: steps,
    // has_data and Writer::run.
    if (depth > kMaxFormatDepth) return false;
    bool after_comma = false, empty = true;
    for (;;) {
      const char c = peek();
      if (c == '\0') return false;
      if (c == ')') {
        ++i_;
        // "()" is accepted as a list without items; only a comma just before the parenthesis is
        // refused.
        return !after_comma;
      }
      if (c == ',') {
        if (after_comma || empty) return false;
        ++i_;
        after_comma = true;
        continue;
      }
      if (!item(nodes, depth)) return false;
      after_comma = false;
      empty = false;
    }
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

// Descriptor steps of one pass over nodes, saturating above the limit.
std::int64_t steps(const std::vector<Node>& nodes) {
  std::int64_t total = 0;
  for (const Node& n : nodes) {
    // The count of a nested group is cut to just above the limit before it is multiplied by the
    // repeat, so nested repeats cannot overflow the total.
    const std::int64_t one = n.op == Op::Group ? steps(n.children) : 1;
    total += n.repeat * one;
    if (total > kMaxFormatSteps) return kMaxFormatSteps + 1;
  }
  return total;
}

bool has_data(const std::vector<Node>& nodes, std::size_t from) {
  for (std::size_t i = from; i < nodes.size(); ++i) {
    if (is_data(nodes[i].op)) return true;
    if (nodes[i].op == Op::Group && has_data(nodes[i].children, 0)) return true;
  }
  return false;
}

}  // namespace

Format::Format(std::string_view text) {
  Parser parser(text);
  // The steps are counted before anything is written, so a short text with large nested repeats is
  // refused here. write then returns the stored status without producing records.
  if (!parser.parse(nodes_) || steps(nodes_) > kMaxFormatSteps) {
    nodes_.clear();
    status_ = kIoBadFormat;
    return;
  }
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    // The last group at the outermost level is kept as the restart point for surplus items. In
    // (I3,2(F5.1),A) further passes begin at 2(F5.1), repeat included.
    if (nodes_[i].op == Op::Group) reversion_ = i;
  }
  reversion_has_data_ = has_data(nodes_, reversion_);
}
Format::Format(const char* text) : Format(std::string_view(text)) {}
Format::Format(const std::string& text) : Format(std::string_view(text)) {}

// ---------------------------------------------------------------------------
// Writing.

namespace {

// Stop is the normal end when the items run out; Fail means status_ has been set. Both end every
// enclosing group at once.
enum class Flow { Go, Stop, Fail };

// Walks the nodes and builds one record at a time in record_. The scale factor and the plus
// setting live here and are not reset between records or passes, so they last until the format
// changes them.
class Writer {
 public:
  Writer(std::span<const FormatItem> items, std::vector<std::string>& records) : items_(items), records_(records) {}

  Flow run(const std::vector<Node>& nodes, std::size_t from) {
    for (std::size_t i = from; i < nodes.size(); ++i) {
      const Node& n = nodes[i];
      for (int r = 0; r < n.repeat; ++r) {
        const Flow f = step(n);
        if (f != Flow::Go) return f;
      }
    }
    return Flow::Go;
  }

  bool items_left() const { return next_ < items_.size(); }
  void fail(int status) { status_ = status; }
  int status() const { return status_; }
  void end_record() {
    records_.push_back(std::move(record_));
    // The moved-from string has an unspecified content and must be emptied before the next record
    // uses it.
    record_.clear();
    pos_ = 0;
    ++total_;
  }

 private:
  Flow step(const Node& n) {
    switch (n.op) {
      case Op::Group:
        return run(n.children, 0);
      case Op::Literal:
        return put(n.text);
      case Op::Skip:
        return skip(static_cast<std::size_t>(n.w));
      case Op::TabTo:
        // A tab only moves the position. Blanks are filled in when a later field is put there, so
        // a tab at the end of a record does not lengthen it.
        pos_ = static_cast<std::size_t>(n.w - 1);
        return Flow::Go;
      case Op::TabLeft:
        // Moving left stops at the first column, since pos_ is unsigned.
        pos_ = static_cast<std::size_t>(n.w) > pos_ ? 0 : pos_ - static_cast<std::size_t>(n.w);
        return Flow::Go;
      case Op::Slash:
        end_record();
        return Flow::Go;
      case Op::Colon:
        return items_left() ? Flow::Go : Flow::Stop;
      case Op::Scale:
        scale_ = n.d;
        return Flow::Go;
      case Op::SignPlus:
        plus_ = true;
        return Flow::Go;
      case Op::SignDefault:
        plus_ = false;
        return Flow::Go;
      default:
        return data(n);
    }
  }

  Flow data(const Node& n) {
    // Literals before the first data descriptor without an item are written, those after it are
    // not.
    if (!items_left()) return Flow::Stop;
    const FormatItem& item = items_[next_++];
    const bool integer = item.kind() == FormatItem::Kind::Integer;
    const bool real = item.kind() == FormatItem::Kind::Real;
    const bool text = item.kind() == FormatItem::Kind::Text;
    switch (n.op) {
      case Op::A:
        // A break from this switch means that the item does not suit the descriptor and leads to
        // kIoItemMismatch below.
        if (!text) break;
        return put(edit_A(item.text(), n.w));
      case Op::I:
        if (!integer) break;
        return put(edit_I(item.integer(), n.w, n.d, plus_));
      case Op::F:
        if (!real) break;
        return put(edit_F(item.real(), n.w, n.d, scale_, plus_));
      case Op::E:
      case Op::D:
        if (!real) break;
        // edit_E would answer such a scale with asterisks; testing it first reports it as a format
        // error.
        if (scale_ <= -n.d || scale_ > n.d + 1) return failed(kIoBadFormat);
        return put(edit_E(item.real(), n.w, n.d, scale_, n.e, plus_, n.op == Op::D ? 'D' : 'E'));
      case Op::ES:
        if (!real) break;
        return put(edit_ES(item.real(), n.w, n.d, n.e, plus_));
      case Op::G:
        // G takes items of any kind: integers are written as Iw and texts as Aw, without regard to
        // d.
        if (integer) return put(edit_I(item.integer(), n.w, -1, plus_));
        if (text) return put(edit_A(item.text(), n.w));
        return put(edit_G(item.real(), n.w, n.d, scale_, n.e, plus_));
      default:
        break;
    }
    return failed(kIoItemMismatch);
  }

  Flow failed(int status) {
    status_ = status;
    return Flow::Fail;
  }

  // The record made at least `end` characters long, blank filled.
  bool reach(std::size_t end) {
    // Both limits are tested before the record grows, so a huge tab or skip fails without
    // allocating. Only growth counts towards total_; overwriting costs nothing.
    if (end > kMaxRecordLength) return false;
    if (record_.size() < end) {
      total_ += end - record_.size();
      if (total_ > kMaxWriteLength) return false;
      record_.resize(end, ' ');
    }
    return true;
  }

  // The field at the current position, overwriting; a gap left by a tab is
  // filled with blanks.
  Flow put(std::string_view field) {
    const std::size_t end = pos_ + field.size();
    if (!reach(end)) return failed(kIoRecordOverflow);
    std::memcpy(record_.data() + pos_, field.data(), field.size());
    pos_ = end;
    return Flow::Go;
  }

  // nX, TRn: moves n places right; places beyond the end of the record become
  // blanks of it at once, characters already there stay.
  Flow skip(std::size_t n) {
    if (!reach(pos_ + n)) return failed(kIoRecordOverflow);
    pos_ += n;
    return Flow::Go;
  }

  std::span<const FormatItem> items_;
  std::vector<std::string>& records_;
  std::size_t next_ = 0;
  std::string record_;
  // Zero-based, and after a tab it may lie before or beyond the end of record_.
  std::size_t pos_ = 0;
  std::size_t total_ = 0;
  int scale_ = 0;
  bool plus_ = false;
  int status_ = 0;
};

}  // namespace

int Format::write(std::span<const FormatItem> items, std::vector<std::string>& records) const {
  if (status_ != 0) return status_;
  Writer writer(items, records);
  Flow f = writer.run(nodes_, 0);
  // Each further pass starts a new record: (2I3) with five items gives records of two, two and
  // one.
  while (f == Flow::Go && writer.items_left()) {
    // A pass without a data descriptor would consume no item, and the loop would never end.
    if (!reversion_has_data_) {
      writer.fail(kIoNoDataDescriptor);
      break;
    }
    writer.end_record();
    f = writer.run(nodes_, reversion_);
  }
  // The last record is closed after a failure as well, so the caller gets what was laid out before
  // it together with the status.
  writer.end_record();
  return writer.status();
}

int write_formatted(int unit, const Format& format, std::span<const FormatItem> items) {
  std::vector<std::string> records;
  const int status = format.write(items, records);
  // The records are written even when formatting failed part way. An error of the unit ends the
  // loop and takes precedence over the format status.
  for (const std::string& r : records) {
    const int s = unit_write_line(unit, r);
    if (s != 0) return s;
  }
  return status;
}

int write_internal(char* text, std::size_t length, const Format& format, std::span<const FormatItem> items) {
  std::vector<std::string> records;
  const int status = format.write(items, records);
  // Blanks first, so a short record is padded and a bad format, which yields no records, leaves
  // the text blank.
  std::memset(text, ' ', length);
  if (!records.empty()) std::memcpy(text, records.front().data(), std::min(length, records.front().size()));
  // Must come before the next test: with a bad format records is empty and front() would be
  // undefined.
  if (status != 0) return status;
  // The part that fits has already been copied when an overflow is returned.
  if (records.size() > 1 || records.front().size() > length) return kIoRecordOverflow;
  return 0;
}

}  // namespace tna
