# Whole runs of the panels model program with a CSV file per case: a case
# that moves what a label and a character constant select, then an !INITIAL
# case, whose file has the columns of the selection its restore gives back.
# TIMEN is undefined and shows as U. Sourced by
# tests/support/tools/run_model_test.sh.
check_flags panels

par() { printf '%s\n' "$@" > HEATPIPE.PAR; }
# expect_csv NAME FILE LINE...: FILE holds its title line, then the LINEs.
expect_csv() {
  local name=$1 file=$2
  shift 2
  expect_file "$file" "$name"
  sed -n 1p "$file" | grep -qE '^VARNOK 2018 sp1;  MODEL HEATPIPE;  TIME ' || fail "$name: title line of $file"
  printf '%s\n' "$@" > want.csv
  sed 1d "$file" | cmp -s - want.csv || fail "$name: $file holds
$(sed 1d "$file")"
}

fresh
acd HEATPIPE
mdb panels HEATPIPE
par "\$PARAMETERS, CSV_OUTPUT=MULTIPLE, CSV_ENTITIES=(T:SEL,L:'panel',C4)" \
  "!FINAL = 'Moved'" "CHANGE L1 = 'moved'" "CHANGE SEL = '#4'" "!INITIAL = 'Back'"
run
expect_exit 0 "restored selection"
if grep -q 'MESSAGE' out.txt; then fail "restored selection: a message box"; fi
header='Parameter case number,Parameter case name,Time'
expect_csv "restored selection" HEATPIPE_PAR0000_ORIGINAL.csv '' "$header,T1,T3,L1,L3,C4" \
  '0,ORIGINAL,U, 3.000000E+01, 2.000000E+01,"panel 1","panel 3", 4.000000E+01'
expect_csv "restored selection" HEATPIPE_PAR0001_Moved.csv '' "$header,T4,L3,C4" \
  '1,Moved,U, 2.400000E+01,"panel 3", 4.000000E+01'
expect_csv "restored selection" HEATPIPE_PAR0002_Back.csv '' "$header,T1,T3,L1,L3,C4" \
  '2,Back,U, 3.000000E+01, 2.000000E+01,"panel 1","panel 3", 4.000000E+01'
