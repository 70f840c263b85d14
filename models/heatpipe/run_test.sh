# Whole runs of the heat-pipe model program with parameter-case files: the
# base case and the cases of a .PAR file, PARMONLY, CHECK with its case
# banners, and a .PAR file that holds no $PARAMETERS line. Sourced by
# tests/support/tools/run_model_test.sh.
check_flags heatpipe

# par LINE...: the parameter-case file HEATPIPE.PAR, one argument a line.
par() { printf '%s\n' "$@" > HEATPIPE.PAR; }
# expect_lines NAME PATTERN EXPECTED: the lines matching PATTERN, in order.
expect_lines() {
  local got
  got=$(grep -- "$2" out.txt)
  [ "$got" = "$3" ] || fail "$1: lines '$2' were
$got
expected
$3"
}
count() { grep -c -- "$1" out.txt; }

# Base case, a !FINAL case from where it ended, an !INITIAL case from the
# snapshot taken at start-up with INITIAL rerun.
fresh
acd HEATPIPE
mdb heatpipe HEATPIPE
par '$PARAMETERS' "!FINAL = 'Hot'" "  # a comment line" "" "!INITIAL = 'Cold case'"
run
expect_exit 0 "cases"
expect_lines "cases" '^ START' " START    0.000   70.000 ORIGINAL
 START   55.000   70.000 Hot
 START    0.000   70.000 Cold case"
[ "$(count '^ END   55.000$')" -eq 3 ] || fail "cases: each solution ends at 55"
[ "$(count '^ INITIAL$')" -eq 2 ] || fail "cases: INITIAL in the base case and the !INITIAL case"
expect_line ' # Parameter Case No.:     2            #' "cases"
expect_line ' # Type: !INITIAL                       #' "cases"
expect_file HEATPIPE.PAR "cases"
expect_no_file HEATPIPE.COM "cases"
if grep -q 'MESSAGE' out.txt; then fail "cases: a message box"; fi

# A title without quotes is a FAILURE: the case runs under the previous
# title and the run goes on to its end, exit code 2, with the count of FAILURE
# messages on the error output and the monitor's usual last row.
fresh
acd HEATPIPE
mdb heatpipe HEATPIPE
par '$PARAMETERS' "!FINAL = Hot"
run
expect_exit 2 "title without quotes"
expect_lines "title without quotes" '^ START' " START    0.000   70.000 ORIGINAL
 START   55.000   70.000 ORIGINAL"
expect_text 'String is not delimited with single quotes' "title without quotes"
[ "$(cat err.txt)" = "1 FAILURE message reported in this run" ] || fail "title without quotes: error output
$(cat err.txt)"
tail -n 1 HEATPIPE.MON | grep -q ',  EXIT$' || fail "title without quotes: no EXIT row in HEATPIPE.MON"

# PARMONLY: no base case; the first case starts from the loaded model.
fresh
acd HEATPIPE
mdb heatpipe HEATPIPE
par '$PARAMETERS, PARMONLY' "!FINAL = 'Hot'" "!INITIAL = 'Cold case'"
run
expect_exit 0 "PARMONLY"
expect_lines "PARMONLY" '^ START' " START    0.000   60.000 Hot
 START    0.000   70.000 Cold case"
[ "$(count '^ INITIAL$')" -eq 1 ] || fail "PARMONLY: INITIAL only in the !INITIAL case"

# A CHANGE statement applied after INITIAL reran: QI 2.5*(10+2) gives 35; a
# statement that fails stops the run before its case is solved.
fresh
acd HEATPIPE
mdb heatpipe HEATPIPE
par '$PARAMETERS, PARMONLY' "!INITIAL = 'Back'" "CHANGE QI1 = 2.5*(10+2)" "!FINAL = 'Bad'" "CHANGE NOSUCH = 1" \
  "OFF GL(1,2)"
run
expect_exit 1 "statements"
expect_lines "statements" '^ START' " START    0.000   30.000 Back"
expect_lines "statements" '^ END' " END   35.000"
expect_text 'Reference..........: (PARCCT,   1)' "statements"
expect_text 'Problem............: Unrecognised entity reference' "statements"
# OFF GL(1,2) after the failed statement is still applied, without a message.
[ "$(count 'Reference..........:')" -eq 1 ] || fail "statements: OFF GL(1,2) reported a failure"

# A conductor statement: the GL halved, the pipe ends at 20 + 60 / 1 = 80.
fresh
acd HEATPIPE
mdb heatpipe HEATPIPE
par '$PARAMETERS, PARMONLY' "!FINAL = 'Half'" "SCALE GL(1,2) * 0.5"
run
expect_exit 0 "conductor"
expect_lines "conductor" '^ START' " START    0.000   60.000 Half"
expect_lines "conductor" '^ END' " END   80.000"
if grep -q 'MESSAGE' out.txt; then fail "conductor: a message box"; fi

# Conductor columns: the GL halved (the pipe ends at 80), then switched off
# with the pipe's QI taken away, which leaves node 1 without a conductor; each
# case's row holds the GL as the case left it. OUTIME 'ALL' lets OUTPUTS write
# the rows; TIMEN is set for the rows' time (a note that it was undefined).
fresh
acd HEATPIPE
mdb heatpipe HEATPIPE
par '$PARAMETERS, PARMONLY, CSV_ENTITIES=(T1,GL(1,2))' "!FINAL = 'Half'" "CHANGE OUTIME = 'ALL'" \
  "CHANGE TIMEN = 0" "SCALE GL(1,2) * 0.5" "!FINAL = 'Off'" "OFF GL(1,2)" "CHANGE QI1 = 0"
run
expect_exit 0 "conductor columns"
expect_lines "conductor columns" '^ START' " START    0.000   60.000 Half
 START   80.000    0.000 Off"
expect_text 'Reference..........: (S3COND,   1)' "conductor columns"
[ "$(tail -n +3 HEATPIPE_PAR.csv)" = 'Parameter case number,Parameter case name,Time,T1,"GL(1,2)"
1,Half, 0.0000E+00, 8.000000E+01, 1.000000E+00
2,Off, 0.0000E+00, 8.000000E+01, 1.000000E+00' ] || fail "conductor columns: HEATPIPE_PAR.csv is
$(cat HEATPIPE_PAR.csv)"

# CHECK: twelve cases, banners only; nothing runs.
fresh
acd HEATPIPE
mdb heatpipe HEATPIPE
{
  echo '$PARAMETERS,CHECK'
  for i in 1 2 3 4 5 6 7 8 9 10 11; do echo "!INITIAL = 'Case $i'"; done
  echo "!FINAL = 'Cold case'"
} > HEATPIPE.PAR
run
expect_exit 0 "CHECK"
[ "$(count '^ INITIAL$')" -eq 0 ] || fail "CHECK: INITIAL ran"
[ "$(count '^ START')" -eq 0 ] || fail "CHECK: EXECUTION ran"
[ "$(count '^ ########################################$')" -eq 24 ] || fail "CHECK: twelve banners"
tail -n 8 out.txt > tail.txt
printf '%s\n' \
  ' ########################################' \
  ' #                                      #' \
  ' # Parameter Case No.:    12            #' \
  ' # Type: !FINAL                         #' \
  ' # Title: Cold case                     #' \
  ' #                                      #' \
  ' ########################################' \
  '' > banner.txt
cmp -s tail.txt banner.txt || fail "CHECK: the output does not end with the last case's banner"
[ "$(tail -n 15 out.txt | head -n 1)" = "1" ] || fail "CHECK: the banner does not follow a page frame"

# A .PAR file of comments only: nothing runs, the read failure is reported,
# then the failure line; exit code 1.
fresh
acd HEATPIPE
mdb heatpipe HEATPIPE
par '# nothing but comments' '   ' '  # and blanks'
run
expect_exit 1 "comments only"
[ "$(count '^ INITIAL$')" -eq 0 ] || fail "comments only: INITIAL ran"
expect_text 'Reference..........: (PARAMX,   1)' "comments only"
expect_text 'Error reading from Parameter Case file' "comments only"
expect_text 'I/O error   -1' "comments only"
tail -n 5 out.txt > tail.txt
printf '%s\n' '' '' ' *** PROGRAM FAILS IN READING PARAMETERS FILE ***' '' '' > line.txt
cmp -s tail.txt line.txt || fail "comments only: the failure line between two empty lines either side"

# A .PAR that is a named pipe is refused at set-up, naming the file, instead
# of blocking the run for ever: nothing runs, exit code 1. A run blocked on
# the pipe uses no processor time, so its guard is wall time: 120 s, over a
# hundred times what the refusal takes.
fresh
acd HEATPIPE
mdb heatpipe HEATPIPE
mkfifo HEATPIPE.PAR
timeout 120 "$prog" > out.txt 2> err.txt
rc=$?
expect_exit 1 "named pipe"
expect_text 'File name = "HEATPIPE.PAR"' "named pipe"
expect_text 'not a regular file' "named pipe"
[ "$(count '^ INITIAL$')" -eq 0 ] || fail "named pipe: INITIAL ran"
expect_line ' *** PROGRAM FAILS IN READING PARAMETERS FILE ***' "named pipe"

# Printed output that cannot reach its file (OUTPUT=MULTIPLE, a case's .out
# on a full device) is a FATAL ERROR naming the file, exit code 1: when the
# next case replaces the file, and at the end of the run. The message comes
# on standard output, which the print unit is given back to.
for lost in HEATPIPE_PAR0000_ORIGINAL.out HEATPIPE_PAR0001_Hot.out; do
  fresh
  acd HEATPIPE
  mdb heatpipe HEATPIPE
  par '$PARAMETERS, OUTPUT=MULTIPLE' "!FINAL = 'Hot'"
  ln -s /dev/full "$lost"
  run
  expect_exit 1 "lost $lost"
  expect_text "Output lost: cannot write to" "lost $lost"
  expect_text "@                          $lost" "lost $lost"
  expect_text '@@@@  FATAL ERROR' "lost $lost"
  expect_text 'No space left on device' "lost $lost"
  expect_no_file HEATPIPE.COM "lost $lost"
done
grep -q '^ START' HEATPIPE_PAR0000_ORIGINAL.out || fail "lost output: the base case's own file is incomplete"

# Standard output itself on a full device: the message goes to standard
# error, exit code 1.
fresh
acd HEATPIPE
mdb heatpipe HEATPIPE
"$prog" > /dev/full 2> err.txt
rc=$?
expect_exit 1 "standard output lost"
grep -qF 'Output lost: cannot write to standard output' err.txt || fail "standard output lost: no message on standard error"
