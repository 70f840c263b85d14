// Node-entity CHANGE and SCALE of parameter cases: PARNOD sets or multiplies
// an entity of every node a reference selects through thermal and fluid
// setters, PARCNS switches status letters, PARUDE the user-defined entities;
// the node list is borrowed from the integer dynamic core for one statement.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/array1.h"
#include "platform/text.h"
#include "store/text_services.h"

namespace tna {

// The value arrays of node entity code 1 to 36: real entities (the thermal
// and the fluid array, where the entity has one) and text entities (with the
// status a SCALE of them is refused with). False for any other code.
struct RealEntity {
  Slice1<double> thermal, fluid;
  bool has_thermal, has_fluid;
};
bool node_real_entity(std::int32_t code, RealEntity& e);
struct TextEntity {
  std::int32_t scale_status = 0;
  TextSlice thermal{nullptr, 0, 1}, fluid{nullptr, 0, 1};
  bool has_thermal = false;
};
bool node_text_entity(std::int32_t code, TextEntity& e);

// Applies one statement: command "CHANGE" (any other word is SCALE), entity
// code 1 to 58 or minus the running position of a user-defined entity, the
// node reference and the value text (after "=" or "*"). status 0, or the
// number of the message reported: 1 no dynamic core for the node list, 2 to
// 5 SCALE of L, FT, FRG, FST, 6 an entity that is no node entity, 7 none of
// the selected nodes has the entity, 8 SCALE of a status letter; or the
// status of the reference, the value reader or the setters.
void PARNOD(std::string_view command, std::int32_t code, std::string_view reference, std::string_view value,
            std::int32_t current, std::int32_t& status);

// The setters: list(1 .. count) ascending, thermal entries first. Thermal
// setters walk from the front and stop at the first fluid entry, writing
// target(i); fluid setters walk from the back, stop at the first thermal
// entry and write target(i - nt). changed counts the nodes written. An
// undefined current value is reported (FAILURE, number 1, the setter's
// name): CHANGE stores the value anyway with status 0; SCALE leaves that
// node undefined, does not count it, goes on and returns status 1. A SCALE
// product that is not finite is left in the same way, reported once
// (report_scale_not_finite, number 2), status 2.
void PARCNR(Slice1<std::int32_t> list, std::int32_t count, double value, std::int32_t nt, Slice1<double> target,
            std::int32_t& changed, std::int32_t& status);
void PARCFR(Slice1<std::int32_t> list, std::int32_t count, double value, std::int32_t nf, std::int32_t nt,
            Slice1<double> target, std::int32_t& changed, std::int32_t& status);
void PARSNR(Slice1<std::int32_t> list, std::int32_t count, double factor, std::int32_t nt, Slice1<double> target,
            std::int32_t& changed, std::int32_t& status);
void PARSFR(Slice1<std::int32_t> list, std::int32_t count, double factor, std::int32_t nf, std::int32_t nt,
            Slice1<double> target, std::int32_t& changed, std::int32_t& status);
void PARCNI(Slice1<std::int32_t> list, std::int32_t count, std::int32_t value, std::int32_t nt,
            Slice1<std::int32_t> target, std::int32_t& changed, std::int32_t& status);
void PARCFI(Slice1<std::int32_t> list, std::int32_t count, std::int32_t value, std::int32_t nf, std::int32_t nt,
            Slice1<std::int32_t> target, std::int32_t& changed, std::int32_t& status);
// Text setters: each element := value cut or blank-padded to its width; no
// undefined test.
void PARCNZ(Slice1<std::int32_t> list, std::int32_t count, std::string_view value, std::int32_t nt, TextSlice target,
            std::int32_t& changed, std::int32_t& status);
void PARCFZ(Slice1<std::int32_t> list, std::int32_t count, std::string_view value, std::int32_t nf, std::int32_t nt,
            TextSlice target, std::int32_t& changed, std::int32_t& status);

// CHANGE of status letters: value one of B D X (thermal) or F H J K Q R S
// (fluid); a node takes it only when its present letter is of the same
// group (thermal nodes: status and its copy). FAILUREs from "PARCNS": 1 bad
// letter (both statuses 1), 2 a thermal node refused (thermal status 1; for
// a tied node the text names its master), 3 a fluid node refused (fluid
// status 1); refused nodes do not stop the walk.
void PARCNS(Slice1<std::int32_t> list, std::int32_t count, std::string_view value, std::int32_t nf, std::int32_t nt,
            Slice1<Text<1>> fluid_statuses, Slice1<Text<1>> thermal_statuses, Slice1<Text<1>> thermal_copy,
            std::int32_t& thermal_changed, std::int32_t& fluid_changed, std::int32_t& thermal_status,
            std::int32_t& fluid_status);

// User-defined nodal entity -code: real (set or scaled), integer (set; SCALE
// status 1) or text (set; SCALE status 2); a position beyond the declared
// entities does nothing. status is the sum of the setters' statuses, or the
// status of the value reader or of the refusal.
void PARUDE(std::string_view command, std::int32_t code, Slice1<std::int32_t> list, std::int32_t count,
            std::string_view value, std::int32_t& fluid_changed, std::int32_t& thermal_changed, std::int32_t& status);

}  // namespace tna
