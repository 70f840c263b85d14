/*
 * Checks edit_1PE, which turns a double into a fixed-width text field with one digit before the
 * point, against fields produced by gfortran. Inputs are held as bit patterns and rebuilt by
 * from_bits, so no decimal conversion can alter them before the call. The table is run through two
 * widths, and separate checks cover the largest negative value, non-finite values and fields too
 * narrow for their number.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/edit.h"

namespace tna {
namespace {

// The bytes are copied because reading an integer through a double pointer is undefined in C++.
// This also yields negative zero and the smallest subnormal exactly.
double from_bits(std::uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, 8);
  return x;
}

// Written once by gfortran with the formats (1PE22.15) and (1PE13.5) from the
// doubles of the given bit patterns; no value lies on an exact decimal tie.
struct Row {
  std::uint64_t bits;
  const char* e22_15;
  const char* e13_5;
};
// An exponent of three digits takes the place of the letter E, as in 2.50000-100, so the width
// stays the same. Rounding comes before that choice: 9.9999951E-100 with five decimals rounds up
// to 1.00000E-99 and gets its E back, while 9.999999999999998E+99 becomes 1.00000+100 and loses
// it. Negative zero keeps its sign.
const Row kFortranTable[] = {
      {0x0000000000000000ull, " 0.000000000000000E+00", "  0.00000E+00"},
      {0x0000000000000001ull, " 4.940656458412465-324", "  4.94066-324"},
      {0x0010000000000000ull, " 2.225073858507201-308", "  2.22507-308"},
      {0x2B417F7D4ED8C33Eull, " 2.500000000000000-100", "  2.50000-100"},
      {0x2B617F7CBEFF9D6Eull, " 9.999995099999999-100", "  1.00000E-99"},
      {0x3841039D40000000ull, " 9.999999910975790E-38", "  1.00000E-37"},
      {0x3841039D428A8B8Full, " 1.000000000000000E-37", "  1.00000E-37"},
      {0x3EE4F8B588E368F1ull, " 1.000000000000000E-05", "  1.00000E-05"},
      {0x3F847AE140000000ull, " 9.999999776482582E-03", "  1.00000E-02"},
      {0x3FB999999999999Aull, " 1.000000000000000E-01", "  1.00000E-01"},
      {0x3FE5555555555555ull, " 6.666666666666666E-01", "  6.66667E-01"},
      {0x3FEFFFFFFFFFFFFFull, " 9.999999999999999E-01", "  1.00000E+00"},
      {0x3FF0000000000000ull, " 1.000000000000000E+00", "  1.00000E+00"},
      {0x400921FB54442D18ull, " 3.141592653589793E+00", "  3.14159E+00"},
      {0x405EC00000000000ull, " 1.230000000000000E+02", "  1.23000E+02"},
      {0x4071126666666666ull, " 2.731500000000000E+02", "  2.73150E+02"},
      {0x40934A456D5CFAADull, " 1.234567800000000E+03", "  1.23457E+03"},
      {0x40B668A140000000ull, " 5.736629882812500E+03", "  5.73663E+03"},
      {0x4202A05F20000000ull, " 1.000000000000000E+10", "  1.00000E+10"},
      {0x4345EE2A2EB5A5C4ull, " 1.234567890123457E+16", "  1.23457E+16"},
      {0x44DFE185CA57C517ull, " 6.022140760000000E+23", "  6.02214E+23"},
      {0x47D2CED32A16A1B1ull, " 1.000000000000000E+38", "  1.00000E+38"},
      {0x547D42AEA2879F2Eull, " 1.000000000000000E+99", "  1.00000E+99"},
      {0x54B249AD2594C37Cull, " 9.999999999999998E+99", "  1.00000+100"},
      {0x54B249AD2594C37Dull, " 1.000000000000000+100", "  1.00000+100"},
      {0x7FEFFFFFFFFFFFFFull, " 1.797693134862316+308", "  1.79769+308"},
      {0x8000000000000000ull, "-0.000000000000000E+00", " -0.00000E+00"},
      {0xAB417F7D4ED8C33Eull, "-2.500000000000000-100", " -2.50000-100"},
      {0xAB617F7CBEFF9D6Eull, "-9.999995099999999-100", " -1.00000E-99"},
      {0xAB617F7D4ED8C33Eull, "-1.000000000000000E-99", " -1.00000E-99"},
      {0xBF843A2730AD044Dull, "-9.876543210000000E-03", " -9.87654E-03"},
      {0xBFD5555555555555ull, "-3.333333333333333E-01", " -3.33333E-01"},
      {0xBFF0000000000000ull, "-1.000000000000000E+00", " -1.00000E+00"},
      {0xC0C3880000000001ull, "-1.000000000000000E+04", " -1.00000E+04"},
};

TEST(RealEditDescriptor, OnePEMatchesFortranCharacterForCharacter) {
  for (const Row& r : kFortranTable) {
    const double x = from_bits(r.bits);
    // On a mismatch the bit pattern is printed in hexadecimal, so the row can be found in the
    // table.
    EXPECT_EQ(edit_1PE(x, 22, 15), r.e22_15) << std::hex << r.bits;
    EXPECT_EQ(edit_1PE(x, 13, 5), r.e13_5) << std::hex << r.bits;
  }
  // This fills the field exactly: sign, digit, point, 15 decimals and a four-character exponent
  // make 22.
  EXPECT_EQ(edit_1PE(-std::numeric_limits<double>::max(), 22, 15), "-1.797693134862316+308");
}

TEST(RealEditDescriptor, NonFiniteValuesAndNarrowFields) {
  // Non-finite values are written as words set to the right of the field, and the number of
  // decimals plays no part.
  EXPECT_EQ(edit_1PE(std::numeric_limits<double>::quiet_NaN(), 22, 15), "                   NaN");
  EXPECT_EQ(edit_1PE(std::numeric_limits<double>::infinity(), 22, 15), "              Infinity");
  EXPECT_EQ(edit_1PE(-std::numeric_limits<double>::infinity(), 22, 15), "             -Infinity");
  // A negative value needs the sign column: 22 characters then do not hold 1PE22.16.
  EXPECT_EQ(edit_1PE(-1.0, 22, 16), std::string(22, '*'));
  // Without a sign, 1 + 1 + 16 + 4 characters are exactly 22, so the number fits with no leading
  // blank.
  EXPECT_EQ(edit_1PE(1.0, 22, 16), "1.0000000000000000E+00");
}

}  // namespace
}  // namespace tna
