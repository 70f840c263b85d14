# Whole runs of the Gear model program: SLGEAR and then SLGRDJ from the same
# start, each printing eleven interpolated outputs at 0, 0.5, ..., 5 that
# must lie within 1e-4 of T = 1 + exp(-t), and ending with the time
# constants at TIMEND. Sourced by tests/support/tools/run_model_test.sh,
# which gives the helpers.
check_flags gear

fresh
acd GEAR
mdb gear GEAR
run
expect_exit 0 "gear"
for solution in SLGEAR SLGRDJ; do
  [ "$(grep -c "^ $solution TIME" out.txt)" -eq 11 ] || fail "$solution: eleven outputs"
  awk -v s="$solution" '
    $1 == s && $2 == "TIME" {
      t = $3; T = $5; expected = 1 + exp(-t); k = n++
      if (t != sprintf("%.2f", 0.5 * k)) { print s ": output " k " at " t; bad = 1 }
      d = T - expected; if (d < 0) d = -d
      if (d > 1e-4) { print s ": T " T " at " t ", expected " expected; bad = 1 }
    }
    END { exit bad }' out.txt || fail "$solution: outputs against 1 + exp(-t)"
  grep -q "^ END $solution   5.00   5.00   5.00" out.txt || fail "$solution: end state"
done
if grep -q 'MESSAGE' out.txt; then fail "gear: a message box"; fi
