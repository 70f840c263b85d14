# Whole runs of the decay model under SLFRWD: to 500 s at the stability limit
# (T = 100 x 0.5^(t / 50), two steps of 50 s per output interval, DTIMEI left
# at 95), then on to 1000 s with DTMAX 10 (T x 0.9 per step). Sourced by
# tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags decay

fresh
acd DECAY
mdb decay DECAY
run
expect_exit 0 "forward"
expect_line ' TIME    0.0  T  1.00000000E+02  STEPCT   0' "forward"
expect_line ' TIME  100.0  T  2.50000000E+01  STEPCT   2' "forward"
expect_line ' TIME  200.0  T  6.25000000E+00  STEPCT   4' "forward"
expect_line ' TIME  300.0  T  1.56250000E+00  STEPCT   6' "forward"
expect_line ' TIME  400.0  T  3.90625000E-01  STEPCT   8' "forward"
expect_line ' TIME  500.0  T  9.76562500E-02  STEPCT  10' "forward"
expect_line ' TIME  600.0  T  3.40506289E-02  STEPCT  20' "forward with DTMAX"
expect_line ' TIME  700.0  T  1.18727202E-02  STEPCT  30' "forward with DTMAX"
expect_line ' TIME  800.0  T  4.13976155E-03  STEPCT  40' "forward with DTMAX"
expect_line ' TIME  900.0  T  1.44344560E-03  STEPCT  50' "forward with DTMAX"
expect_line ' TIME 1000.0  T  5.03298360E-04  STEPCT  60' "forward with DTMAX"
# the second run prints its start time again
[ "$(grep -c '^ TIME' out.txt)" -eq 12 ] || fail "forward: twelve outputs"
expect_line ' END  500.0  500.0  500.0  DTIMEI   95.0' "forward"
expect_line ' END 1000.0 1000.0 1000.0  DTIMEI   95.0' "forward with DTMAX"
if grep -q 'MESSAGE' out.txt; then fail "forward: a message box"; fi
