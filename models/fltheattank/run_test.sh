# Whole runs of heated AIR nodes of 1e-3 m3 at 1e5 Pa (0.1 W each) that only
# their storage can hold the heat in, under FLTMTS, FLTNTS and FLTNTF in steps
# of 10 s: node 11 without link or conductor, node 22 stagnant between two
# reservoirs at equal pressure, node 31 with GL 1e-20 W/K to a boundary. Each
# warms at every step and ends at 100 s where its energy balance at constant
# pressure puts it, ln(T / T0) = Q t R / (P V cp): 308.6 K (R 287.05 J/kg K,
# cp 1006 J/kg K, within 0.1 K for the spread of cp), the three nodes within
# 1e-6 K of each other. Sourced by tests/support/tools/run_model_test.sh,
# which gives the helpers.
check_flags fltheattank

fresh
acd FLTHEATTANK
mdb fltheattank FLTHEATTANK
run
expect_exit 0 "heated tanks"
expect_line ' END' "heated tanks: every solution reaches its end"
if grep -q 'MESSAGE' out.txt; then fail "heated tanks: a message box"; fi
for s in FLTMTS FLTNTS FLTNTF; do
  awk -v s="$s" '
    $1 == s {
      t = $2 + 0
      if ($6 + 0 != 0 || $7 + 0 != 0) { print s " at " t ": flows " $6 " and " $7; bad = 1 }
      for (k = 3; k <= 5; ++k) {
        if ((($k - $3) ^ 2) > 1e-12) { print s " at " t ": node temperatures " $3 ", " $4 ", " $5; bad = 1 }
        if (t > 0 && !($k > last[k])) { print s " at " t ": " $k " K, not above " last[k]; bad = 1 }
        last[k] = $k
      }
      end = t; T = $3
    }
    END {
      expected = 300 * exp(0.1 * 100 * 287.05 / (1e5 * 1e-3 * 1006))
      if (end != 100) { print s ": last output at " end; bad = 1 }
      if ((T - expected) ^ 2 > 0.01) { print s ": " T " K at 100 s, the energy balance gives " expected; bad = 1 }
      exit bad
    }' out.txt > tank.txt || fail "$(cat tank.txt)"
done
