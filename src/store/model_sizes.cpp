// FLAGS words by number, the model name and the model-size getters.
#include "store/model_sizes.h"

namespace tna {
namespace {
// Keeps the one model name in a function-local static, built on first use, so it can be set even
// while other globals are still being initialised.
Text<24>& model_name() {
  static Text<24> name;
  return name;
}
}  // namespace

std::int32_t& FLAGS_t::word(int i) {
  // Built from the same macro list as the members, so numbers and members stay in step: word(1) is
  // NumThermalNodes. The caller must keep i within 1 to 41.
  static constexpr std::int32_t FLAGS_t::*words[] = {
#define TNA_WORD_POINTER(name) &FLAGS_t::name,
      TNA_FLAGS_WORDS(TNA_WORD_POINTER)
#undef TNA_WORD_POINTER
  };
  static_assert(sizeof(words) / sizeof(words[0]) == kWords);
  return this->*words[i - 1];
}

std::int32_t& SPRSIZ_t::word(int i) {
  // Listed by hand in declaration order; word(3) is NumUserCharEntities.
  static constexpr std::int32_t SPRSIZ_t::*words[] = {
      &SPRSIZ_t::MaxUserEntities, &SPRSIZ_t::NumUserEntityKinds, &SPRSIZ_t::NumUserCharEntities,
      &SPRSIZ_t::NumUserIntEntities, &SPRSIZ_t::NumUserRealEntities};
  return this->*words[i - 1];
}

void SVMNAM(std::string_view name) { gfl_setmodelname(name); }
void gfl_setmodelname(std::string_view name) { model_name() = name; }
void gfl_setnumrealarrayelements(std::int32_t n) { FLAGS.NumRealArrayElements = n; }
void gfl_setnumintegerarrayelements(std::int32_t n) { FLAGS.NumIntegerArrayElements = n; }
std::string gfl_getmodelname() { return model_name().str(); }
// Cuts by position, so blanks within the first 8 characters stay.
std::string gfl_gettruncatedmodelname() { return model_name().str().substr(0, 8); }

}  // namespace tna
