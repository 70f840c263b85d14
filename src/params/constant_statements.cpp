// User and control constants changed by parameter cases. A character user
// constant keeps its length and its NUL: the new text is cut or padded to
// the old one and written back into the packed store in place.
#include "params/constant_statements.h"

#include <algorithm>
#include <array>
#include <string>

#include "params/expressions.h"
#include "params/param_options.h"
#include "platform/text.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/packed_store.h"
#include "store/real_tests.h"
#include "store/search_sort.h"
#include "store/submodel_paths.h"

namespace tna {
namespace {

// Length of the blank buffer into which PARCCZ has a text value read before it is fitted to the
// constant.
constexpr std::size_t kValue = 256;

// The table: GLOR words 1 to 47, GLOI words 1 to 25, GLOC fields 1 to 16,
// then NODES and NODESM.
using Kind = ControlConstant::Kind;
using Entry = ControlConstant;

// The names are expanded from the field lists of the global blocks, in field order, so the name at
// index k belongs to field k + 1. A field added to a list changes the array size needed here.
constexpr std::array<std::string_view, 49> kRealNames = {
#define TNA_NAME(name) #name,
    TNA_GLOR_FIELDS(TNA_NAME)
#undef TNA_NAME
};
constexpr std::array<std::string_view, 25> kIntegerNames = {
#define TNA_NAME(name) #name,
    TNA_GLOI_FIELDS(TNA_NAME)
#undef TNA_NAME
};
constexpr std::array<std::string_view, 16> kTextNames = {
#define TNA_NAME(name, n) #name,
    TNA_GLOC_FIELDS(TNA_NAME)
#undef TNA_NAME
};

// ENBNDM and INBNDM, GLOR words 48 and 49, are not in the table.
constexpr int kTableReals = 47;

// Any other word is treated as scaling by the routines below; none of them tests for SCALE itself.
bool is_change(std::string_view command) { return text_equal(command, "CHANGE"); }

std::string undefined_text(std::string_view name, std::string_view rest) {
  return std::string(trim_right(name)) + " is undefined - " + std::string(rest);
}

// Position k (1-based) of name in the run of count names after `before`.
std::int32_t find_name(std::int32_t before, std::int32_t count, std::string_view name) {
  // A submodel may have no constants of a kind; returning here avoids a slice of no elements. With
  // before = 10 and count = 3, names 11 to 13 are searched and a match at 12 gives 2.
  if (count <= 0) return 0;
  std::int32_t st = 0, found = 0, pos = 0;
  SOFNDZ(gar_userconstnames.slice(before + 1, count), count, name, st, found, pos);
  return found == 1 ? pos : 0;
}

// Applies the statement to the k-th character constant of submodel m.
void character_constant(std::string_view command, std::string_view name, std::string_view rhs, std::int32_t m,
                        std::int32_t k, std::int32_t& status) {
  const TextSlice store(gar_userconstvalueschar);
  const std::int32_t nstore = character_constant_elements();
  std::int64_t first = 0;
  std::int32_t length = 0;
  if (!character_constant_text(m, k, first, length)) {
    status = 2;
    SETERX("Error retrieving user constant from store@Contact Central Support", 3, 2, "PARCST");
    return;
  }
  // The buffer has exactly the old length, and PARCCZ assigns within it. That is what cuts or pads
  // the new text: AB put into a constant of length 5 becomes AB and three blanks.
  std::string text(static_cast<std::size_t>(length), ' ');
  // Turns the running character position into a column and an element of 133 characters: position
  // 133 is column 133 of element 1, position 134 is column 1 of element 2.
  std::int32_t col = static_cast<std::int32_t>((first - 1) % 133 + 1);
  std::int32_t elem = static_cast<std::int32_t>((first - 1) / 133 + 1);
  std::int32_t n = length;
  if (length > 0) SMOVAV(store, nstore, col, elem, n, text);
  // Called for length 0 as well, so that a bad value or a SCALE is still reported although there
  // is nothing to write back.
  PARCCZ(command, name, rhs, text, status);
  if (status != 0 || length == 0) return;
  // Starts again from first and does not rely on what SMOVAV leaves in col and elem.
  col = static_cast<std::int32_t>((first - 1) % 133 + 1);
  elem = static_cast<std::int32_t>((first - 1) / 133 + 1);
  // Writes just the old length, so the NUL behind the text and the constants after it stay where
  // they are.
  SMOVVA(text, length, col, elem, store, nstore);
}

}  // namespace

// Searches reals, integers, texts and then the two submodel words; the first match wins. field
// counts from 1 within the block of its kind, so it can be passed straight to GLOR, GLOI or GLOC.
// e is left as it was when the name is not found.
bool find_control_constant(std::string_view name, ControlConstant& e) {
  for (int k = 0; k < kTableReals; ++k) {
    if (text_equal(name, kRealNames[static_cast<std::size_t>(k)])) {
      e = {kRealNames[static_cast<std::size_t>(k)], Kind::Real, k + 1};
      return true;
    }
  }
  for (int k = 0; k < 25; ++k) {
    if (text_equal(name, kIntegerNames[static_cast<std::size_t>(k)])) {
      e = {kIntegerNames[static_cast<std::size_t>(k)], Kind::Integer, k + 1};
      return true;
    }
  }
  for (int k = 0; k < 16; ++k) {
    if (text_equal(name, kTextNames[static_cast<std::size_t>(k)])) {
      e = {kTextNames[static_cast<std::size_t>(k)], Kind::Text, k + 1};
      return true;
    }
  }
  if (text_equal(name, "NODES") || text_equal(name, "NODESM")) {
    e = {text_equal(name, "NODES") ? "NODES" : "NODESM", Kind::Local, text_equal(name, "NODES") ? 1 : 2};
    return true;
  }
  return false;
}

// The names of a submodel lie in one run: reals, then integers, then from char_names on the
// characters. Counts are differences from the directory entry of submodel m + 1, so that entry
// must exist even for the last submodel. With names = 10, nr = 3 and ni = 2, the reals are names
// 11 to 13 and the integers 14 and 15. k is the position within its kind, 0 for None.
UserConstantKind find_user_constant(std::int32_t m, std::string_view name, std::int32_t& k) {
  const std::int32_t names = gar_modeldirectory(kDirConstantNames, m);
  const std::int32_t nr = gar_modeldirectory(kDirRealConstants, m + 1) - gar_modeldirectory(kDirRealConstants, m);
  const std::int32_t ni = gar_modeldirectory(kDirIntegerConstants, m + 1) - gar_modeldirectory(kDirIntegerConstants, m);
  const std::int32_t char_names = gar_modeldirectory(kDirCharNames, m);
  const std::int32_t nc = gar_modeldirectory(kDirConstantNames, m + 1) - char_names;
  // A name present in more than one kind is taken as real first, then integer, then character.
  if ((k = find_name(names, nr, name)) > 0) return UserConstantKind::Real;
  if ((k = find_name(names + nr, ni, name)) > 0) return UserConstantKind::Integer;
  if ((k = find_name(char_names, nc, name)) > 0) return UserConstantKind::Character;
  return UserConstantKind::None;
}

// Takes the smaller of the declared count and the array's real size, so that positions derived
// from it stay inside the array.
std::int32_t character_constant_elements() {
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(FLAGS.NumCharUserElements, gar_userconstvalueschar.size()));
}

bool character_constant_text(std::int32_t m, std::int32_t k, std::int64_t& first, std::int32_t& length) {
  const std::int32_t nstore = character_constant_elements();
  const std::int64_t last = 133 * std::int64_t{nstore};
  const std::int64_t pointer = std::int64_t{gar_modeldirectory(kDirCharPointers, m)} + k;
  if (pointer < 1 || pointer > gar_userconstpointerschar.size()) return false;
  // The stored pointer is relative to the submodel's first element: with 2 elements before it and
  // a pointer of 5, first is 133 * 2 + 5 = 271.
  first = 133 * std::int64_t{gar_modeldirectory(kDirCharElements, m)} + gar_userconstpointerschar(pointer);
  if (first < 1 || first > last) return false;
  std::int32_t nul = 0, st = 0;
  // The view is given its length 1 explicitly; built from the literal alone it would end at the
  // NUL and be empty.
  SCANDX(TextSlice(gar_userconstvalueschar), nstore, static_cast<std::int32_t>(last), static_cast<std::int32_t>(first),
         std::string_view("\0", 1), nul, st);
  // Without a closing NUL the constant has no known end, so it counts as unreadable.
  if (st != 0 || nul == 0) return false;
  // The NUL is not counted: first = 271 and nul = 276 give 5, and a NUL at first itself gives 0.
  length = static_cast<std::int32_t>(nul - first);
  return true;
}

bool parameter_control_constant(std::string_view name) {
  Entry e{};
  return find_control_constant(name, e);
}

void PARCCR(std::string_view command, std::string_view name, std::string_view rhs, double& value,
            std::int32_t& status) {
  status = 0;
  double x = 0.0;
  if (is_change(command)) {
    // The operand goes into x first, so a statement that cannot be read leaves the constant
    // untouched.
    PARRGT(rhs, x, status);
    if (status != 0) return;
    // Setting an undefined constant is reported at level 2 and goes on with status 0; scaling one,
    // further down, is reported at level 3 and stops, as there is no value to multiply.
    if (SDUNDF(value)) {
      SETERX(undefined_text(name, "possibly defined with model code@Value may be overwritten by model code "
                                  "expression during solution."),
             2, 1, "PARCCR");
    }
    value = x;
    return;
  }
  PARRVL(rhs, x, status);
  if (status != 0) return;
  if (SDUNDF(value)) {
    status = 2;
    SETERX(undefined_text(name, "cannot scale."), 3, 2, "PARCCR");
    return;
  }
  // scale_finite multiplies and also tells whether the product was finite; if not, the statement
  // ends with status 3.
  if (!scale_finite(value, x)) {
    status = 3;
    report_scale_not_finite(x, "PARCCR", status);
  }
}

void PARCCI(std::string_view command, std::string_view name, std::string_view rhs, std::int32_t& value,
            std::int32_t& status) {
  status = 0;
  std::int32_t x = 0;
  // The value is read before the command is looked at, so for a SCALE with an unreadable value the
  // reader's status is the one returned.
  PARIGT(rhs, x, status);
  if (status != 0) return;
  if (!is_change(command)) {
    status = 2;
    SETERX("Cannot SCALE integer constants", 3, 2, "PARCCI");
    return;
  }
  if (SLUNDF(value)) {
    SETERX(undefined_text(name, "possibly defined with model code@Value may be overwritten by model code "
                                "expression during solution."),
           2, 1, "PARCCI");
  }
  value = x;
}

void PARCCZ(std::string_view command, std::string_view /*name*/, std::string_view rhs, TextRef text,
            std::int32_t& status) {
  status = 0;
  std::string v(kValue, ' ');
  PARZVL(rhs, v, status);
  if (status != 0) return;
  if (!is_change(command)) {
    status = 1;
    SETERX("Cannot SCALE character constants", 3, 1, "PARCCZ");
    return;
  }
  // text keeps its length, that of the caller's field or buffer; the blank-filled v is cut or
  // padded to it.
  text.assign(v);
}

void PARCCT(std::string_view command, std::string_view name, std::string_view rhs, std::int32_t submodel,
            std::int32_t& status) {
  status = 0;
  Entry e{};
  // NODES and NODESM of a submodel whose words LOCI does not hold are not there.
  if (!find_control_constant(name, e) ||
      (e.kind == Kind::Local && (submodel < 1 || FLAGS.NumCCLocalInt < 2 ||
                                 std::int64_t{submodel - 1} * FLAGS.NumCCLocalInt + e.field > LOCI.size()))) {
    status = 1;
    SETERX("Unrecognised entity reference@" + padded(name, 18), 3, 1, "PARCCT");
    return;
  }
  switch (e.kind) {
    case Kind::Real: PARCCR(command, name, rhs, GLOR.field(e.field), status); break;
    case Kind::Integer: PARCCI(command, name, rhs, GLOI.field(e.field), status); break;
    case Kind::Text: {
      // The reference points into GLOC itself, so PARCCZ changes the field in place at its fixed
      // length.
      const GLOC_t::FieldRef f = GLOC.field(e.field);
      PARCCZ(command, name, rhs, TextRef(f.first, f.length), status);
      break;
    }
    case Kind::Local:
      PARCCI(command, name, rhs, LOCI(std::int64_t{submodel - 1} * FLAGS.NumCCLocalInt + e.field), status);
      break;
  }
}

void PARCST(std::string_view command, std::string_view lhs, std::string_view rhs, std::int32_t current,
            std::int32_t& status) {
  status = 0;
  const std::string_view left = trim_right(lhs);
  std::int32_t colon = 0, position = 1, m = current;
  SQNDEX(left, ":", colon);
  if (colon > 0) {
    // On return position is where the name begins behind the path and m the submodel found; any
    // failure is turned into status 1.
    LSMINT(gar_modeldirectory, kDirWords, FLAGS.NumSubmodels, 0, current, gar_modelnames, left,
           static_cast<std::int32_t>(left.size()), position, m, status);
    if (status != 0) {
      status = 1;
      SETERX("Unrecognised submodel name@" + std::string(left), 3, 1, "PARCST");
      return;
    }
  }
  const Text<18> name(left.substr(static_cast<std::size_t>(position - 1)));
  std::int32_t k = 0;
  // User constants are tried first, so one named like a control constant hides it for its
  // submodel. The value is passed by reference, and PARCCR or PARCCI changes the stored element
  // directly.
  switch (find_user_constant(m, name, k)) {
    case UserConstantKind::Real:
      PARCCR(command, name, rhs, gar_userconstvaluesreal(gar_modeldirectory(kDirRealConstants, m) + k), status);
      break;
    case UserConstantKind::Integer:
      PARCCI(command, name, rhs, gar_userconstvaluesint(gar_modeldirectory(kDirIntegerConstants, m) + k), status);
      break;
    case UserConstantKind::Character: character_constant(command, name, rhs, m, k, status); break;
    case UserConstantKind::None: PARCCT(command, name, rhs, m, status); break;
  }
}

}  // namespace tna
