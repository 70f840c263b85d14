# A whole run of the cyclic solution over the Crank-Nicolson transient: the
# end-of-cycle changes 100 (1 - rho) rho^(k-1), rho = (0.95/1.05)^10, six
# cycle reports, the time constants and OUTIME restored, then one more period
# from the cycled state (100 - (100 - T) rho at its end). Sourced by tests/support/tools/run_model_test.sh.
check_flags cyclic

fresh
acd CYCLIC
mdb cyclic CYCLIC
run
expect_exit 0 "cyclic"
[ "$(grep -c 'SOLCYC cycle number:' out.txt)" -eq 6 ] || fail "cyclic: six cycle reports"
expect_line ' SOLCYC cycle number: 6' "cyclic"
expect_line '   Max delta T =  6.3243E+01' "cyclic"
expect_line '   Max delta T =  2.3246E+01' "cyclic"
expect_line '   Max delta T =  8.5447E+00' "cyclic"
expect_line '   Max delta T =  3.1408E+00' "cyclic"
expect_line '   Max delta T =  1.1545E+00' "cyclic"
expect_line '   Max delta T =  4.2435E-01' "cyclic"
expect_line '   Max delta dT/dt = Not calculated ' "cyclic"
expect_line ' CYCLED    0.0  100.0  T   99.75336292  ALL               |      |' "cyclic"
expect_line ' TIME    0.0  T   99.75336292  STEPCT  60' "cyclic"
expect_line ' TIME  100.0  T   99.90934298  STEPCT  70' "cyclic"
if grep -q 'MESSAGE' out.txt; then fail "cyclic: a message box"; fi
