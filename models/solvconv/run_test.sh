# Whole run of the steady-state networks against their exact solutions
# (rational elimination and Newton's method in 40 digits): conductors that
# carry no heat leave the loaded node's 400 K as it is, a damped iteration
# stops within its RELXCA of 400 K, a pair joined by radiation reaches its
# balance with and without heat between two boundaries elsewhere, and a group
# at 0 K joined to its boundaries by radiation alone reaches its balance; no
# message, exit 0. Sourced by tests/support/tools/run_model_test.sh.
check_flags solvconv

fresh
acd SOLVCONV
mdb solvconv SOLVCONV
run
expect_exit 0 "steady states"
if grep -q 'MESSAGE' out.txt; then fail "steady states: a message box"; fi
# label | tolerance | exact temperatures
while IFS='|' read -r label tolerance exact; do
  line=$(grep -E "^ +$label  " out.txt) || fail "steady states: no $label line"
  n=$(wc -w <<< "$label")
  awk -v n="$n" -v tol="$tolerance" -v exact="$exact" -v label="$label" '{
      k = split(exact, t, " ")
      for (i = 1; i <= k; i++) {
        d = $(n + i) - t[i]; if (d < 0) d = -d
        if (d > tol) { print label ": node " i " at " $(n + i) ", exactly " t[i]; bad = 1 }
      }
    } END { exit bad }' <<< "$line" || fail "steady states: $label"
done <<'CASES'
IDLE NONE|0.01|400
IDLE NODE|0.01|400 300
IDLE BB|0.01|400
IDLE BOTH|0.01|400 300
DAMPED|5|400
RADIATION|0.01|400.000689 400
RADIATION BB|0.01|400.000689 400
COLD GROUP|1e-5|290.811609 237.074626 290.811609
CASES
