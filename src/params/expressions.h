// Parameter expressions: PARRGT and PARIGT evaluate real and integer
// expressions of numbers (signs, + - * / **, brackets) on a 20-entry stack,
// SDELMD/SDLMD2 and SDELMI/SDELM2 being its steps; PARRVL and PARIVL read one
// literal. Nothing is kept from one call to the next.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/array1.h"

namespace tna {

// Entries of the evaluation stack.
inline constexpr std::int32_t kExpressionStack = 20;

// Operator codes; an open bracket is a negated code (-1 when the "(" had no
// operator before it), and kOpClose also means "no operator yet".
inline constexpr std::int32_t kOpPlus = 1;
inline constexpr std::int32_t kOpMinus = 2;
inline constexpr std::int32_t kOpClose = 3;
inline constexpr std::int32_t kOpTimes = 4;
inline constexpr std::int32_t kOpDivide = 5;
inline constexpr std::int32_t kOpOpen = 6;
inline constexpr std::int32_t kOpPower = 8;

// Failure of an integer step whose arithmetic has no 32-bit result: an
// overflow, a division by zero or zero to a negative power.
inline constexpr std::int32_t kIntegerArithmeticFailure = 4;

// A real expression whose value is not finite (0/0, 1e308*10).
inline constexpr std::int32_t kNotFinite = 3;

// Real expression (blanks and tabs outside quotes ignored). status 0, or 1
// "Illegal expression - ends with an operator", or 2 "Unable to interpret
// expression@" and the compacted text (also for an empty expression, one
// that needs more than 20 stack entries and an operator followed by another
// operator or ")" without an operand between), or kNotFinite "Assigned value
// is not recognised as a real@" and the compacted text, all FAILUREs from
// "PARRGT"; or the status of PARRVL for a literal it refuses. value is of
// no use after a failure.
void PARRGT(std::string_view text, double& value, std::int32_t& status);
// Integer expression, read as it stands up to its last non-blank character.
// status 0; 1 ends with an operator (reported as for PARRGT); 1, 2 or 3 a
// failed stack step (3 also for an operator without an operand, as PARRGT
// refuses it), 2 an empty expression or arithmetic without a 32-bit
// result: each a FAILURE "Unable to interpret expression@" and the text
// from "PARIGT", numbered by its status; or 1 from PARIVL.
void PARIGT(std::string_view text, std::int32_t& value, std::int32_t& status);
// A real literal as "(F40.0)" reads it, right-justified in 40 characters.
// status 0; 1 "Assigned value can be no longer than 40 characters"; 2 a
// comma, 3 not a real (an empty literal included): "Assigned value is not
// recognised as a real@" and the literal. FAILUREs from "PARRVL".
void PARRVL(std::string_view literal, double& value, std::int32_t& status);
// A SCALE statement's product in place of value: value * factor when that
// is finite, else value is left as it is and false returned.
bool scale_finite(double& value, double factor);
// The FAILURE of a SCALE whose product is not finite: "Scaled value is not a
// finite real@Factor " and the factor, from routine with number.
void report_scale_not_finite(double factor, std::string_view routine, std::int32_t number);

// An integer literal: decimal digits up to the last non-blank character,
// fitting 32 bits; else status 1, "Assigned value is not recognised as an
// integer@" and the literal (FAILURE from "PARIVL").
void PARIVL(std::string_view literal, std::int32_t& value, std::int32_t& status);

// One step of the evaluator for operator op (binary when unary is 0) on the
// stack values / ops (count n, at most capacity entries). status 0, 1 a
// reduction met an operator it cannot apply, 2 a "(" right after a value or
// a full stack, 3 a "*" or "/" where no value can precede it;
// kIntegerArithmeticFailure from the integer steps.
void SDELMD(std::int32_t capacity, std::int32_t op, std::int32_t unary, Slice1<double> values,
            Slice1<std::int32_t> ops, std::int32_t& n, std::int32_t& status);
// The reduction of a binary "+", "-" or ")": runs of products and quotients,
// then sums, left to right, down to the innermost open bracket.
void SDLMD2(std::int32_t op, std::int32_t capacity, Slice1<double> values, Slice1<std::int32_t> ops,
            std::int32_t& n, std::int32_t& status);
void SDELMI(std::int32_t capacity, std::int32_t op, std::int32_t unary, Slice1<std::int32_t> values,
            Slice1<std::int32_t> ops, std::int32_t& n, std::int32_t& status);
void SDELM2(std::int32_t op, std::int32_t capacity, Slice1<std::int32_t> values, Slice1<std::int32_t> ops,
            std::int32_t& n, std::int32_t& status);

}  // namespace tna
