// Integer_User_Constant, Real_User_Constant and Character_User_Constant lines
// of a GFF time record. Reads TIMEN, FLAGS, the model directory, the constant
// names and values and the packed store of character constants; writes lines.
#include "output/gff_constant_records.h"

#include <array>
#include <climits>
#include <string>
#include <string_view>

#include "output/gff_fields.h"
#include "output/gff_format.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/packed_store.h"

namespace tna {
namespace {

constexpr std::size_t kConstantLineLength = 1000;
constexpr std::int32_t kPackedElementLength = 133;
constexpr std::size_t kCharacterTextLength = 480;

// The four fields of a constant line, of length L.
template <std::size_t L>
struct ConstantFields {
  std::array<Text<L>, 4> f;
  TextSlice slice() { return TextSlice(f[0].c, 4, L); }
  TextRef operator()(std::int32_t k) { return slice()(k); }
};

// The constants of model m of one kind: their count, the position in the
// name table and in the value array before the first of them.
struct ModelConstants {
  std::int64_t count, names_before, values_before;
};

// value_entry: directory entry of the values before m (8 real, 9 integer,
// 10 character pointers); name_entry: of the names (11, 12, 13); the count is
// the next model's entry count_entry less this model's first_entry, the last
// model's total less it.
ModelConstants model_constants(std::int32_t m, std::int32_t value_entry, std::int32_t name_entry,
                               std::int32_t count_entry, std::int32_t first_entry, std::int64_t total) {
  const std::int64_t upto = m == FLAGS.NumSubmodels ? total
                                                     : gar_modeldirectory(count_entry, static_cast<std::int64_t>(m) + 1);
  return {upto - gar_modeldirectory(first_entry, m), gar_modeldirectory(name_entry, m),
          gar_modeldirectory(value_entry, m)};
}

// The lines of one kind: value(m, constants, j, field) fills field 4.
template <std::size_t L, class Value>
void constant_lines(const Format& real_format, std::int32_t unit, std::int32_t record_type, std::string_view routine,
                    bool checked, std::int32_t value_entry, std::int32_t name_entry, std::int32_t count_entry,
                    std::int32_t first_entry, std::int64_t total, Value&& value) {
  // GRUCTS takes no status of its writes: a failure ends the run as an
  // unrecoverable error instead of a message.
  const auto check = [&](int status, std::int32_t number) {
    if (checked) {
      gff_check_write(status, number, routine);
    } else if (status != 0) {
      ERROR(routine);
    }
  };
  ConstantFields<L> fields;
  std::string line(kConstantLineLength, ' ');
  check(gff_real_field(fields(1), real_format, GLOR.TIMEN), 1);
  LoopGuard guard(routine);
  const std::int32_t models = gff_model_count(routine);
  for (std::int32_t m = 1; m <= models; ++m) {
    guard.tick();
    const ModelConstants c = model_constants(m, value_entry, name_entry, count_entry, first_entry, total);
    for (std::int64_t j = 1; j <= c.count; ++j) {
      guard.tick();
      check(gff_integer_field(fields(2), m), 2);
      check(gff_quoted_field(fields(3), gff_element(gar_userconstnames, c.names_before + j, routine).view()), 3);
      check(value(m, c, j, fields(4)), 4);
      check(gff_data_line(unit, record_type, fields.slice(), 4, line), 5);
    }
  }
}

}  // namespace

void GIUCTS(const Format& real_format, std::int32_t unit, std::int32_t record_type) {
  constexpr std::string_view routine = "GIUCTS";
  constant_lines<kGffFieldLength>(real_format, unit, record_type, routine, true, 9, 12, 9, 9,
                                  FLAGS.NumIntegerUserConstants,
                                  [&](std::int32_t, const ModelConstants& c, std::int64_t j, TextRef field) {
                                    return gff_integer_field(
                                        field, gff_element(gar_userconstvaluesint, c.values_before + j, routine));
                                  });
}

void GRUCTS(const Format& real_format, std::int32_t unit, std::int32_t record_type) {
  constexpr std::string_view routine = "GRUCTS";
  constant_lines<kGffFieldLength>(real_format, unit, record_type, routine, false, 8, 11, 8, 8,
                                  FLAGS.NumRealUserConstants,
                                  [&](std::int32_t, const ModelConstants& c, std::int64_t j, TextRef field) {
                                    SETVU(real_format,
                                          gff_element(gar_userconstvaluesreal, c.values_before + j, routine), field);
                                    return 0;
                                  });
}

void GCUCTS(const Format& real_format, std::int32_t unit, std::int32_t record_type) {
  constexpr std::string_view routine = "GCUCTS";
  const std::int32_t elements = FLAGS.NumCharUserElements;
  const std::int64_t last = static_cast<std::int64_t>(elements) * kPackedElementLength;
  if (elements < 0 || elements > gar_userconstvalueschar.size()) ERROR(routine);
  constant_lines<kGffLongFieldLength>(
      real_format, unit, record_type, routine, true, 10, 13, 11, 13, FLAGS.NumAllUserConstants,
      [&](std::int32_t m, const ModelConstants& c, std::int64_t j, TextRef field) {
        const std::int64_t start = static_cast<std::int64_t>(gar_modeldirectory(15, m)) * kPackedElementLength +
                                   gff_element(gar_userconstpointerschar, c.values_before + j, routine);
        // Status and length are not used: a longer text is cut, a rejected start leaves the text blank.
        std::string text(kCharacterTextLength, ' ');
        std::int32_t length = 0, status = 0;
        if (start >= 1 && start <= last && last <= INT32_MAX) {
          DBFZPK(gar_userconstvalueschar, elements, static_cast<std::int32_t>(last), static_cast<std::int32_t>(start),
                 length, text, status);
        }
        return gff_quoted_field(field, text);
      });
}

}  // namespace tna
