# A whole run of the fluid property model program: property values printed
# from EXECUTION, then the FATAL ERROR of a property no fluid has, which ends
# the run with exit code 1. Sourced by tests/support/tools/run_model_test.sh.
check_flags decay

fresh
acd DECAY
mdb decay DECAY
run
expect_exit 1 "liquid air"
