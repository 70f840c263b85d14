# Whole runs of the one-node decay model program under SLCRNC: outputs at
# every OUTINT with T = 100 (0.95 / 1.05)^(t / 10) and STEPCT counting the
# accepted steps; the end state of the time constants. Sourced by
# tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags decay

fresh
acd DECAY
mdb decay DECAY
run
expect_exit 0 "decay"
expect_line ' TIME    0.0  T  100.00000000  STEPCT   0' "decay"
expect_line ' TIME  100.0  T   36.75725424  STEPCT  10' "decay"
expect_line ' TIME  200.0  T   13.51095739  STEPCT  20' "decay"
expect_line ' TIME  300.0  T    4.96625696  STEPCT  30' "decay"
expect_line ' TIME  400.0  T    1.82545970  STEPCT  40' "decay"
expect_line ' TIME  500.0  T    0.67098886  STEPCT  50' "decay"
[ "$(grep -c '^ TIME' out.txt)" -eq 6 ] || fail "decay: six outputs"
expect_line ' END  500.0  500.0  500.0' "decay"
if grep -q 'MESSAGE' out.txt; then fail "decay: a message box"; fi

# The kill file ends the run at the first VARIABLES1 of the transient.
fresh
acd DECAY
mdb decay DECAY
touch DECAY.kill
run
expect_exit 1 "kill file"
if grep -q '^ TIME' out.txt; then fail "kill file: an output before the first step"; fi
