// Constant statements of parameter cases: PARCST finds a name among the
// submodel's user constants, else in the table of the 90 control constants
// a case may change (PARCCT: GLOR, GLOI, GLOC, NODES and NODESM in LOCI);
// PARCCR, PARCCI and PARCCZ change or scale the value in place.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/text_services.h"

namespace tna {

// The number of names in the control-constant table of parameter cases.
inline constexpr std::int32_t kParameterControlConstants = 90;

// Applies one statement; lhs is [path:]NAME (a name cut to 18 characters),
// rhs the text after "=" (CHANGE) or "*" (SCALE). status 0, or 1
// "Unrecognised submodel name@" and the lhs, 2 "Error retrieving user
// constant from store@Contact Central Support" (FAILUREs from "PARCST"), or
// the status of the routine that applied it.
void PARCST(std::string_view command, std::string_view lhs, std::string_view rhs, std::int32_t current,
            std::int32_t& status);
// CHANGE reads a real expression (an undefined value gives a WARNING and is
// set), SCALE a real literal (an undefined value: status 2, unchanged; a
// product that is not finite: status 3 (report_scale_not_finite), unchanged).
void PARCCR(std::string_view command, std::string_view name, std::string_view rhs, double& value,
            std::int32_t& status);
// Both read an integer expression; SCALE is then refused with status 2.
void PARCCI(std::string_view command, std::string_view name, std::string_view rhs, std::int32_t& value,
            std::int32_t& status);
// Both read a quoted text; SCALE is then refused with status 1; CHANGE
// fills the text (its length fixed by the caller), cut or blank-padded.
void PARCCZ(std::string_view command, std::string_view name, std::string_view rhs, TextRef text,
            std::int32_t& status);
// The control constant of that name (NODES and NODESM of the submodel);
// status 1 "Unrecognised entity reference@" and the 18-character name when
// the table does not hold it.
void PARCCT(std::string_view command, std::string_view name, std::string_view rhs, std::int32_t submodel,
            std::int32_t& status);
// The k-th character user constant of submodel m: the absolute position of
// its text in the packed store and its length (up to its NUL, which lies
// within the store); false when the text cannot be read. An empty text has
// length 0.
bool character_constant_text(std::int32_t m, std::int32_t k, std::int64_t& first, std::int32_t& length);
// The number of 133-character elements of the character constant store.
std::int32_t character_constant_elements();
// An entry of the table: which record holds it and its field there (GLOR,
// GLOI and GLOC fields from 1; NODES 1 and NODESM 2 of LOCI).
struct ControlConstant {
  enum class Kind { Real, Integer, Text, Local };
  std::string_view name;
  Kind kind;
  int field;
};
bool find_control_constant(std::string_view name, ControlConstant& e);
// The user constant of submodel m of that name: its kind and its position k
// among the submodel's constants of that kind (real, then integer, then
// character constants searched); None when m has no such constant.
enum class UserConstantKind { None, Real, Integer, Character };
UserConstantKind find_user_constant(std::int32_t m, std::string_view name, std::int32_t& k);
// Whether the 18-character name is in the table.
bool parameter_control_constant(std::string_view name);

}  // namespace tna
