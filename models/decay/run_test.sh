# Whole runs of the one-node decay model program under SLCRNC: outputs at
# every OUTINT with T = 100 (0.95 / 1.05)^(t / 10) and STEPCT counting the
# accepted steps; the end state of the time constants; parameter cases whose
# values are not finite, and one with a bracketed exponent. Sourced by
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

# Parameter cases whose statements would store a value that is not finite:
# each is refused with a FAILURE below the statement, no case solves, and the
# run ends with exit code 1.
refused() {
  fresh
  acd DECAY
  mdb decay DECAY
  printf '%s\n' '$PARAMETERS,PARMONLY' "!INITIAL = 'Refused'" "$1" > DECAY.PAR
  run
  expect_exit 1 "$1"
  expect_line " $2" "$1"
  expect_text "Problem............: $3" "$1"
  expect_text "Reference..........: $4" "$1"
  expect_line " *** PROGRAM FAILS IN READING PARAMETERS FILE ***" "$1"
  if grep -q '^ TIME' out.txt; then fail "$1: the case solved"; fi
}
refused 'CHANGE C1 = 0/0' 'CHANGE  C1=0/0' 'Assigned value is not recognised as a real' '(PARRGT,   3)'
refused 'CHANGE C1 = 1e308*10' 'CHANGE  C1=1e308*10' 'Assigned value is not recognised as a real' '(PARRGT,   3)'
refused 'CHANGE C1 = 10**400' 'CHANGE  C1=10**400' 'Assigned value is not recognised as a real' '(PARRGT,   3)'
refused 'SCALE C1 * 1e308' 'SCALE   C1*1e308' 'Scaled value is not a finite real' '(PARSNR,   2)'
refused 'CHANGE OUTINT = 0/0' 'CHANGE  OUTINT=0/0' 'Assigned value is not recognised as a real' '(PARRGT,   3)'
refused 'CHANGE TIMEND = 1e308*10' 'CHANGE  TIMEND=1e308*10' 'Assigned value is not recognised as a real' \
  '(PARRGT,   3)'

# A power with a bracketed exponent followed by another operator: C1 halved,
# then set back to 1000 by the expression; the case decays as the base case.
fresh
acd DECAY
mdb decay DECAY
printf '%s\n' '$PARAMETERS,PARMONLY,CSV_ENTITIES=(C1)' "!INITIAL = 'Bracketed'" 'SCALE C1 * 0.5' \
  'CHANGE C1 = 2**(1+1)*250' > DECAY.PAR
run
expect_exit 0 "bracketed exponent"
expect_line ' TIME  100.0  T   36.75725424  STEPCT  10' "bracketed exponent"
expect_line ' TIME  500.0  T    0.67098886  STEPCT  50' "bracketed exponent"
[ "$(grep -c '^1,Bracketed, .*, 1.000000E+03$' DECAY_PAR.csv)" -eq 6 ] ||
  fail "bracketed exponent: C1 in the CSV rows: $(cat DECAY_PAR.csv)"
if grep -q 'MESSAGE' out.txt; then fail "bracketed exponent: a message box"; fi
