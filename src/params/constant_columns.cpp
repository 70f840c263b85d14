// Constant columns of the parameter-case CSV file. A name is resolved as the
// constant statements resolve it: the submodel's own user constants win over
// a control constant of the same name.
#include "params/constant_columns.h"

#include <string>

#include "params/case_outputs.h"
#include "params/constant_statements.h"
#include "platform/text.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/packed_store.h"
#include "store/run_files.h"
#include "store/submodel_paths.h"
#include "store/text_services.h"

namespace tna {
namespace {

// The submodel an item names (its path resolved from current) and the
// constant name behind the path; false after "Unrecognised submodel name@".
bool resolve(std::string_view item, std::int32_t current, std::string_view routine, std::int32_t& m,
             Text<18>& name, std::int32_t& status) {
  const std::string_view text = trim_right(item);
  // Without a colon these defaults stand: the constant is looked for in the current submodel and
  // its name starts at character 1.
  std::int32_t colon = 0, position = 1;
  m = current;
  SQNDEX(text, ":", colon);
  if (colon > 0) {
    std::int32_t st = 0;
    LSMINT(gar_modeldirectory, kDirWords, FLAGS.NumSubmodels, 0, current, gar_modelnames, text,
           static_cast<std::int32_t>(text.size()), position, m, st);
    // The code from LSMINT stays in st; the caller gets the fixed status 1, the same number that
    // the FAILURE carries.
    if (st != 0) {
      status = 1;
      SETERX("Unrecognised submodel name@" + std::string(text), 3, 1, routine);
      return false;
    }
  }
  // position counts from 1: when the name in PUMP:FLOW starts at 6, substr(5) leaves FLOW.
  name = text.substr(static_cast<std::size_t>(position - 1));
  return true;
}

// Whether the table's NODES and NODESM words of submodel m are held by LOCI.
bool local_word_held(std::int32_t m, int field) {
  // LOCI holds NumCCLocalInt words per submodel, one submodel after another. With 2 words each,
  // field 2 of submodel 3 is word (3 - 1) * 2 + 2 = 6, so LOCI must have at least 6. The product
  // is formed in 64 bits so that it cannot overflow before the comparison.
  return m >= 1 && FLAGS.NumCCLocalInt >= 2 && std::int64_t{m - 1} * FLAGS.NumCCLocalInt + field <= LOCI.size();
}

}  // namespace

// The submodel plays no part here: NODES and NODESM are found by name alone, and PRCCCT tests
// whether LOCI holds their words when the value is written.
void PRHCCT(std::string_view name, std::int32_t /*submodel*/, std::int32_t& found) {
  found = parameter_control_constant(name) ? 1 : 0;
}

void PRHCST(std::string_view item, std::int32_t current, std::int32_t unit, std::int32_t& status) {
  status = 0;
  std::int32_t m = 0;
  Text<18> name;
  if (!resolve(item, current, "PRHCST", m, name, status)) return;
  std::int32_t k = 0, found = 0;
  // k is not used afterwards: the heading needs the name to be known, not the place of its value.
  if (find_user_constant(m, name, k) != UserConstantKind::None) {
    found = 1;
  } else {
    PRHCCT(name, m, found);
  }
  if (found == 0) {
    status = 4;
    SETERX("Unrecognised entity reference@" + std::string(trim_right(item)), 3, 4, "PRHCST");
    return;
  }
  std::int32_t io = 0;
  // The item goes out with its path, so equal names from two submodels can be told apart in the
  // heading.
  WRITEH(unit, concat(",", trim_right(item)), io);
  if (io != 0) {
    status = 2;
    SETERX(csv_write_error_text(io, false), 3, 2, "PRHCST");
  }
}

void PRCCCT(std::string_view name, std::int32_t submodel, std::int32_t unit, std::int32_t& status) {
  status = 0;
  ControlConstant e{};
  // The order of the two tests matters: e.kind and e.field mean something only once the name has
  // been found.
  if (!find_control_constant(name, e) ||
      (e.kind == ControlConstant::Kind::Local && !local_word_held(submodel, e.field))) {
    status = 1;
    SETERX("Unrecognised constant name - " + padded(name, 18), 3, 1, "PRCCCT");
    return;
  }
  switch (e.kind) {
    case ControlConstant::Kind::Real: PRCCCR(GLOR.field(e.field), unit, status); break;
    case ControlConstant::Kind::Integer: PRCCCI(GLOI.field(e.field), unit, status); break;
    case ControlConstant::Kind::Text: PRCCCZ(GLOC.field(e.field).view(), unit, status); break;
    case ControlConstant::Kind::Local:
      PRCCCI(LOCI(std::int64_t{submodel - 1} * FLAGS.NumCCLocalInt + e.field), unit, status);
      break;
  }
}

void PRCCST(std::string_view item, std::int32_t current, std::int32_t unit, std::int32_t& status) {
  status = 0;
  std::int32_t m = 0;
  Text<18> name;
  if (!resolve(item, current, "PRCCST", m, name, status)) return;
  std::int32_t k = 0;
  switch (find_user_constant(m, name, k)) {
    case UserConstantKind::Real:
      // The directory word counts the values before those of submodel m, so adding the 1-based k
      // gives the element: 12 before and k = 3 is element 15.
      PRCCCR(gar_userconstvaluesreal(gar_modeldirectory(kDirRealConstants, m) + k), unit, status);
      return;
    case UserConstantKind::Integer:
      PRCCCI(gar_userconstvaluesint(gar_modeldirectory(kDirIntegerConstants, m) + k), unit, status);
      return;
    case UserConstantKind::Character: {
      std::int64_t first = 0;
      std::int32_t length = 0;
      std::string text;
      bool read = character_constant_text(m, k, first, length);
      // A constant of length 0 is valid: the store is not read and PRCCCZ gets an empty text, not
      // an error.
      if (read && length > 0) {
        const std::int32_t nstore = character_constant_elements();
        // The string gets its full length first because DBFZPK is handed an existing buffer to
        // fill.
        text.assign(static_cast<std::size_t>(length), ' ');
        std::int32_t len = 0, st = 0;
        DBFZPK(TextSlice(gar_userconstvalueschar), nstore, 133 * nstore, static_cast<std::int32_t>(first), len, text,
               st);
        read = st == 0;
      }
      if (!read) {
        status = 2;
        SETERX("Error retrieving user constant from store@Contact Central Support", 3, 2, "PRCCST");
        return;
      }
      PRCCCZ(text, unit, status);
      return;
    }
    // m is the submodel the path led to, so a path before NODES selects that submodel's word and
    // not the current one's.
    case UserConstantKind::None: PRCCCT(name, m, unit, status); return;
  }
}

}  // namespace tna
