# Whole runs of the ramp model program under SLCRNC: the solar load of the
# analysis-case file (type 2, rising 1 W/s) reaches the node at every step,
# so T follows (1/10)(t - 100 (1 - e^(-t/100))) within 1e-3 K; a missing
# analysis-case file, or one the run cannot use, ends the run at set-up.
# Sourced by tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags acdramp

fresh
acd ACDRAMP acdramp
mdb acdramp ACDRAMP
run
expect_exit 0 "ramp"
[ "$(grep -c '^ TIME' out.txt)" -eq 5 ] || fail "ramp: five outputs"
awk '/^ TIME/ {
       t = $2; T = $4; exact = 0.1 * (t - 100 * (1 - exp(-t / 100)));
       d = T - exact; if (d < 0) d = -d;
       if (d > 1e-3) { printf "t %s: T %s, expected %.8f\n", t, T, exact; bad = 1 }
     }
     END { exit bad }' out.txt || fail "ramp: T off the analytic solution"
expect_text 'TIME  100.0  T    3.678' "ramp at 100 s"
if grep -q 'MESSAGE' out.txt; then fail "ramp: a message box"; fi

# Without the analysis-case file the run ends at set-up with exit code 1.
fresh
mdb acdramp ACDRAMP
run
expect_exit 1 "no ACD file"
expect_text 'Cannot open ACD file' "no ACD file"
expect_text 'ACD file name: ACDRAMP.acd' "no ACD file"
if grep -q '^ TIME' out.txt; then fail "no ACD file: an output"; fi

# An analysis-case type outside 0 to 4 stops the run at set-up with its stop
# text on the error output.
fresh
acd ACDRAMP badtype
mdb acdramp ACDRAMP
run
expect_exit 1 "case type 5"
grep -qxF '(acds)SetMissionData' err.txt || fail "case type 5: no stop text"
if grep -q '^ TIME' out.txt; then fail "case type 5: an output"; fi
