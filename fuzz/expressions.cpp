// Fuzz target: the parameter-case expression evaluators and literal readers on
// raw text, as a case statement hands them its right-hand side.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "params/expressions.h"

using namespace tna;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_scratch_folder("expressions");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  fuzz::guarded([&] {
    double r = 0;
    std::int32_t i = 0, status = 0;
    PARRGT(text, r, status);
    PARIGT(text, i, status);
    PARRVL(text, r, status);
    PARIVL(text, i, status);
  });
  return 0;
}
