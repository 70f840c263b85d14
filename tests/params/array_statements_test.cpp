// Array statements: elements addressed in storage order (first index
// fastest), runs of values and whole dimensions, character elements kept at
// their stored lengths, every faulty index reported, the refusals with
// their per-type numbers, and arrays found in their own submodel.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "params/array_statements.h"
#include "params/named_user_arrays.h"
#include "platform/units.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "support/message_boxes.h"
#include "support/model_builder.h"
#include "support/run_state.h"

namespace tna {
namespace {

// The tests address the stores by position, so the order of the add calls matters. Reals: ARR 1 to
// 4, CUBE 5 to 12, EVENTS 13 and 14, SUB1's ARR 15 and 16. Integers: IARR 1 to 12, IVEC 13 to 16.
// Characters: "AB", "CDE" and "F", each followed by a NUL, take the first nine bytes. An array
// added in between shifts the positions behind it.
class ArrayStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_capture(kStdoutUnit);
    testing::ModelBuilder model;
    model.submodel("MAIN", 0).thermal_nodes(1, 1);
    model.submodel("SUB1", 1).thermal_nodes(1, 1);
    model.build();
    testing::NamedUserArrays arrays;
    arrays.add({1, "ARR", 2, {4}, {1, 2, 3, 4}, {}});
    arrays.add({1, "IARR", 1, {3, 4}, {11, 21, 31, 12, 22, 32, 13, 23, 33, 14, 24, 34}, {}});
    arrays.add({1, "IVEC", 1, {4}, {1, 2, 3, 4}, {}});
    arrays.add({1, "ZARR", 3, {3}, {}, {"AB", "CDE", "F"}});
    arrays.add({1, "CUBE", 2, {2, 2, 2}, {1, 2, 3, 4, 5, 6, 7, 8}, {}});
    arrays.add({1, "EVENTS", 5, {2}, {0, 10}, {}});
    arrays.add({2, "ARR", 2, {2}, {100, 200}, {}});
    arrays.build();
  }
  void TearDown() override { testing::reset_run_state(); }

  // An array name without a prefix is looked up in submodel number current, 1 being MAIN and 2
  // SUB1. Status starts at -1, so an expected 0 must come from PARARR.
  static std::int32_t apply(const char* command, const char* lhs, const char* rhs, std::int32_t current = 1) {
    std::int32_t status = -1;
    PARARR(command, lhs, rhs, current, status);
    return status;
  }
  static std::string printed() { return unit_captured(kStdoutUnit); }
  // Here first is a position in the shared store, counted from 1, not an index of one array:
  // reals(5, 8) is the whole of CUBE.
  static std::vector<double> reals(std::int64_t first, std::int64_t n) {
    std::vector<double> v;
    for (std::int64_t i = first; i < first + n; ++i) v.push_back(gar_arrayvaluesreal(i));
    return v;
  }
  static std::vector<std::int32_t> ints(std::int64_t first, std::int64_t n) {
    std::vector<std::int32_t> v;
    for (std::int64_t i = first; i < first + n; ++i) v.push_back(gar_arrayvaluesint(i));
    return v;
  }
};

TEST_F(ArrayStatements, ElementsRunsAndWholeDimensionsInStorageOrder) {
  // A list of values runs on through storage, here from the end of column 1, element 3, into the
  // start of column 2, element 4.
  EXPECT_EQ(apply("CHANGE", "IARR(3,1)", "1,2"), 0);  // (3,1) then (1,2)
  EXPECT_EQ(ints(1, 12), (std::vector<std::int32_t>{11, 21, 1, 2, 22, 32, 13, 23, 33, 14, 24, 34}));
  // A star takes one value for the whole dimension: with three rows, row 2 is elements 2, 5, 8 and
  // 11.
  EXPECT_EQ(apply("CHANGE", "IARR(2,*)", "7"), 0);
  EXPECT_EQ(ints(1, 12), (std::vector<std::int32_t>{11, 7, 1, 2, 7, 32, 13, 7, 33, 14, 7, 34}));
  EXPECT_EQ(apply("CHANGE", "ARR(*)", "2.5"), 0);
  EXPECT_EQ(reals(1, 4), (std::vector<double>{2.5, 2.5, 2.5, 2.5}));
  EXPECT_EQ(apply("SCALE", "ARR(*)", "2"), 0);
  EXPECT_EQ(reals(1, 4), (std::vector<double>{5, 5, 5, 5}));
  EXPECT_EQ(apply("SCALE", "ARR(2)", "3"), 0);
  // Each value of the list may be an expression: 1+1 gives 2 for ARR(3) and 2**3 gives 8 for
  // ARR(4).
  EXPECT_EQ(apply("CHANGE", "ARR(3)", "1+1,2**3"), 0);
  EXPECT_EQ(reals(1, 4), (std::vector<double>{5, 15, 2, 8}));
  EXPECT_EQ(apply("CHANGE", "CUBE(2,1,2)", "0"), 0);  // element 2 + 2*0 + 4*1 = 6
  EXPECT_EQ(reals(5, 8), (std::vector<double>{1, 2, 3, 4, 5, 0, 7, 8}));
  // With the second index fixed at 2, the elements are 3, 4, 7 and 8 of CUBE, at positions 7, 8,
  // 11 and 12 of the store.
  EXPECT_EQ(apply("CHANGE", "CUBE(*,2,*)", "9"), 0);
  EXPECT_EQ(reals(5, 8), (std::vector<double>{1, 2, 9, 9, 5, 0, 9, 9}));
  EXPECT_EQ(printed().find("MESSAGE"), std::string::npos);
}

// A SCALE product that is not finite leaves the element: one FAILURE for a
// whole dimension, the other elements scaled.
TEST_F(ArrayStatements, ScaledElementsThatAreNotFiniteAreLeft) {
  // 1e-300 times 1e308 is about 1e8 and fits, while 2, 3 and 4 times 1e308 exceed the largest
  // double, about 1.8e308. Three elements fail but share one box.
  gar_arrayvaluesreal(1) = 1e-300;
  EXPECT_EQ(apply("SCALE", "ARR(*)", "1e308"), 8);
  EXPECT_EQ(reals(1, 4), (std::vector<double>{1e-300 * 1e308, 2, 3, 4}));
  testing::expect_one_box(printed(), "Scaled value is not a finite real@Factor 1e+308", "FAILURE", "(PARRAR,   8)");
  unit_capture(kStdoutUnit);
  // A single element is reported by PARARR, a whole dimension by PARRAR; the status is 8 for both.
  EXPECT_EQ(apply("SCALE", "ARR(2)", "-1e308"), 8);
  EXPECT_EQ(reals(1, 4), (std::vector<double>{1e-300 * 1e308, 2, 3, 4}));
  testing::expect_one_box(printed(), "Scaled value is not a finite real@Factor -1e+308", "FAILURE", "(PARARR,   8)");
}

// SCALE of an undefined element names the element and leaves it exactly as
// it was, whatever its high word holds; the other elements of a whole
// dimension are scaled.
TEST_F(ArrayStatements, UndefinedElementsAreNamedAndNotScaled) {
  // A second undefined value, made from a quiet NaN, besides the one undefined_real gives.
  double nan_high = std::numeric_limits<double>::quiet_NaN();
  make_undefined(nan_high);
  struct Case {
    const char* lhs;
    std::int64_t element;  // in gar_arrayvaluesreal
    double undefined;
    const char* routine;
    const char* text;
  };
  // The element column is the store position of the undefined element: SUB1's ARR starts at 15, so
  // its element 2 is 16, and CUBE(1,2,1) is the third of CUBE, 5 + 2 = 7.
  const Case cases[] = {
      {"ARR(2)", 2, undefined_real(), "(PARARR,   9)", "ARR(2) is undefined - cannot scale."},
      {"ARR(3)", 3, nan_high, "(PARARR,   9)", "ARR(3) is undefined - cannot scale."},
      {"SUB1:ARR(2)", 16, undefined_real(), "(PARARR,   9)", "SUB1:ARR(2) is undefined - cannot scale."},
      {"CUBE(*,2,*)", 7, nan_high, "(PARRAR,   9)", "CUBE(1,2,1) is undefined - cannot scale."},
  };
  for (const Case& c : cases) {
    unit_capture(kStdoutUnit);
    const std::vector<double> before = reals(1, 16);
    gar_arrayvaluesreal(c.element) = c.undefined;
    EXPECT_EQ(apply("SCALE", c.lhs, "2"), 9) << c.lhs;
    // The bits are compared because a NaN is not equal even to itself, and because any change to
    // the element must show.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(gar_arrayvaluesreal(c.element)), std::bit_cast<std::uint64_t>(c.undefined))
        << c.lhs;
    testing::expect_one_box(printed(), c.text, "FAILURE", c.routine);
    EXPECT_TRUE(testing::boxes_with(printed(), "Scaled value is not a finite real").empty()) << c.lhs;
    // The old value goes back so that the next case meets only its own undefined element.
    gar_arrayvaluesreal(c.element) = before[static_cast<std::size_t>(c.element - 1)];
  }
  // The whole dimension: CUBE(2,2,1), (1,2,2) and (2,2,2) doubled.
  EXPECT_EQ(reals(5, 8), (std::vector<double>{1, 2, 3, 8, 5, 6, 14, 16}));
}

TEST_F(ArrayStatements, RunsThatWouldPassTheLastElementWriteNothing) {
  // Three values from IVEC(3) would need elements 3 to 5 of an array of 4. The whole list is
  // refused, so elements 3 and 4 are unchanged too. The status differs by type: 5 for integers, 7
  // for reals and characters.
  EXPECT_EQ(apply("CHANGE", "IVEC(3)", "1,2,3"), 5);
  EXPECT_EQ(ints(13, 4), (std::vector<std::int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(apply("CHANGE", "ARR(3)", "1,2,3"), 7);
  EXPECT_EQ(reals(1, 4), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(apply("CHANGE", "ZARR(2)", "'X','Y','Z'"), 7);
  // The capture has not been restarted since the test began, so the boxes of all three calls are
  // counted together.
  EXPECT_EQ(testing::boxes_with(printed(), "Too many values specified - will run off end of array").size(), 3u);
  EXPECT_EQ(apply("CHANGE", "IVEC(*)", "1,2"), 4);
  EXPECT_EQ(apply("CHANGE", "ARR(*)", "1,2"), 6);
  EXPECT_EQ(apply("CHANGE", "ZARR(*)", "'1','2'"), 6);
  EXPECT_EQ(testing::boxes_with(printed(), "Cannot specify array reference range (m, *) with more than one value").size(),
            3u);
  unit_capture(kStdoutUnit);
  EXPECT_EQ(apply("SCALE", "ARR(1)", "2,3"), 4);
  testing::expect_one_box(printed(), "Can only supply list of values with CHANGE", "FAILURE", "(PARARR,   4)");
  unit_capture(kStdoutUnit);
  EXPECT_EQ(apply("SCALE", "IARR(1,1)", "2"), 4);
  testing::expect_one_box(printed(), "Cannot scale integer values", "FAILURE", "(PARARR,   4)");
  unit_capture(kStdoutUnit);
  EXPECT_EQ(apply("SCALE", "ZARR(1)", "x"), 4);  // refused before the value is read
  testing::expect_one_box(printed(), "Cannot scale character values", "FAILURE", "(PARARR,   4)");
  // The third value is faulty, yet ARR(1) does not become 5: the list is read completely before
  // anything is written.
  EXPECT_EQ(apply("CHANGE", "ARR(1)", "5,1,5x"), 3);  // the faulty value's own status
  EXPECT_EQ(reals(1, 4), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(ints(1, 4), (std::vector<std::int32_t>{11, 21, 31, 12}));
}

TEST_F(ArrayStatements, EveryFaultyIndexIsReported) {
  struct Case {
    const char* lhs;
    std::int32_t status;
    const char* message;
    std::size_t times;
  };
  // An index of 0 or past the end is out of bounds, but a negative one counts as not an integer.
  // 4294967297 is 2 to the power 32 plus 1, which cut to 32 bits would be 1 and pass as valid.
  // IARR(0,X) has two faults: the box for the 0 is still printed, and the status is that of the X.
  // CUBE(1) lacks two indices and gives two boxes.
  const Case cases[] = {
      {"ARR(0)", 2, "Array reference out of bounds", 1},
      {"ARR(5)", 2, "Array reference out of bounds", 1},
      {"ARR(-1)", 3, "Array index not an integer", 1},
      {"ARR(4294967297)", 3, "Array index not an integer", 1},
      {"IARR(,1)", 3, "Array index not an integer", 1},
      {"IARR(0,X)", 3, "Array reference out of bounds", 1},
      {"ARR(1,1)", 4, "Too many indices for this array", 1},
      {"CUBE(1,1,1,1)", 4, "Too many indices for this array", 1},
      {"CUBE(1)", 5, "Too few indices for this array", 2},
      {"ARR(1", 1, "Invalid array reference syntax@(1", 1},
      {"EVENTS(1)", 7, "Only Real, Integer and Character arrays supported", 1},
  };
  for (const Case& c : cases) {
    unit_capture(kStdoutUnit);
    EXPECT_EQ(apply("CHANGE", c.lhs, "1"), c.status) << c.lhs;
    const auto boxes = testing::boxes_with(printed(), c.message);
    EXPECT_EQ(boxes.size(), c.times) << c.lhs;
    // A missing box has already failed the count above; the guard keeps boxes[0] from reading an
    // empty vector.
    if (!boxes.empty()) {
      EXPECT_NE(boxes[0].reference.find("PARAIN"), std::string::npos) << c.lhs;
    }
  }
  EXPECT_EQ(reals(1, 4), (std::vector<double>{1, 2, 3, 4}));
}

TEST_F(ArrayStatements, CharacterElementsKeepTheirStoredLengths) {
  const std::string tail = testing::NamedUserArrays::packed().substr(9);
  // A text is cut or blank-filled to the length its element already has, so the NULs stay where
  // they are and the later elements do not move. "AB" has two characters, so 'XYZW' becomes "XY"
  // here, and 'Q' becomes "Q " below.
  EXPECT_EQ(apply("CHANGE", "ZARR(1)", "'XYZW'"), 0);
  EXPECT_EQ(testing::NamedUserArrays::packed().substr(0, 9), std::string("XY\0CDE\0F\0", 9));
  EXPECT_EQ(apply("CHANGE", "ZARR(1)", "'Q','a,b'"), 0);  // a comma inside quotes stays in the value
  EXPECT_EQ(testing::NamedUserArrays::packed().substr(0, 9), std::string("Q \0a,b\0F\0", 9));
  // One value for the whole array is fitted to each element separately, to lengths 2, 3 and 1. The
  // bytes after the ninth must stay as they were.
  EXPECT_EQ(apply("CHANGE", "ZARR(*)", "'Z'"), 0);
  EXPECT_EQ(testing::NamedUserArrays::packed(), std::string("Z \0Z  \0Z\0", 9) + tail);
  unit_capture(kStdoutUnit);
  EXPECT_EQ(apply("CHANGE", "ZARR(3)", "Z"), 1);  // not quoted
  testing::expect_one_box(printed(), "String is not delimited with single quotes", "FAILURE", "(PARZVL,   1)");
}

TEST_F(ArrayStatements, AnUnreadableCharacterElementStopsTheWrite) {
  // The NUL of the last text lost: the write stops at the element.
  std::string store = testing::NamedUserArrays::packed();
  // Byte 8 is the NUL after "F". The rest of the store is filled too, so that no later NUL can end
  // the text.
  store[8] = 'G';
  for (std::size_t k = 9; k < store.size(); ++k) store[k] = 'G';
  gar_arrayvalueschar(1) = store;
  EXPECT_EQ(apply("CHANGE", "ZARR(2)", "'1','2'"), 2);
  // Element 2 was written before element 3 failed and is not put back. The literal is in two
  // pieces because \0 followed by the digit 1 would be read as one octal escape, and the length 7
  // is given because the text contains NULs.
  EXPECT_EQ(testing::NamedUserArrays::packed().substr(0, 7), std::string("AB\0" "1  \0", 7));
  testing::expect_one_box(printed(), "Unable to unpack character array from data base@Contact Central Support",
                          "FAILURE", "(PARZA1,   2)");
  unit_capture(kStdoutUnit);
  EXPECT_EQ(apply("CHANGE", "ZARR(*)", "'3'"), 1);
  testing::expect_one_box(printed(), "Unable to unpack character array from data base", "FAILURE", "(PARZA2,   1)");
}

TEST_F(ArrayStatements, ArraysAreFoundInTheirOwnSubmodel) {
  // Both submodels have an ARR: the prefix leads to position 15 of the store, and MAIN's ARR(1) at
  // position 1 keeps its value.
  EXPECT_EQ(apply("CHANGE", "SUB1:ARR(1)", "3"), 0);
  EXPECT_EQ(reals(1, 1), (std::vector<double>{1}));
  EXPECT_EQ(reals(15, 2), (std::vector<double>{3, 200}));
  // With SUB1 as the current submodel, the same name without a prefix means SUB1's array.
  EXPECT_EQ(apply("CHANGE", "ARR(2)", "4", 2), 0);
  EXPECT_EQ(reals(15, 2), (std::vector<double>{3, 4}));
  // SUB1 has no IARR, and the one in MAIN is not used in its place.
  EXPECT_EQ(apply("CHANGE", "IARR(1,1)", "4", 2), 3);
  testing::expect_one_box(printed(), "Unrecognised entity name@IARR(1,1)", "FAILURE", "(PARARR,   3)");
  unit_capture(kStdoutUnit);
  EXPECT_EQ(apply("CHANGE", "NOSUB:ARR(1)", "4"), 1);
  testing::expect_one_box(printed(), "Unrecognised submodel name@NOSUB:ARR(1)", "FAILURE", "(PARARR,   1)");
  unit_capture(kStdoutUnit);
  EXPECT_EQ(apply("CHANGE", "SUB1:ARR", "4"), 2);
  testing::expect_one_box(printed(), "Invalid entity reference syntax@ARR", "FAILURE", "(PARARR,   2)");
}

}  // namespace
}  // namespace tna
