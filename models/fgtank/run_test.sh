# Whole runs of a rigid air tank under FGENFI: heated by 1 W from 300 K it
# reaches 311.899 K at 10 s (heating at constant volume, c_v; c_p would give
# 308.52 K) with steps of 1 s and of 0.37 s alike, its mass and P / T
# unchanged to 1e-9. Cycled by SOLCYC with a sine heat load against a wall,
# it converges in temperature and rate (each cycle's change about
# exp(-G T / C) = 0.30 of the one before) to the analytic periodic state
# within 0.01 K. Sourced by
# tests/support/tools/run_model_test.sh.
check_flags fgtank

fresh
acd FGTANK
mdb fgtank FGTANK
run
expect_exit 0 "fgtank"
if grep -q 'MESSAGE' out.txt; then fail "fgtank: a message box"; fi
[ "$(grep -c '^ TANK' out.txt)" -eq 2 ] || fail "fgtank: two tank runs"
awk '$1 == "TANK" { d = $3 - 311.899; if (d < 0) d = -d; m = $4 < 0 ? -$4 : $4; r = $5 < 0 ? -$5 : $5;
                    if (d > 1e-3 || m > 1e-9 || r > 1e-9) exit 1 }' out.txt ||
  fail "fgtank: tank temperature, mass or P / T"
cycles=$(grep -c 'SOLCYC cycle number' out.txt)
[ "$cycles" -ge 4 ] && [ "$cycles" -le 10 ] || fail "fgtank: $cycles cycles"
awk '/Max delta T =/ { v[++n] = $4 } END { for (k = 2; k <= n; ++k) { r = v[k] / v[k - 1]; if (r < 0.28 || r > 0.33) exit 1 } }' out.txt ||
  fail "fgtank: cycle changes do not decay as exp(-G T / C)"
if grep -q 'dT/dt = Not calculated' out.txt; then fail "fgtank: no rates"; fi
awk '$1 == "CYCLIC" { d = $2 - $3; if (d < 0) d = -d; exit !(d < 0.01) }' out.txt || fail "fgtank: periodic state"
# Expanding without heat by VDT, the tank follows the isentropic temperature
# of the library's air within 0.01 K (steps of 0.1 s; 288.87 K at 1.1e-3 m3)
# and keeps its mass: exactly under QTRSOL "YES", to 2e-4 without it.
[ "$(grep -c '^ EXPAND' out.txt)" -eq 2 ] || fail "fgtank: two expansions"
awk '$1 == "EXPAND" { d = $3 - $4; if (d < 0) d = -d; m = $5 < 0 ? -$5 : $5;
                      if (d > 0.01 || m > ($2 == "YES" ? 1e-9 : 2e-4)) exit 1 }' out.txt ||
  fail "fgtank: expansion off the isentropic temperature or its mass"

# VQ does not set an air node's state: a case's CHANGE VQ1 = 1.0 (the value
# an AIR node has) keeps the node's pair, says so in a WARNING, and the case
# prints what the unchanged case prints.
outputs() { grep -E '^ (TANK|CYCLIC|EXPAND)' "$1"; }
fresh
acd FGTANK
mdb fgtank FGTANK
printf '%s\n' '$PARAMETERS,PARMONLY' "!INITIAL = 'Unchanged'" > FGTANK.PAR
run
expect_exit 0 "fgtank unchanged case"
cp out.txt unchanged.txt
printf '%s\n' '$PARAMETERS,PARMONLY' "!INITIAL = 'VQ'" 'CHANGE VQ1 = 1.0' > FGTANK.PAR
run
expect_exit 0 "fgtank CHANGE VQ1"
joined | grep -qF 'VQ does not set the state of an air node AIR and AIRW nodes keep their state descriptor; the humidity of humid air (AIRW) is set by PHI' ||
  fail "fgtank CHANGE VQ1: no WARNING"
[ -n "$(outputs unchanged.txt)" ] && [ "$(outputs unchanged.txt)" = "$(outputs out.txt)" ] ||
  fail "fgtank CHANGE VQ1: outputs differ from the unchanged case"

# A fluid criterion no step can meet (FRLXCA 1e-300 with NLOOP 3 and DTMIN 0)
# halves the heated tank's steps until a pass changes no enthalpy at all; the
# first such step accepted, too short to reach TIMEND within the pass guard,
# ends the run by naming FRLXCA, at once, instead of crawling on by steps of
# 1e-14 s.
fresh
acd FGTANK
mdb fgtank FGTANK
printf '%s\n' '$PARAMETERS,PARMONLY' "!INITIAL = 'Unmeetable'" 'CHANGE FRLXCA = 1e-300' 'CHANGE NLOOP = 3' \
  'CHANGE DTMIN = 0' > FGTANK.PAR
guarded 60 "fgtank FRLXCA 1e-300"
expect_exit 1 "fgtank FRLXCA 1e-300"
joined | grep -qE 'FGENFI: FRLXCA cannot be met Steps rejected for FRLXCA were halved to [ 0-9.E+-]+ s at TIMEO = [ 0-9.E+-]+, too short to carry the run to TIMEND; check FRLXCA, NLOOP and DTMIN' ||
  fail "fgtank FRLXCA 1e-300: no FATAL ERROR naming FRLXCA"
grep -qF '(FFITST,   3)' out.txt || fail "fgtank FRLXCA 1e-300: reference"
