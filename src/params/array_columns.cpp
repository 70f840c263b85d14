// Array columns of the parameter-case CSV file. Not available in this
// release: every item reports so and gives no column.
#include "params/array_columns.h"

#include <string>

#include "store/messages.h"

namespace tna {
namespace {

void not_available(std::string_view what, std::string_view routine, std::int32_t& status) {
  status = 1;
  SETERX("Array columns are not available@" + std::string(trim_right(what)), 3, 1, routine);
}

}  // namespace

void PRHARR(std::string_view item, std::int32_t /*current*/, std::int32_t /*unit*/, std::int32_t& status) {
  not_available(item, "PRHARR", status);
}

void PRCARR(std::string_view item, std::int32_t /*current*/, std::int32_t /*unit*/, std::int32_t& status) {
  not_available(item, "PRCARR", status);
}

void PRCIAR(std::int32_t /*d1*/, std::int32_t /*d2*/, std::int32_t /*d3*/, const IndexRanges& /*ranges*/,
            Slice1<std::int32_t> /*values*/, std::int32_t /*unit*/, std::int32_t& status) {
  not_available("", "PRCIAR", status);
}

void PRCRAR(std::int32_t /*d1*/, std::int32_t /*d2*/, std::int32_t /*d3*/, const IndexRanges& /*ranges*/,
            Slice1<double> /*values*/, std::int32_t /*unit*/, std::int32_t& status) {
  not_available("", "PRCRAR", status);
}

void PRCZA1(std::int32_t /*element*/, std::int64_t /*first*/, std::int32_t /*nstore*/, TextSlice /*store*/,
            std::int32_t /*unit*/, std::int32_t& status) {
  not_available("", "PRCZA1", status);
}

void PRCZA2(std::int32_t /*d1*/, std::int32_t /*d2*/, std::int32_t /*d3*/, const IndexRanges& /*ranges*/,
            std::int64_t /*first*/, std::int32_t /*nstore*/, TextSlice /*store*/, std::int32_t /*unit*/,
            std::int32_t& status) {
  not_available("", "PRCZA2", status);
}

}  // namespace tna
