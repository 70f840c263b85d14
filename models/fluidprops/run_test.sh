# A whole run of the fluid property model program: property values printed
# from EXECUTION, then the FATAL ERROR of a property no fluid has, which ends
# the run with exit code 1. Sourced by tests/support/tools/run_model_test.sh.
check_flags decay

fresh
acd DECAY
mdb decay DECAY
run
expect_exit 1 "liquid air"
expect_line ' WATER RHO   998.47  CP  4182.3' "water at 20 C"
expect_line ' AIR H   312662.9  T  26.850' "air enthalpy and back"
expect_line ' WATER TSAT  100.00' "boiling point"
# The roots of the equation of state there: 746.102 and 777.682 kg/m3.
expect_line ' R114 RHO   746.10   777.68' "R114 above its critical temperature"
expect_text 'Property required: density of liquid    AIR' "liquid air"
expect_text 'Node 1 in main model' "liquid air"
expect_text '(XRHO  ,   2)' "liquid air"
if grep -q 'NOT REACHED' out.txt; then fail "liquid air: the run went on"; fi
