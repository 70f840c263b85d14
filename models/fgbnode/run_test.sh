# Whole run of a capacitive node cooling into a boundary node under FGENFI,
# a model without fluid nodes: steps of 10 s follow the trapezoidal rule,
# T = 300 + 100 (0.95 / 1.05)^(t / 10), at every output to 1e-9; the end
# state of the time constants, CSGMIN = C / G and NLOOPT defaulted to NLOOP.
# Sourced by tests/support/tools/run_model_test.sh.
check_flags fgbnode

fresh
acd FGBNODE
mdb fgbnode FGBNODE
run
expect_exit 0 "fgbnode"
if grep -q 'MESSAGE' out.txt; then fail "fgbnode: a message box"; fi
[ "$(grep -c '^ TIME' out.txt)" -eq 6 ] || fail "fgbnode: six outputs"
awk '$1 == "TIME" { e = 300 + 100 * (0.95 / 1.05) ^ ($2 / 10); d = $4 - e; if (d < 0) d = -d;
                    if (d > 1e-9 || $6 != $2 / 10) exit 1 }' out.txt || fail "fgbnode: off the trapezoidal decay"
expect_line ' TIME  500.0  T   300.67098886159  STEPCT  50' "fgbnode"
expect_line ' END  500.0  500.0  500.0  100.000  100' "fgbnode"
