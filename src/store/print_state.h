// The print state PRTINF: page length, line count, print unit and page
// number of the printed output. Start-up sets it (SLDINB), the model load
// takes the page length from LENGTH, the message reporters and the page
// frame count the lines they print.
#pragma once

#include <cstdint>

namespace tna {

struct PRTINF_t {
  std::int32_t PageLength = 0;
  std::int32_t LineCount = 0;
  std::int32_t PrintUnit = 0;
  std::int32_t PageNumber = 0;
  std::int32_t Word5 = 0;
  std::int32_t Word6 = 0;
  static constexpr int kWords = 6;
  // Word i, 1 to 6, in the order above.
  std::int32_t& word(int i) {
    static constexpr std::int32_t PRTINF_t::*words[] = {&PRTINF_t::PageLength, &PRTINF_t::LineCount,
                                                        &PRTINF_t::PrintUnit,  &PRTINF_t::PageNumber,
                                                        &PRTINF_t::Word5,      &PRTINF_t::Word6};
    return this->*words[i - 1];
  }
};

inline PRTINF_t PRTINF;

}  // namespace tna
