# Whole runs of the hot plate with parameter cases whose state snapshot is
# damaged on disk after case 1: every model-directory word set to 2147483647
# or to -5, the file's framing kept. The !INITIAL case 2 refuses the restore:
# the restore failure, exit code 1, the snapshot and scratch files deleted,
# the CSV rows of the cases already run kept. Sourced by
# tests/support/tools/run_model_test.sh.
check_flags hotplate

for word in 2147483647 -5; do
  fresh
  acd HEATPIPE
  mdb hotplate HEATPIPE
  printf '%s\n' '$PARAMETERS,CSV_ENTITIES=(T1)' "!INITIAL = 'Warm'" 'CHANGE QI1 = 45' "!INITIAL = 'Cold'" \
    'CHANGE QI1 = 35' > HEATPIPE.PAR
  echo "$word" > DAMAGE.WORD
  run
  expect_exit 1 "word $word"
  expect_text "Problem............: Error restoring the model state from the" "word $word"
  expect_text "HEATPIPE.COM" "word $word"
  expect_line " *** PROGRAM FAILS IN READING PARAMETERS FILE ***" "word $word"
  expect_no_file HEATPIPE.COM "word $word"
  expect_no_file HEATPIPE.DMP "word $word"
  grep -q 'Parameter Case No.:     2' out.txt || fail "word $word: case 2 did not start"
  printf '%s\n' '' 'Parameter case number,Parameter case name,Time,T1' '0,ORIGINAL, 0.0000E+00, 5.000000E+01' \
    '1,Warm, 0.0000E+00, 4.500000E+01' > want.csv
  sed 1d HEATPIPE_PAR.csv | cmp -s - want.csv || fail "word $word: CSV rows: $(sed 1d HEATPIPE_PAR.csv)"
done
