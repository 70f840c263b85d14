# Whole run of the decay model under SLFWBK at the fixed step DTIMEI = 10 s:
# outputs at every OUTINT with T = 100 (0.95 / 1.05)^(t / 10), STEPCT counting
# the accepted steps, DTIMEI unchanged. Sourced by
# tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags decay

fresh
acd DECAY
mdb decay DECAY
run
expect_exit 0 "fwbk"
expect_line ' TIME    0.0  T  100.00000000  STEPCT   0' "fwbk"
expect_line ' TIME  100.0  T   36.75725424  STEPCT  10' "fwbk"
expect_line ' TIME  200.0  T   13.51095739  STEPCT  20' "fwbk"
expect_line ' TIME  300.0  T    4.96625696  STEPCT  30' "fwbk"
expect_line ' TIME  400.0  T    1.82545970  STEPCT  40' "fwbk"
expect_line ' TIME  500.0  T    0.67098886  STEPCT  50' "fwbk"
[ "$(grep -c '^ TIME' out.txt)" -eq 6 ] || fail "fwbk: six outputs"
expect_line ' END  500.0  500.0  500.0  DTIMEI   10.0' "fwbk"
if grep -q 'MESSAGE' out.txt; then fail "fwbk: a message box"; fi
