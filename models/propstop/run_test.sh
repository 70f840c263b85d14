# A whole run of the vapour-density stop: R114 at 350 K, once where the
# isotherm's gas branch reaches the pressure and once where it turns below
# it; the line after the banner names the call the model made. Sourced by tests/support/tools/run_model_test.sh.
check_flags decay

fresh
acd DECAY
mdb decay DECAY
run
expect_exit 1 "vapour density without a root"
# The vapour root of the equation of state at 10 bar: 76.30 kg/m3.
expect_line ' R114 RHO    76.30' "vapour at 10 bar"
expect_line ' @@@@ Unrecoverable error condition in module PFRHOV @@@@' "stop banner"
expect_line ' @@@@ XRHO(P = 0.190000E+07, T = 76.8500, X = 1.00000, R114): vapour density of R114 @@@@' "the call of the stop"
if grep -q 'NOT REACHED' out.txt; then fail "the run went on after the stop"; fi
