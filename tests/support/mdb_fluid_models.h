// Test support: the model descriptions of the fluid-loop transient model
// programs, kept apart from the thermal ones. bundled_model() finds them by
// name too.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "support/mdb_writer.h"

namespace tna::testing {

// "fltstart": three AIR networks at 300 K (TABS = PABS = 0) started by
// FLTMTS: a laminar pipe R-F-F-F-F-R, a channel R-F-F-F-J of fitting losses
// and a static column R-F 10 m high with GRAVZ 9.80665; "fltstart_gravz_neg"
// the same with GRAVZ -9.80665. The whole runs of FLTNTF and FLTNTS:
// "fltlumped" (a D node cooling through GL to an R node), "fltchannel" (a
// channel whose F nodes carry off the heat of their walls) and "fltwall"
// (one F node cooling to a B wall without links). FLTMTS's:
// "fltmtschannel", a heated AIR channel of three F nodes with walls;
// "fltmts": a D node cooling into an R fluid node and an F node cooling into
// a B wall, without links, with an arithmetic node radiating to the wall;
// "fltmts_radiation_sink" the same with that node losing 1 W more than it
// can radiate in. "lagchan": an AIR channel R -> F -> J without walls whose
// F node's residence time is about 48 s. "humidchan", "humidchan_ntf": an
// AIRW channel R -> F -> J, saturated at 20 C, whose F node has GL 1 W/K to a
// wall at 10 C; solved by FLTNTS and FLTNTF. "humidwall": one such AIRW node
// without links on such a wall, for FLTNTF. "humidcond": a condensing AIRW
// channel F 1 ... F 5 -> R 6 fed by a mass source, nodes 3 to 5 on a wall
// below their dew point, FLTNTS in steps of 0.25 s; "humidcond_1s" in steps
// of 1 s, "humidcond_fltmts" and "humidcond_fltmts_1s" under FLTMTS,
// "humidcond_low" and "humidcond_low_fltmts" at 0.2 bar; "humidcond_fgenfi"
// under FGENFI; "humidcond_t400" with node 3 at 400 K, "humidcond_fe" given
// by P&FE at 330,000 J/kg, "humidcond_phi_negative" and
// "humidcond_phi_undefined" with node 4's PHI -0.1 and undefined,
// "humidcond_fw_undefined" with the source's FW undefined. "waterchan_fltmts",
// "waterchan_fltnts", "waterchan_fltntf": a WATER channel R -> F -> F -> J
// entering at 80 C at about 1e-3 kg/s, its F nodes heated by 200 W and
// 500 W (enough to boil), under each solution; "waterchan_cool_*" the same
// heated by 20 W and 50 W, liquid throughout. "fgriser": a heated AIR
// column under FGENFI, an F inlet fed by a mass source below four heated F
// nodes and an R outlet 4; "fgriser_fr320" its source entering at 320 K,
// "fgriser_t320" its outlet at 320 K. "fltheat": fltchannel's channel for
// FLTNTS; "fltheat_fe" its node 12 given by P&FE with FE 363217.54 J/kg,
// "fltheat_t350" at 350 K. "boilchan": waterchan's boiling channel
// without its solution constant; "boilchan_vq3" its node 3 given by P&VQ with VQ 0.3,
// "boilchan_fe2" its node 2 by P&FE with FE 377000 J/kg. "fltnolinks": AIR
// F nodes without links, one joined to a heated wall, for FLTNTF, FLTNTS and
// FLTMTS. "humidcond_source": humidcond with node 2 given a source
// temperature and enthalpy but no FW, for a source switched on mid-run.
// "condchan_fltnts": condchan under FLTNTS. "humidcold": a humid channel of
// six nodes at 1 bar whose last three lose heat to an arithmetic wall held
// by a boundary at 283 K, in 20 s steps without DTPMAX, under FLTNTS;
// "humidcold_fltmts" under FLTMTS. "wallchain": condchan's channel, dry,
// whose nodes 4 to 12 lose heat to a chain of walls without capacitance
// tied to each other by GL 1000 W/K, under FLTMTS; "wallchain_fltnts" under
// FLTNTS; "wallchain_humid" and "wallchain_humid_fltnts" with humid air.
// "rack": an air-cooled electronics rack, three boards on a chassis cooled
// by air a fan draws through a coil of chilled water, a thermostat heater on
// a pad, 5 s steps.
std::optional<MdbModel> fluid_transient_model(std::string_view name);
std::vector<std::string_view> fluid_transient_model_names();

}  // namespace tna::testing
