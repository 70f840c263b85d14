// Conductor columns of the parameter-case CSV file. Not available in this
// release: every item reports so and gives no column.
#include "params/conductor_columns.h"

#include <string>

#include "store/messages.h"

namespace tna {
namespace {

void not_available(std::string_view what, std::string_view routine, std::int32_t& status) {
  status = 1;
  SETERX("Conductor columns are not available@" + std::string(trim_right(what)), 3, 1, routine);
}

}  // namespace

void PRHCND(std::int32_t /*code*/, std::string_view /*reference*/, std::string_view item_head,
            std::int32_t /*current*/, std::int32_t /*unit*/, std::int32_t& status) {
  not_available(item_head, "PRHCND", status);
}

void PRCCND(std::int32_t /*code*/, std::string_view /*reference*/, std::string_view item, std::int32_t /*current*/,
            std::int32_t /*unit*/, std::int32_t& status) {
  not_available(item, "PRCCND", status);
}

void PRHGNP(Slice1<std::int32_t> /*scan*/, std::int32_t /*ns*/, Slice1<std::int32_t> /*partner*/,
            std::int32_t /*np*/, std::int32_t /*seq*/, Slice1<std::int32_t> /*pcs*/,
            const Array2<std::int32_t>& /*heads*/, std::int32_t /*first*/, std::int32_t /*last*/,
            std::int32_t /*word*/, std::string_view kind, std::int32_t /*nf*/, std::int32_t /*nt*/,
            std::int32_t /*row*/, std::int32_t /*unit*/, std::int32_t& status, std::int32_t& found) {
  found = 0;
  not_available(kind, "PRHGNP", status);
}

void PRHGFP(Slice1<std::int32_t> /*scan*/, std::int32_t /*ns*/, Slice1<std::int32_t> /*partner*/,
            std::int32_t /*np*/, std::int32_t /*seq*/, Slice1<std::int32_t> /*link_ends*/,
            Slice1<std::int32_t> /*fpcs*/, Slice1<std::int32_t> /*fheads*/, std::int32_t /*first*/,
            std::int32_t /*last*/, std::int32_t /*section*/, std::int32_t /*fpcs_length*/, std::int32_t /*word*/,
            std::string_view kind, std::int32_t /*links*/, std::int32_t /*nf*/, std::int32_t /*nt*/,
            Slice1<Text<1>> /*thermal_statuses*/, std::int32_t /*unit*/, std::int32_t& status,
            std::int32_t& found) {
  found = 0;
  not_available(kind, "PRHGFP", status);
}

void PRHGGV(Slice1<std::int32_t> /*list1*/, std::int32_t /*n1*/, Slice1<std::int32_t> /*list2*/,
            std::int32_t /*n2*/, std::int32_t /*seq*/, Slice1<std::int32_t> /*pairs*/, std::int32_t /*first*/,
            std::int32_t /*last*/, std::int32_t /*ref_sub*/, std::string_view item_head, std::int32_t /*unit*/,
            std::int32_t& status, std::int32_t& found) {
  found = 0;
  not_available(item_head, "PRHGGV", status);
}

void PRCWTR(Slice1<std::int32_t> /*selection*/, std::int32_t /*count*/, Slice1<double> /*values*/,
            std::int32_t /*unit*/, std::int32_t& status) {
  not_available("GL", "PRCWTR", status);
}

}  // namespace tna
