// Test model only: records, on the printed output, every run-time service
// that the generated operation blocks call, with the state of OPBLOK, MODEL
// and STEPCT at the call. Each recorded service leaves MODEL at 0 behind it,
// so that the blocks' own MODEL := 1 steps show in the record. Included after
// tna.h; the block code itself stays in the generated form.
#pragma once

#include <string>
#include <string_view>

#include "platform/units.h"
#include "tna.h"

namespace tna::frame_record {

inline void note(std::string_view what) {
  unit_write_line(kStdoutUnit, "CALL " + std::string(what) + " OPBLOK='" + std::string(GLOC.OPBLOK.trimmed()) +
                                   "' MODEL=" + std::to_string(GLOI.MODEL) +
                                   " STEPCT=" + std::to_string(GLOI.STEPCT));
}

template <class Call>
void recorded(std::string_view what, Call call) {
  note(what);
  call();
  GLOI.MODEL = 0;
}

}  // namespace tna::frame_record

#define PRMUPD() ::tna::frame_record::recorded("PRMUPD", [] { ::tna::PRMUPD(); })
#define CHKTRM() ::tna::frame_record::recorded("CHKTRM", [] { ::tna::CHKTRM(); })
#define ACDDYU() ::tna::frame_record::recorded("ACDDYU", [] { ::tna::ACDDYU(); })
#define HEATER_UPDATE() ::tna::frame_record::recorded("HEATER_UPDATE", [] { ::tna::HEATER_UPDATE(); })
#define PARWRT(block) \
  ::tna::frame_record::recorded("PARWRT(" + std::string(block) + ")", [] { ::tna::PARWRT(block); })
#define SSNCNT(L, K, N, pcs, temps)                                                                    \
  ::tna::frame_record::recorded("SSNCNT(" + std::to_string(L) + ", " + std::to_string(K) + ", " +    \
                                    std::to_string(N) + ")",                                         \
                                [&] { ::tna::SSNCNT(L, K, N, pcs, temps); })
