# Whole runs of a heated AIR channel under FLTNTS, whose fluid nodes carry
# their temperature from step to step. Parameter cases that change node 12's
# enthalpy FE12 or its temperature T12, alone or one after the other, give at
# every output, the start output included, the temperatures, pressures,
# enthalpies and flows of the same model with the value that stands last in
# its data base (FE12 with the node given by P&FE). Sourced by
# tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags fltheat

# reference DESCRIPTION VARIABLE: the outputs of a run without cases.
reference() {
  fresh
  acd FLTHEAT
  mdb "$1" FLTHEAT
  run
  expect_exit 0 "$1"
  printf -v "$2" '%s' "$(case_outputs 0)"
}
reference fltheat_fe fe
reference fltheat_t350 t350

fresh
acd FLTHEAT
mdb fltheat FLTHEAT
printf '%s\n' '$PARAMETERS' "!INITIAL = 'Enthalpy'" 'CHANGE FE12 = 363217.54' "!INITIAL = 'Temperature'" \
  'CHANGE T12 = 350' "!INITIAL = 'Temperature then enthalpy'" 'CHANGE T12 = 350' 'CHANGE FE12 = 363217.54' \
  "!INITIAL = 'Enthalpy then temperature'" 'CHANGE FE12 = 1' 'CHANGE T12 = 350' > FLTHEAT.PAR
run
expect_exit 0 "cases"
# Each case starts node 12 at 350 K in a stream at 300 K. Its first 0.05 s
# step, some eight times the node's time constant, once turned its departure
# from balance round to 265.03 K (300.81 K with 1e-4 s steps); the node is
# now taken at the start of the step at the balance it turns to, and ends
# the step at 300.74 K. Its heat reaches the outlet node 15 within the step,
# which ends 0.08 K above the range of what it exchanges heat with (301.66
# K, where 1e-4 s steps give 301.25 K): one WARNING per case names it; no
# other box.
[ "$(grep -c 'MESSAGE' out.txt)" -eq 4 ] || fail "cases: not four message boxes"
[ "$(joined | grep -c 'FLTNTS: Fluid node left outside the temperatures it exchanges heat with.*T = 3.01659E+02.*Node=15')" -eq 4 ] ||
  fail "cases: not one WARNING per case naming node 15 at 301.66 K"

if [ "$(case_outputs 0)" = "$fe" ] || [ "$(case_outputs 0)" = "$t350" ]; then
  fail "a data-base change leaves the outputs as they were"
fi
expect_same_outputs "$(case_outputs 1)" "$fe" "CHANGE FE12"
expect_same_outputs "$(case_outputs 2)" "$t350" "CHANGE T12"
expect_same_outputs "$(case_outputs 3)" "$fe" "CHANGE T12, then FE12"
expect_same_outputs "$(case_outputs 4)" "$t350" "CHANGE FE12, then T12"
