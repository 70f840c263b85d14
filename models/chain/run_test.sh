# Whole run of the series-chain model program: the steady state loaded from
# its data base matches T_i = 100 i / 6 + 0.25 i (6 - i) and the boundaries
# keep their values. Sourced by tests/support/tools/run_model_test.sh.
check_flags chain

fresh
acd CHAIN
mdb chain CHAIN
run
expect_exit 0 "steady state"
expect_line ' NODE  1 D   17.916667' "steady state"
expect_line ' NODE  2 D   35.333333' "steady state"
expect_line ' NODE  3 D   52.250000' "steady state"
expect_line ' NODE  4 D   68.666667' "steady state"
expect_line ' NODE  5 D   84.583333' "steady state"
expect_line ' NODE  6 B    0.000000' "steady state"
expect_line ' NODE  7 B  100.000000' "steady state"
[ "$(grep -c '^ NODE' out.txt)" -eq 7 ] || fail "steady state: one output of seven nodes"
if grep -q 'MESSAGE' out.txt; then fail "steady state: a message box"; fi
