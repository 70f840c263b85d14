# Whole runs of the hot-plate model program with parameter cases writing GFF
# and CSV files: the base case's GFF file as written by hand, each case's own
# files, case files named from unsafe titles, and a kill file that ends the run
# with every case file whole. Sourced by tests/support/tools/run_model_test.sh.
check_flags hotplate

par() { printf '%s\n' "$@" > HEATPIPE.PAR; }
golden="$model_dir/../../tests/data/gff_heatpipe_original.gff"
# same_gff NAME FILE: FILE equals the hand-written file but for its date and
# time (lines 3 and 4), which follow the clock of the run.
same_gff() {
  [ -f "$2" ] || fail "$1: no $2"
  sed -n 3p "$2" | grep -qE '^Description: [0-9]{2} [A-Z][a-z]+ +[0-9]{4}$' || fail "$1: date line of $2"
  sed -n 4p "$2" | grep -qE '^Description: [0-9]{2}:[0-9]{2}:[0-9]{2}$' || fail "$1: time line of $2"
  sed '3,4d' "$2" > got.gff
  sed '3,4d' "$golden" > want.gff
  cmp -s got.gff want.gff || fail "$1: $2 differs from the hand-written file: $(diff got.gff want.gff | head -5)"
}
# csv_body FILE: the CSV file without its title line.
csv_body() { sed 1d "$1"; }

# The base case and one case: a GFF file each, one CSV file for both.
fresh
acd HEATPIPE
mdb hotplate HEATPIPE
par "\$PARAMETERS,GFF_ENTITIES='',CSV_ENTITIES=(T1,QI1,NI,UNDEF,CC)" "!FINAL = 'Cold case'" "CHANGE QI1 = 35"
run
expect_exit 0 "cases"
same_gff "cases" HEATPIPE_PAR0000_ORIGINAL.GFF
[ "$(sed -n 5p HEATPIPE_PAR0001_Cold-case.GFF)" = "Description: Parameter case    1 Cold case" ] ||
  fail "cases: case 1 GFF file"
grep -qxF '1 0.00000 1 1 1 "HOT PLATE" 40.0000 1000.00 0.0 0.0 35.0000 5.00000 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0' \
  HEATPIPE_PAR0001_Cold-case.GFF || fail "cases: case 1 node record"
sed -n 1p HEATPIPE_PAR.csv | grep -qE '^VARNOK 2018 sp1;  MODEL HEATPIPE;  TIME [0-9]{2} [A-Z][a-z]+ +[0-9]{4}  [0-9:]{8}$' ||
  fail "cases: CSV title line"
printf '%s\n' '' 'Parameter case number,Parameter case name,Time,T1,QI1,NI,UNDEF,CC' \
  '0,ORIGINAL, 0.0000E+00, 5.000000E+01, 5.500000E+01,         7,U,"AB CD"' \
  '1,Cold case, 0.0000E+00, 4.000000E+01, 3.500000E+01,         7,U,"AB CD"' > want.csv
csv_body HEATPIPE_PAR.csv | cmp -s - want.csv || fail "cases: CSV rows: $(csv_body HEATPIPE_PAR.csv)"

# A kill file created at the base case's output: the run ends at the next
# VARIABLES1 with exit code 1; the GFF and CSV files hold what was written.
fresh
acd HEATPIPE
mdb hotplate HEATPIPE
par "\$PARAMETERS,GFF_ENTITIES='',CSV_ENTITIES=(T1)" "!FINAL = 'Cold case'"
touch KILL.AFTER.OUTPUTS
run
expect_exit 1 "kill file"
same_gff "kill file" HEATPIPE_PAR0000_ORIGINAL.GFF
expect_no_file HEATPIPE_PAR0001_Cold-case.GFF "kill file"
printf '%s\n' '' 'Parameter case number,Parameter case name,Time,T1' '0,ORIGINAL, 0.0000E+00, 5.000000E+01' > want.csv
csv_body HEATPIPE_PAR.csv | cmp -s - want.csv || fail "kill file: CSV rows: $(csv_body HEATPIPE_PAR.csv)"

# A printed-output and a CSV file per case, named from titles that hold
# blanks and path separators; each case's banner goes to its own file.
fresh
acd HEATPIPE
mdb hotplate HEATPIPE
par '$PARAMETERS,OUTPUT=MULTIPLE,CSV_OUTPUT=MULTIPLE,CSV_ENTITIES=(T1)' "!FINAL = 'Cold case'" '!FINAL' \
  "!FINAL = 'a/b\\c'"
run
expect_exit 0 "multiple"
for base in HEATPIPE_PAR0000_ORIGINAL HEATPIPE_PAR0001_Cold-case HEATPIPE_PAR0002 HEATPIPE_PAR0003_a-b-c; do
  expect_file "$base.out" "multiple"
  expect_file "$base.csv" "multiple"
done
expect_no_file a "multiple"
expect_no_file HEATPIPE_PAR.csv "multiple"
grep -q 'Parameter Case No.' out.txt && fail "multiple: a case banner on standard output"
grep -qxF ' # Parameter Case No.:     1            #' HEATPIPE_PAR0001_Cold-case.out || fail "multiple: case 1 banner"
grep -qxF " # Title: a/b\\c$(printf '%25s')#" HEATPIPE_PAR0003_a-b-c.out || fail "multiple: case 3 banner"
[ "$(tail -n 1 HEATPIPE_PAR0003_a-b-c.csv)" = '3,a/b\c, 0.0000E+00, 5.000000E+01' ] || fail "multiple: case 3 row"
[ "$(tail -n 1 HEATPIPE_PAR0002.csv)" = '2,, 0.0000E+00, 5.000000E+01' ] || fail "multiple: case 2 row"
