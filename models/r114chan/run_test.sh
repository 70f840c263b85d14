# Whole runs of FLTNTS on an unheated R114 vapour channel R -> F -> F -> J at
# 419.9 K (TABS = PABS = 0), 60 s: once at 3.375 MPa, just above the critical
# point, where the secant of every vapour density crawls and the gas branch's
# bracketed search gives the root, and once at 1 MPa. Both reach their end at
# about the same cost, the flow the same through every link within 1e-9.
# The outlet's density is the gas-branch root of an independent evaluation
# of the equation of state (bisection in long double) at the outlet's
# pressure, within what the iteration's pressure tolerance (1e-5) allows on
# the isotherm there: 754.389 +- 0.04 kg/m3 at 3.375 MPa, where the isotherm
# is nearly flat, 55.160 +- 0.001 at 1 MPa. Sourced by
# tests/support/tools/run_model_test.sh.
check_flags r114chan

for model in r114chan:3375000.0:754.389:0.04 r114chan_1mpa:1000000.0:55.160:0.001; do
  IFS=: read -r name pressure rho tolerance <<<"$model"
  fresh
  acd R114CHAN
  mdb "$name" R114CHAN
  run
  expect_exit 0 "$name"
  expect_line ' END   60.000' "$name"
  line=$(grep '^ P ' out.txt)
  [ "$(echo "$line" | awk '{ print $2 }')" = "$pressure" ] || fail "$name: outlet at '$line'"
  got=$(echo "$line" | awk '{ print $4 }')
  awk -v a="$got" -v b="$rho" -v e="$tolerance" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= e) }' ||
    fail "$name: outlet density $got, expected $rho"
  grep '^ LINK' out.txt | tail -3 | awk '{ m = $4 + 0; if (NR == 1 || m < lo) lo = m; if (NR == 1 || m > hi) hi = m }
    END { exit !(NR == 3 && lo > 0 && hi - lo <= 1e-9 * hi) }' || fail "$name: the links carry different flows"
done
