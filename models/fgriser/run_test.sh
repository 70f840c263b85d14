# Whole runs of a heated AIR column under FGENFI, whose fluid nodes carry
# their enthalpy from step to step. Parameter cases that change the mass
# source's inflow temperature FR1 and the outlet reservoir's temperature T4
# give at every output, the start output included, the temperatures,
# pressures, enthalpies and flows of the same model with that value in its
# data base; a case without statements gives the base case's outputs exactly.
# Sourced by tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags fgriser

# reference DESCRIPTION VARIABLE: the outputs of a run without cases.
reference() {
  fresh
  acd FGRISER
  mdb "$1" FGRISER
  run
  expect_exit 0 "$1"
  printf -v "$2" '%s' "$(case_outputs 0)"
}
reference fgriser_fr320 fr320
reference fgriser_t320 t320

fresh
acd FGRISER
mdb fgriser FGRISER
printf '%s\n' '$PARAMETERS' "!INITIAL = 'Warm source'" 'CHANGE FR1 = 320' "!INITIAL = 'Warm outlet'" \
  'CHANGE T4 = 320' "!INITIAL = 'Unchanged'" > FGRISER.PAR
run
expect_exit 0 "cases"
if grep -q 'MESSAGE' out.txt; then fail "cases: a message box"; fi
if [ "$(case_outputs 0)" = "$fr320" ] || [ "$(case_outputs 0)" = "$t320" ]; then
  fail "a data-base change leaves the outputs as they were"
fi
expect_same_outputs "$(case_outputs 1)" "$fr320" "CHANGE FR1 = 320"
expect_same_outputs "$(case_outputs 2)" "$t320" "CHANGE T4 = 320"
[ "$(case_outputs 0)" = "$(case_outputs 3)" ] || fail "a case without statements differs from the base case"
