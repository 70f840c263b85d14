// Entity values of single nodes, read from the global model arrays by entity
// code. Every read is checked against its array, so a code or index that
// leads outside the model gives the fetcher's FAILURE instead of a value.
#include "output/node_entity_values.h"

#include <string>

#include "platform/array1.h"
#include "platform/text.h"
#include "store/entity_codes.h"
#include "store/global_arrays.h"
#include "store/messages.h"

namespace tna {
namespace {

constexpr std::int32_t kUnrecognised = 1;
constexpr std::int32_t kOutOfRange = 2;

// Reports the fetcher's FAILURE: text CALLER + the reason, fitted to 60
// characters, with the message number the caller gets back as IERR.
void refuse(std::string_view caller, std::int32_t reason, std::int32_t number, std::string_view routine) {
  std::string text(caller);
  text += reason == kUnrecognised ? ": Unrecognised entity code" : ": Entity value out of range";
  SETERX(padded(text, 60), 3, number, routine);
}

// Element `index` of a value array; false when it lies outside the array.
template <class T>
bool read(const Array1<T>& a, std::int64_t index, T& out) {
  if (index < 1 || index > a.size()) return false;
  out = a(index);
  return true;
}

// The element of the user entity of code (kind `kind` wanted) for the node:
// (k - 1) x NTHERMAL + i for thermal node i, (k - 1) x NFLUID + n for fluid
// node n; 0 when the code names no declared entity of that kind.
std::int64_t user_element(std::int32_t code, std::int32_t kind_wanted, bool thermal, std::int64_t i,
                          std::int32_t NFLUID, std::int32_t NTHERMAL) {
  std::int32_t kind = 0, k = 0;
  Text<18> name;
  SPRNAM(code, kind, k, name);
  if (kind != kind_wanted || k < 1) return 0;
  return (static_cast<std::int64_t>(k) - 1) * (thermal ? NTHERMAL : NFLUID) + i;
}

// The array of a built-in real entity for a thermal or a fluid node, nullptr
// where the entity has no value for that kind of node.
const Array1<double>* builtin_array(std::int32_t code, bool thermal) {
  switch (code) {
    case 2: return thermal ? &gar_thermalnodetemps : &gar_fluidnodetemps;
    case 3: return thermal ? &gar_thermalnodecapacitances : nullptr;
    case 4: return thermal ? &gar_thermalnodeheatsourcesalbedo : nullptr;
    case 5: return thermal ? &gar_thermalnodeheatsourcesplanet : nullptr;
    case 6: return thermal ? &gar_thermalnodeheatsourcesinternal : nullptr;
    case 7: return thermal ? &gar_thermalnodeheatsourcesother : nullptr;
    case 8: return thermal ? &gar_thermalnodeheatsourcessolar : nullptr;
    case 9: return thermal ? &gar_thermalnodesurfaceareas : &gar_fluidnodeheattransferareas;
    case 10: return thermal ? &gar_thermalnodeabsorptivities : nullptr;
    case 11: return thermal ? &gar_thermalnodeemissivities : nullptr;
    case 12: return thermal ? &gar_thermalnodeincidentfluxesalbedo : nullptr;
    case 13: return thermal ? &gar_thermalnodeincidentfluxesplanet : nullptr;
    case 14: return thermal ? &gar_thermalnodeincidentfluxessolar : nullptr;
    case 15: return thermal ? nullptr : &gar_fluidnodehydraulicdiameters;
    case 16: return thermal ? nullptr : &gar_fluidnodelengths;
    case 17: return thermal ? nullptr : &gar_fluidnodepressures;
    case 18: return thermal ? nullptr : &gar_fluidnodespecenthalpies;
    case 19: return thermal ? nullptr : &gar_fluidnodewallroughnesses;
    case 20: return thermal ? nullptr : &gar_fluidnodeheatsources;
    case 21: return thermal ? nullptr : &gar_fluidnodemassflowsources;
    case 22: return thermal ? nullptr : &gar_fluidnodemasssourcespecenthalpies;
    case 23: return thermal ? nullptr : &gar_fluidnodemasssourcetemps;
    case 25: return thermal ? &gar_thermalnodecoordsx : &gar_fluidnodecoordsx;
    case 26: return thermal ? &gar_thermalnodecoordsy : &gar_fluidnodecoordsy;
    case 27: return thermal ? &gar_thermalnodecoordsz : &gar_fluidnodecoordsz;
    case 28: return thermal ? nullptr : &gar_fluidnodevapourqualities;
    case 30: return thermal ? nullptr : &gar_fluidnodeflowareas;
    case 31: return thermal ? nullptr : &gar_fluidnodevolumes;
    case 32: return thermal ? nullptr : &gar_fluidnoderelhumidities;
    case 33: return thermal ? nullptr : &gar_fluidnodemasssourcespechumidities;
    case 34: return thermal ? nullptr : &gar_fluidnodecompliances;
    case 35: return thermal ? nullptr : &gar_fluidnodevolumechangerates;
    default: return nullptr;  // 24 FT, 29 FRG, 36 FST, 37..41: no real value
  }
}

const Array1<double>* conductor_array(std::int32_t code) {
  switch (code) {
    case 42: return &gar_linearconds;
    case 43: return &gar_radiativeconds;
    case 44: return &gar_fluidicconds;
    case 45: return &gar_vfacconds;
    case 46: return &gar_massflowlinkflowrates;
    case 47: return &gar_massflowlinkfittinglosses;
    default: return nullptr;
  }
}

}  // namespace

void LSNTVR(std::int32_t CODE, std::int32_t NODE, std::int32_t NFLUID, std::int32_t NTHERMAL, std::string_view CALLER,
            double& VALUE, std::int32_t& IERR) {
  VALUE = 0.0;
  IERR = 0;
  const bool thermal = NODE <= NTHERMAL;
  const std::int64_t i = thermal ? NODE : static_cast<std::int64_t>(NODE) - NTHERMAL;
  const std::int32_t number = thermal ? 1 : 2;
  std::int32_t reason = 0;
  if (CODE >= 2 && CODE <= 41) {
    const Array1<double>* a = builtin_array(CODE, thermal);
    if (a != nullptr && !read(*a, i, VALUE)) reason = kOutOfRange;
  } else if (CODE >= 42 && CODE <= 47) {
    if (!read(*conductor_array(CODE), NODE, VALUE)) reason = kOutOfRange;
  } else if (CODE >= 101 && CODE <= 199) {
    const std::int64_t e = user_element(CODE, 1, thermal, i, NFLUID, NTHERMAL);
    if (e == 0) {
      reason = kUnrecognised;
    } else if (!read(thermal ? gar_thermalnodeuserentityvalsreal : gar_fluidnodeuserentityvalsreal, e, VALUE)) {
      reason = kOutOfRange;
    }
  } else {
    reason = kUnrecognised;
  }
  if (reason != 0) {
    VALUE = 0.0;
    IERR = number;
    refuse(CALLER, reason, number, "LSNTVR");
  }
}

void LSNTVI(std::int32_t CODE, std::int32_t NODE, std::int32_t NFLUID, std::int32_t NTHERMAL, std::string_view CALLER,
            std::int32_t& VALUE, std::int32_t& IERR) {
  VALUE = 0;
  IERR = 0;
  const bool thermal = NODE <= NTHERMAL;
  const std::int64_t i = thermal ? NODE : static_cast<std::int64_t>(NODE) - NTHERMAL;
  std::int32_t reason = kUnrecognised;
  if (CODE >= 201 && CODE <= 299) {
    const std::int64_t e = user_element(CODE, 2, thermal, i, NFLUID, NTHERMAL);
    if (e != 0) {
      reason = read(thermal ? gar_thermalnodeuserentityvalsint : gar_fluidnodeuserentityvalsint, e, VALUE)
                   ? 0
                   : kOutOfRange;
    }
  }
  if (reason != 0) {
    VALUE = 0;
    IERR = 1;
    refuse(CALLER, reason, 1, "LSNTVI");
  }
}

void LSNTVC(std::int32_t CODE, std::int32_t NODE, std::int32_t NFLUID, std::int32_t NTHERMAL, std::string_view CALLER,
            TextRef VALUE, std::int32_t& IERR) {
  VALUE.blank();
  IERR = 0;
  const bool thermal = NODE <= NTHERMAL;
  const std::int64_t i = thermal ? NODE : static_cast<std::int64_t>(NODE) - NTHERMAL;
  std::int32_t reason = kUnrecognised;
  if (CODE >= 301 && CODE <= 399) {
    const std::int64_t e = user_element(CODE, 3, thermal, i, NFLUID, NTHERMAL);
    Text<24> text;
    if (e != 0) {
      reason = read(thermal ? gar_thermalnodeuserentityvalschar : gar_fluidnodeuserentityvalschar, e, text)
                   ? 0
                   : kOutOfRange;
    }
    if (reason == 0) VALUE.assign(text.view());
  }
  if (reason != 0) {
    IERR = 1;
    refuse(CALLER, reason, 1, "LSNTVC");
  }
}

}  // namespace tna
