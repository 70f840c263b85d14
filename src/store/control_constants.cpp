// The control-constant records by number, the name table check and fill
// (SCNTRL), the text defaults (SLDINC) and SOLTYP (STSOLT).
#include "store/control_constants.h"

#include <cstring>

namespace tna {

// Gives the control-constant records a numbered view: one field list per record yields both the
// 1-based field access and, joined in the order integers, reals, texts, the name table that SCNTRL
// copies out. Loaders can thus store values by position, so reordering a list shifts numbers and
// names together. SLDINC and STSOLT set the text record directly.
double& GLOR_t::field(int i) {
  static constexpr double GLOR_t::*fields[] = {
#define TNA_POINTER(name) &GLOR_t::name,
      TNA_GLOR_FIELDS(TNA_POINTER)
#undef TNA_POINTER
  };
  static_assert(sizeof(fields) / sizeof(fields[0]) == kFields);
  return this->*fields[i - 1];
}

std::int32_t& GLOI_t::field(int i) {
  static constexpr std::int32_t GLOI_t::*fields[] = {
#define TNA_POINTER(name) &GLOI_t::name,
      TNA_GLOI_FIELDS(TNA_POINTER)
#undef TNA_POINTER
  };
  static_assert(sizeof(fields) / sizeof(fields[0]) == kFields);
  return this->*fields[i - 1];
}

GLOC_t::FieldRef GLOC_t::field(int i) {
  static constexpr std::size_t lengths[] = {
#define TNA_LENGTH(name, n) n,
      TNA_GLOC_FIELDS(TNA_LENGTH)
#undef TNA_LENGTH
  };
  std::size_t offset = 0;
  // Sums the lengths of the earlier texts, so field 1 starts at 0 and field 3 after the first two;
  // this relies on the texts standing back to back in the block.
  for (int k = 0; k < i - 1; ++k) offset += lengths[k];
  return FieldRef{block() + offset, lengths[i - 1]};
}

// The counts SCNTRL demands add up to 2 + 25 + 49 + 16 = 92, putting the first global integer at
// entry 3, the first real at 28 and the first text at 77.
const char* const kControlConstantNames[92] = {
    "NODES", "NODESM",
#define TNA_NAME(name) #name,
    TNA_GLOI_FIELDS(TNA_NAME) TNA_GLOR_FIELDS(TNA_NAME)
#undef TNA_NAME
#define TNA_NAME(name, n) #name,
    TNA_GLOC_FIELDS(TNA_NAME)
#undef TNA_NAME
};

// Status is written only on refusal; success leaves the caller's value.
void SCNTRL(std::int32_t n_global_char, std::int32_t n_global_int, std::int32_t n_global_real,
            std::int32_t n_local_char, std::int32_t n_local_int, std::int32_t n_local_real,
            Slice1<char> names, std::int32_t& status, std::int32_t element_length) {
  if (n_global_char != 16 || n_global_int != 25 || n_global_real != 49 || n_local_char != 0 ||
      n_local_int != 2 || n_local_real != 0) {
    status = 1;
    return;
  }
  // The table must hold all 92 names; a shorter one is refused, not overrun.
  if (element_length <= 0 || names.size() < 92LL * element_length) {
    status = 1;
    return;
  }
  for (int i = 1; i <= 92; ++i) {
    // With elements of 8 characters, name 3 starts at character 17.
    set_text(&names((i - 1) * static_cast<std::int64_t>(element_length) + 1), element_length,
             kControlConstantNames[i - 1]);
  }
}

void SLDINC() {
  GLOC.OPBLOK = "";
  GLOC.FORMAT = "*";
  GLOC.LINTYP = "SOLID";
  GLOC.MODULE = "";
  GLOC.TFORM = "*";
  GLOC.THEAD = "";
  GLOC.PARNAM = "ORIGINAL";
  GLOC.HEADER = "";
  GLOC.TFORMF = "*";
  GLOC.SOLTYP = "";
  GLOC.RESULT = "";
  GLOC.MFFB = "HEM";
  GLOC.TIMELA = "NO";
  GLOC.OUTIME = "ALL";
  GLOC.SOLVER = "";
  GLOC.QTRSOL = "YES";
}

// Must follow SLDINC, which empties SOLTYP again.
void STSOLT(std::string_view text) { GLOC.SOLTYP = text; }

}  // namespace tna
