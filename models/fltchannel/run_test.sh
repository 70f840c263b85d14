# Whole runs of FLTNTF and FLTNTS on the heated AIR channel R (100400 Pa) ->
# F -> F -> F -> J (1e5 Pa), each F node joined by GL 1 W/K to a D wall of
# C 0.1 J/K and QI 1 W, RLCOUR 1 (TABS = PABS = 0, FINITS in INITIAL). After
# 5 s each wall is 1 K above its fluid node within 1e-6 K and the three links
# into the F nodes carry off the 3 W (sum of link conductance x (T down - T
# up)) within 1e-5, the flow near 1.519e-3 kg/s; no FLTNTF step is longer
# than the lesser of 0.95 CSGMIN and RLCOUR DTCOUR it was planned from, and
# with a stability limit near 4.6 ms FLTNTF needs over a thousand steps where
# FLTNTS at DTIMEI 0.05 needs about a hundred. Sourced by
# tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags fltchannel

# The value after KEY on the line that begins with PREFIX.
value() { grep "^ $1 " out.txt | head -1 | awk -v k="$2" '{ for (i = 1; i < NF; ++i) if ($i == k) { print $(i + 1); exit } }'; }
near() { awk -v a="$1" -v b="$2" -v e="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= e) }'; }

fresh
acd FLTCHANNEL
mdb fltchannel FLTCHANNEL
run
expect_exit 0 "both solutions"
[ "$(grep -c 'MESSAGE' out.txt)" -eq 0 ] || fail "no message box"
for run in FLTNTF FLTNTS; do
  near "$(value $run WALLS)" 0 1e-6 || fail "$run: a wall departs $(value $run WALLS) K from 1 K above its fluid"
  near "$(value $run HEAT)" 3 1e-5 || fail "$run: the links carry off $(value $run HEAT) W, not 3 W"
  near "$(value $run M)" 1.519e-3 2e-6 || fail "$run: flow $(value $run M)"
done
[ "$(value FLTNTF OVER)" -eq 0 ] || fail "FLTNTF: $(value FLTNTF OVER) steps beyond 0.95 CSGMIN or RLCOUR DTCOUR"
steps=$(value FLTNTF STEPS)
[ "$steps" -gt 1000 ] && [ "$steps" -lt 1300 ] || fail "FLTNTF: $steps steps, expected about 5 s / 4.4 ms"
steps=$(value FLTNTS STEPS)
[ "$steps" -ge 100 ] && [ "$steps" -le 101 ] || fail "FLTNTS: $steps steps of DTIMEI 0.05"
