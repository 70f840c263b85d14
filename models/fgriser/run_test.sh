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

# Steps that never converge (FRLXCA -1, NLOOP 3, DTMIN 0) are halved until
# they can be halved no more: from TIMEO 0.1 the step reaches one ulp of
# TIMEO and then rounds to zero; from 0.3 (last mantissa bit odd) half an
# ulp rounds back up to the step just rejected. Either way the run ends at
# once with the FATAL message of a step reduced to zero, never at the loop
# guard.
for start in 0.1 0.3; do
  fresh
  acd FGRISER
  mdb fgriser FGRISER
  printf '%s\n' '$PARAMETERS,PARMONLY' "!INITIAL = 'Stalled'" 'CHANGE FRLXCA = -1' 'CHANGE NLOOP = 3' \
    "CHANGE TIMEO = $start" "CHANGE TIMEN = $start" 'CHANGE TIMEND = 20' > FGRISER.PAR
  guarded 60 "stalled from $start"
  expect_exit 1 "stalled from $start"
  joined | grep -qF 'FATAL ERROR' || fail "stalled from $start: no FATAL message"
  joined | grep -qF 'FGENFI: Time step reduced to zero' || fail "stalled from $start: no step reduced to zero"
  expect_text '(FFITST,   2)' "stalled from $start"
  # The stop names its cause: the enthalpies never meet FRLXCA.
  joined | grep -qF 'halved to' || fail "stalled from $start: the stop does not say the steps were halved"
  joined | grep -qF 'against FRLXCA =-1.0000E+00' || fail "stalled from $start: the stop does not name FRLXCA"
done

# A tight fluid criterion (FRLXCA 1e-14): steps rejected for it are halved
# until a pass changes no enthalpy, the fixed point of the iteration; such
# steps are converged and carry the run to 20 s, not to a FATAL message about
# FRLXCA. It takes the base case's steps and prints its outputs, the 20 s
# temperatures within 1e-5 K of it (1e-7 K as measured; where noise
# in the pressures once halved the pressure relaxation, shorter steps after
# 19 s left them 1.9e-3 K apart).
fresh
acd FGRISER
mdb fgriser FGRISER
printf '%s\n' '$PARAMETERS' "!INITIAL = 'Tight'" 'CHANGE FRLXCA = 1e-14' > FGRISER.PAR
run
expect_exit 0 "FRLXCA 1e-14"
if grep -q 'MESSAGE' out.txt; then fail "FRLXCA 1e-14: a message box"; fi
before20() { grep -v '^ [A-Z]*  20.000' <<< "$1"; }
expect_same_outputs "$(before20 "$(case_outputs 1)")" "$(before20 "$(case_outputs 0)")" "FRLXCA 1e-14"
paste -d' ' <(case_outputs 1 | grep '^ NODE  20.000') <(case_outputs 0 | grep '^ NODE  20.000') |
  awk '{ d = $4 - $10; if (d < 0) d = -d; if (d > 1e-5) bad = 1; ++n } END { exit bad || n != 6 }' ||
  fail "FRLXCA 1e-14: temperatures at 20 s"
