# A whole run of FLTNTF with TIMELA "YES" on an AIR channel R -> F -> J
# without walls: the F node is driven by its inflow of one residence time D =
# rho VOL / M (about 48 s) ago. The 1 K inlet rise at t0 = 80 s leaves the
# node within 1e-3 K of 300 K until t0 + D - DTMAX and brings it within 1e-3
# K of 301 K from t0 + D + 2 DTMAX on (DTMAX 1 s). Sourced by
# tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags lagchan

fresh
acd LAGCHAN
mdb lagchan LAGCHAN
run
expect_exit 0 "transport delay"
expect_line ' END  200.000' "transport delay: the solution reaches TIMEND"
# D from the flow and the node's mass at 300 K, at the time of the rise.
D=$(awk '$1 == "TIME" && $2 + 0 == 80 { print $8 / $6 }' out.txt)
[ -n "$D" ] || fail "transport delay: no output at 80 s"
awk -v D="$D" 'BEGIN { exit !(D > 30 && D < 90) }' || fail "transport delay: residence time $D s"
awk -v D="$D" -v t0=80 -v dt=1 '
  $1 == "TIME" {
    t = $2 + 0; T = $4 + 0
    if (t <= t0 + D - dt && (T - 300 > 1e-3 || 300 - T > 1e-3)) { print "at " t ": " T " before the delay"; bad = 1 }
    if (t >= t0 + D + 2 * dt && (T - 301 > 1e-3 || 301 - T > 1e-3)) { print "at " t ": " T " after the delay"; bad = 1 }
    if (t >= t0 + D + 2 * dt) after = 1
  }
  END { exit bad || !after }' out.txt > delay.txt || fail "transport delay (D = $D s): $(cat delay.txt)"
