// The expression evaluators and literal readers. One stack machine serves
// reals and integers: a value is pushed with the operator after it, "**"
// binds first, runs of "*" and "/" are applied left to right when "+", "-"
// or ")" arrives, and two additive operators are combined at once.
#include "params/expressions.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/input_edit.h"
#include "platform/text.h"
#include "store/messages.h"
#include "store/text_services.h"

namespace tna {
namespace {

constexpr std::size_t kLiteralField = 40;

std::int32_t operator_code(char c) {
  switch (c) {
    case '+': return kOpPlus;
    case '-': return kOpMinus;
    case ')': return kOpClose;
    case '*': return kOpTimes;
    case '/': return kOpDivide;
    case '(': return kOpOpen;
    default: return 0;
  }
}

bool additive(std::int32_t op) { return op == kOpPlus || op == kOpMinus; }
// The operators a run of products may reach back over: "*", "/", "**" and
// "none yet".
bool gathers(std::int32_t op) { return op == kOpTimes || op == kOpDivide || op == kOpPower || op == kOpClose; }

// a := a op b. Real arithmetic is that of doubles and never fails.
std::int32_t apply(double& a, std::int32_t op, double b) {
  switch (op) {
    case kOpPlus: a = a + b; break;
    case kOpMinus: a = a - b; break;
    case kOpTimes: a = a * b; break;
    case kOpDivide: a = a / b; break;
    case kOpPower: a = std::pow(a, b); break;
    default: return 1;
  }
  return 0;
}

// Integer arithmetic: "/" truncates towards zero; a negative power is 1 for
// base 1, +-1 for base -1 and 0 for other bases. A result that does not fit
// 32 bits, a division by zero and zero to a negative power have no value.
std::int32_t apply(std::int32_t& a, std::int32_t op, std::int32_t b) {
  std::int64_t r = 0;
  const std::int64_t x = a, y = b;
  switch (op) {
    case kOpPlus: r = x + y; break;
    case kOpMinus: r = x - y; break;
    case kOpTimes: r = x * y; break;
    case kOpDivide:
      if (y == 0) return kIntegerArithmeticFailure;
      r = x / y;
      break;
    case kOpPower:
      if (y < 0) {
        if (x == 0) return kIntegerArithmeticFailure;
        r = x == 1 ? 1 : x == -1 ? (y % 2 == 0 ? 1 : -1) : 0;
      } else if (x == 0 || x == 1) {
        r = y == 0 ? 1 : x;
      } else if (x == -1) {
        r = y % 2 == 0 ? 1 : -1;
      } else {
        // |x| >= 2: more than 31 factors never fit, and the running product
        // is checked at every factor.
        if (y > 31) return kIntegerArithmeticFailure;
        r = 1;
        for (std::int64_t k = 0; k < y; ++k) {
          r *= x;
          if (r > std::numeric_limits<std::int32_t>::max() || r < std::numeric_limits<std::int32_t>::min()) {
            return kIntegerArithmeticFailure;
          }
        }
      }
      break;
    default: return 1;
  }
  if (r > std::numeric_limits<std::int32_t>::max() || r < std::numeric_limits<std::int32_t>::min()) {
    return kIntegerArithmeticFailure;
  }
  a = static_cast<std::int32_t>(r);
  return 0;
}

template <class T>
bool push(std::int32_t capacity, T value, std::int32_t op, Slice1<T> V, Slice1<std::int32_t> P, std::int32_t& n) {
  if (n >= capacity) return false;
  ++n;
  V(n) = value;
  P(n) = op;
  return true;
}

template <class T>
void reduce(std::int32_t op, Slice1<T> V, Slice1<std::int32_t> P, std::int32_t& n, std::int32_t& status) {
  status = 0;
  LoopGuard guard("SDLMD2");
  while (n > 1 && P(n - 1) > 0) {
    guard.tick();
    std::int32_t i = n - 1;
    while (i > 1 && gathers(P(i - 1))) --i;
    T acc = V(i);
    for (std::int32_t k = i; k < n; ++k) {
      const std::int32_t pk = P(k);
      if (!additive(pk) && pk != kOpTimes && pk != kOpDivide) {
        status = 1;
        return;
      }
      status = apply(acc, pk, V(k + 1));
      if (status != 0) return;
    }
    V(i) = acc;
    n = i;
    if (op == kOpClose && n > 1 && P(n - 1) < 0) {
      P(n - 1) = -P(n - 1);
      return;
    }
  }
}

template <class T>
void step(std::int32_t capacity, std::int32_t op, std::int32_t unary, Slice1<T> V, Slice1<std::int32_t> P,
          std::int32_t& n, std::int32_t& status) {
  status = 0;
  const bool binary = unary == 0 || op == kOpClose;
  // A closed bracket leaves its value on top with no operator yet: an
  // operator after it follows a value as a binary one does, so a bracketed
  // exponent is applied before it (2**(1+1)-1 = 3) and a "+" or "-" after it
  // first applies the products waiting before the bracket (1-2*(3)-4 = -9).
  const bool after_value = binary || (n > 0 && P(n) == kOpClose);
  if (after_value && n > 1 && P(n - 1) == kOpPower) {
    status = apply(V(n - 1), kOpPower, V(n));
    if (status != 0) return;
    --n;
    P(n) = P(n + 1);
  }
  if (op == kOpPlus || op == kOpMinus || op == kOpClose) {
    if (!after_value) {
      if (n == 0 && !push(capacity, T{0}, kOpPlus, V, P, n)) {
        status = 2;
        return;
      }
      if (op == kOpMinus && (P(n) == kOpTimes || P(n) == kOpDivide)) {
        // A minus after "*" or "/" negates the operand that follows (a factor
        // of -1 on the stack would itself become the divisor). Negating the
        // left operand gives the same result exactly: a op -b = -a op b for
        // "*" and "/" in both arithmetics.
        status = apply(V(n), kOpTimes, T{-1});
        if (status != 0) return;
      } else if (op == kOpMinus && !push(capacity, T{-1}, kOpTimes, V, P, n)) {
        status = 2;
        return;
      }
    } else if (n == 0) {
      // A ")" before anything else closes an empty bracket: its value is 0.
      if (!push(capacity, T{0}, kOpClose, V, P, n)) status = 2;
      return;
    } else {
      if (n > 1 && P(n - 1) > 0) {
        reduce(op, V, P, n, status);
        if (status != 0) return;
      } else if (n > 1 && P(n - 1) < 0 && op == kOpClose) {
        P(n - 1) = -P(n - 1);
      }
      P(n) = op;
    }
  } else if (op == kOpTimes || op == kOpDivide) {
    if (binary) {
      P(n) = op;
    } else if (n > 0 && op == kOpTimes && P(n) == kOpTimes) {
      P(n) = kOpPower;
    } else if (n > 0 && P(n) == kOpClose) {
      P(n) = op;
    } else {
      status = 3;
      return;
    }
  } else if (op == kOpOpen) {
    if (binary) {
      status = 2;
      return;
    }
    if (n == 0 || P(n) < 0) {
      if (!push(capacity, T{0}, -1, V, P, n)) status = 2;
      if (status != 0) return;
    } else {
      P(n) = -P(n);
    }
  } else {
    status = 1;
    return;
  }
  while (n > 1 && additive(P(n - 1)) && additive(P(n))) {
    status = apply(V(n - 1), P(n - 1), V(n));
    if (status != 0) return;
    P(n - 1) = P(n);
    --n;
  }
}

void stack_step(std::int32_t capacity, std::int32_t op, std::int32_t unary, Slice1<double> V, Slice1<std::int32_t> P,
                std::int32_t& n, std::int32_t& status) {
  SDELMD(capacity, op, unary, V, P, n, status);
}
void stack_step(std::int32_t capacity, std::int32_t op, std::int32_t unary, Slice1<std::int32_t> V,
                Slice1<std::int32_t> P, std::int32_t& n, std::int32_t& status) {
  SDELMI(capacity, op, unary, V, P, n, status);
}
void read_literal(std::string_view literal, double& value, std::int32_t& status) { PARRVL(literal, value, status); }
void read_literal(std::string_view literal, std::int32_t& value, std::int32_t& status) {
  PARIVL(literal, value, status);
}

bool exponent_letter(char c) { return c == 'D' || c == 'E' || c == 'd' || c == 'e'; }

// The operator character c right after the operator character before leaves
// that one without its operand: a ")" after "+", "-", "*" or "/", or a "*"
// or "/" after a sign. The stack alone would take "-*3" as (-1)**3 (the sign
// is a factor of -1 waiting for "*") and "(2+)" as (2).
bool operand_missing(char before, char c) {
  const bool sign = before == '+' || before == '-';
  if (c == ')') return sign || before == '*' || before == '/';
  return (c == '*' || c == '/') && sign;
}

// Evaluates text (its whole length). status 0, the failure of a literal
// reader (its own status), kEndsWithOperator, or minus the failure of a
// stack step.
constexpr std::int32_t kEndsWithOperator = 1000;

template <class T>
void evaluate(std::string_view text, bool real, T& value, std::int32_t& status) {
  std::array<T, kExpressionStack> values{};
  std::array<std::int32_t, kExpressionStack> ops{};
  const Slice1<T> V(values.data(), kExpressionStack);
  const Slice1<std::int32_t> P(ops.data(), kExpressionStack);
  std::int32_t n = 0;
  bool pending = false, last_arithmetic = false;
  char before = 0;  // the operator character just read; 0 after a literal
  T held{};
  status = 0;
  // Pushes the pending value with the operator and applies the operator.
  auto apply_operator = [&](std::int32_t op) {
    std::int32_t unary = 1;
    if (pending) {
      pending = false;
      unary = 0;
      if (!push(kExpressionStack, held, op, V, P, n)) {
        status = -2;
        return;
      }
    }
    std::int32_t st = 0;
    stack_step(kExpressionStack, op, unary, V, P, n, st);
    if (st != 0) status = -st;
  };
  // An empty bracket is the value 0, wherever it stands.
  auto hold_empty_bracket = [&] {
    held = T{0};
    pending = true;
    last_arithmetic = false;
  };
  std::size_t p = 0;
  const std::size_t length = text.size();
  LoopGuard guard(real ? "PARRGT" : "PARIGT");
  while (p < length) {
    guard.tick();
    const char c = text[p];
    const std::int32_t op = operator_code(c);
    if (op == 0) {
      std::size_t e = p + 1;
      while (e < length && (operator_code(text[e]) == 0 ||
                            (real && (text[e] == '+' || text[e] == '-') && exponent_letter(text[e - 1])))) {
        ++e;
      }
      read_literal(text.substr(p, e - p), held, status);
      if (status != 0) return;
      pending = true;
      last_arithmetic = false;
      before = 0;
      p = e;
      continue;
    }
    if (op == kOpClose && before == '(') hold_empty_bracket();
    if (op != kOpOpen && op != kOpClose) last_arithmetic = true;
    apply_operator(op);
    if (status != 0) return;
    // Checked after the step, so that a text the step refuses keeps the
    // step's failure. Refused as "2*/3" is, unless only brackets follow: the
    // text then ends with an operator.
    if (operand_missing(before, c)) {
      status = text.find_first_not_of("()", p + 1) == std::string_view::npos ? kEndsWithOperator : -3;
      return;
    }
    before = c;
    ++p;
  }
  if (last_arithmetic) {
    status = kEndsWithOperator;
    return;
  }
  // A "(" that ends the text is closed empty: "(2)(" is "(2)()".
  if (before == '(') hold_empty_bracket();
  apply_operator(kOpClose);
  // Every bracket still open is closed at the end of the text.
  for (std::int32_t k = 0; status == 0 && n > 1 && k <= 2 * kExpressionStack; ++k) apply_operator(kOpClose);
  if (status == 0 && n > 1) status = -1;
  if (status == 0) value = V(1);
}

}  // namespace

void SDELMD(std::int32_t capacity, std::int32_t op, std::int32_t unary, Slice1<double> values,
            Slice1<std::int32_t> ops, std::int32_t& n, std::int32_t& status) {
  step(capacity, op, unary, values, ops, n, status);
}

void SDLMD2(std::int32_t op, std::int32_t /*capacity*/, Slice1<double> values, Slice1<std::int32_t> ops,
            std::int32_t& n, std::int32_t& status) {
  reduce(op, values, ops, n, status);
}

void SDELMI(std::int32_t capacity, std::int32_t op, std::int32_t unary, Slice1<std::int32_t> values,
            Slice1<std::int32_t> ops, std::int32_t& n, std::int32_t& status) {
  step(capacity, op, unary, values, ops, n, status);
}

void SDELM2(std::int32_t op, std::int32_t /*capacity*/, Slice1<std::int32_t> values, Slice1<std::int32_t> ops,
            std::int32_t& n, std::int32_t& status) {
  reduce(op, values, ops, n, status);
}

void PARRGT(std::string_view text, double& value, std::int32_t& status) {
  std::string compact(text.size(), ' ');
  std::int32_t inquote = 0, length = 0;
  SDBLKX(text, inquote, compact, length);
  const std::string_view t = std::string_view(compact).substr(0, static_cast<std::size_t>(length));
  if (t.empty()) {
    status = -2;
  } else {
    evaluate(t, true, value, status);
  }
  if (status == kEndsWithOperator) {
    status = 1;
    SETERX("Illegal expression - ends with an operator", 3, 1, "PARRGT");
  } else if (status < 0) {
    status = 2;
    SETERX("Unable to interpret expression@" + std::string(t), 3, 2, "PARRGT");
  } else if (status == 0 && !std::isfinite(value)) {
    // Division by zero and overflow are not caught inside the arithmetic; a
    // value that would be stored is refused as a literal that is no real.
    status = kNotFinite;
    SETERX("Assigned value is not recognised as a real@" + std::string(t), 3, kNotFinite, "PARRGT");
  }
}

void PARIGT(std::string_view text, std::int32_t& value, std::int32_t& status) {
  const std::string_view t = trim_right(text);
  if (t.empty()) {
    status = -kIntegerArithmeticFailure;
  } else {
    evaluate(t, false, value, status);
  }
  if (status == kEndsWithOperator) {
    status = 1;
    SETERX("Illegal expression - ends with an operator", 3, 1, "PARIGT");
  } else if (status == -kIntegerArithmeticFailure) {
    status = 2;
    SETERX("Unable to interpret expression@" + std::string(t), 3, 2, "PARIGT");
  } else if (status < 0) {
    // A failed stack step keeps its own code, and is said as the real
    // evaluator says it, so that the failure is counted like every other.
    status = -status;
    SETERX("Unable to interpret expression@" + std::string(t), 3, status, "PARIGT");
  }
}

void PARRVL(std::string_view literal, double& value, std::int32_t& status) {
  status = 0;
  const std::string_view t = trim_right(literal);
  if (t.size() > kLiteralField) {
    status = 1;
    SETERX("Assigned value can be no longer than 40 characters", 3, 1, "PARRVL");
    return;
  }
  const bool comma = t.find(',') != std::string_view::npos;
  // Right-justified in the field of F40.0; an empty literal is no value.
  const std::string field = std::string(kLiteralField - t.size(), ' ') + std::string(t);
  if (comma || t.find_first_not_of(' ') == std::string_view::npos || read_F(field, 0, value) != 0) {
    status = comma ? 2 : 3;
    SETERX("Assigned value is not recognised as a real@" + std::string(t), 3, status, "PARRVL");
  }
}

bool scale_finite(double& value, double factor) {
  const double product = value * factor;
  if (!std::isfinite(product)) return false;
  value = product;
  return true;
}

void report_scale_not_finite(double factor, std::string_view routine, std::int32_t number) {
  std::array<char, 32> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), factor).ptr;
  SETERX("Scaled value is not a finite real@Factor " + std::string(digits.data(), end), 3, number, routine);
}

void PARIVL(std::string_view literal, std::int32_t& value, std::int32_t& status) {
  status = 0;
  const std::string_view t = trim_right(literal);
  std::int32_t flag = 0, v = 0;
  IINTC2(t, static_cast<std::int32_t>(t.size()), flag, v);
  if (flag == 1) {
    value = v;
    return;
  }
  status = 1;
  SETERX("Assigned value is not recognised as an integer@" + std::string(t), 3, 1, "PARIVL");
}

}  // namespace tna
