# Whole runs of the one-node decay model program under SLCRNC: outputs at
# every OUTINT with T = 100 (0.95 / 1.05)^(t / 10) and STEPCT counting the
# accepted steps; the end state of the time constants; parameter cases whose
# values are not finite or malformed, an integer expression refused in a run
# and under CHECK, one with a bracketed exponent and one with a sum after a
# bracketed product. Sourced by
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
refused 'CHANGE C1 = 1/0' 'CHANGE  C1=1/0' 'Assigned value is not recognised as a real' '(PARRGT,   3)'
refused 'CHANGE C1 = 1e400' 'CHANGE  C1=1e400' 'Assigned value is not recognised as a real' '(PARRVL,   3)'
refused 'CHANGE C1 = 1e308*10' 'CHANGE  C1=1e308*10' 'Assigned value is not recognised as a real' '(PARRGT,   3)'
refused 'CHANGE C1 = 10**400' 'CHANGE  C1=10**400' 'Assigned value is not recognised as a real' '(PARRGT,   3)'
refused 'SCALE C1 * 1e308' 'SCALE   C1*1e308' 'Scaled value is not a finite real' '(PARSNR,   2)'
refused 'CHANGE OUTINT = 0/0' 'CHANGE  OUTINT=0/0' 'Assigned value is not recognised as a real' '(PARRGT,   3)'
refused 'CHANGE TIMEND = 1e308*10' 'CHANGE  TIMEND=1e308*10' 'Assigned value is not recognised as a real' \
  '(PARRGT,   3)'
# An operator right before ")" has no operand: refused, naming the expression.
refused 'CHANGE QI1 = (2+)*3' 'CHANGE  QI1=(2+)*3' 'Unable to interpret expression' '(PARRGT,   2)'
grep -qE '^@ +\(2\+\)\*3$' out.txt || fail "(2+)*3: the expression is not named in the box"

# The same text as an integer control constant's value: after the base case
# solves, the box names the integer evaluator and the expression, then the
# run stops.
fresh
acd DECAY
mdb decay DECAY
printf '%s\n' '$PARAMETERS' "!FINAL = 'Refused'" 'CHANGE PYRO = (2+)*3' > DECAY.PAR
run
expect_exit 1 "PYRO"
[ "$(grep -c '^ TIME' out.txt)" -eq 6 ] || fail "PYRO: the base case's six outputs"
expect_text "Problem............: Unable to interpret expression" "PYRO"
expect_text "Reference..........: (PARIGT,   3)" "PYRO"
grep -qE '^@ +\(2\+\)\*3$' out.txt || fail "PYRO: the expression is not named in the box"
[ "$(grep -v '^$' out.txt | tail -n 1)" = ' *** PROGRAM FAILS IN READING PARAMETERS FILE ***' ] ||
  fail "PYRO: the run does not end with the PROGRAM FAILS line"
[ "$(grep -n 'PARIGT' out.txt | head -n 1 | cut -d: -f1)" -lt \
  "$(grep -n 'PROGRAM FAILS IN READING' out.txt | cut -d: -f1)" ] || fail "PYRO: the box after the PROGRAM FAILS line"

# Under CHECK an integer refusal in the first of two cases is counted as a
# FAILURE: both cases are read, nothing solves, and the run ends with exit 2.
fresh
acd DECAY
mdb decay DECAY
printf '%s\n' '$PARAMETERS, CHECK' "!INITIAL = 'First'" 'CHANGE NLOOP = (2+)*3' "!FINAL = 'Second'" \
  'CHANGE QI1 = 5' > DECAY.PAR
run
expect_exit 2 "CHECK NLOOP"
expect_text "Reference..........: (PARIGT,   3)" "CHECK NLOOP"
[ "$(grep -c 'Reference\.\.\.' out.txt)" -eq 1 ] || fail "CHECK NLOOP: one box"
expect_text "# Title: Second" "CHECK NLOOP"
if grep -q '^ TIME' out.txt; then fail "CHECK NLOOP: a case solved"; fi
grep -qxF '1 FAILURE message reported in this run' err.txt || fail "CHECK NLOOP: the count on standard error"

# solved TITLE ENTITY CSV T100 T500 STATEMENT...: an !INITIAL case of the
# statements solves without a message, with the node at T100 and T500 (F14.8)
# at 100 s and 500 s and ENTITY at CSV in each of the six CSV rows.
solved() {
  local title=$1 entity=$2 csv=$3 t100=$4 t500=$5
  shift 5
  fresh
  acd DECAY
  mdb decay DECAY
  printf '%s\n' "\$PARAMETERS,PARMONLY,CSV_ENTITIES=($entity)" "!INITIAL = '$title'" "$@" > DECAY.PAR
  run
  expect_exit 0 "$title"
  expect_line " TIME  100.0  T$t100  STEPCT  10" "$title"
  expect_line " TIME  500.0  T$t500  STEPCT  50" "$title"
  [ "$(grep -c "^1,$title, .*, $csv\$" DECAY_PAR.csv)" -eq 6 ] || fail "$title: $entity in the CSV rows: $(cat DECAY_PAR.csv)"
  if grep -q 'MESSAGE' out.txt; then fail "$title: a message box"; fi
}

# A power with a bracketed exponent followed by another operator: C1 halved,
# then set back to 1000 by the expression; the case decays as the base case.
solved Bracketed C1 1.000000E+03 '   36.75725424' '    0.67098886' 'SCALE C1 * 0.5' 'CHANGE C1 = 2**(1+1)*250'

# A sum after a bracketed product: QI1 = 100-2*7+1 = 87, and the node decays
# to 8.7 by the Crank-Nicolson step (100 + 5) T' = (100 - 5) T + 87.
solved Sum QI1 8.700000E+01 '   42.25937312' '    9.31261283' 'CHANGE QI1 = 100-2*(3+4)+1'
