# Whole runs of the caseprint model program, whose blocks print with
# std::printf and std::cout besides the print unit: with OUTPUT=MULTIPLE each
# case's printed-output file takes all that the program writes to standard
# output during the case, in the order written, and standard output takes
# what comes between the cases and after them, a stop and a FATAL ERROR
# included. Sourced by tests/support/tools/run_model_test.sh.
check_flags heatpipe

par() { printf '%s\n' "$@" > HEATPIPE.PAR; }
# printed FILE: the lines the blocks printed, in file order.
printed() { grep -E '^(PRINTF|COUT| UNIT)' "$1"; }
# expect_printed NAME FILE LINE...: FILE's printed lines are the LINEs.
expect_printed() {
  local name=$1 file=$2
  shift 2
  expect_file "$file" "$name"
  printf '%s\n' "$@" > want.txt
  printed "$file" | cmp -s - want.txt || fail "$name: $file holds
$(cat "$file")"
}
# lines TITLE QI T: what EXECUTION and OUTPUTS print for a case.
lines() {
  printf '%s\n' "PRINTF START $1 QI $2.000" "COUT START $1 QI $2" " UNIT START $1 QI  $2.000" \
    "PRINTF OUTPUTS T $3.000" "COUT OUTPUTS T $3" " UNIT OUTPUTS T  $3.000"
}
banner() { printf ' # Parameter Case No.: %5d            #' "$1"; }

# The base case, a !FINAL case and an !INITIAL case, each in its own file:
# the banner and the statements first, then the blocks' lines in the order
# printed, three ways interleaved. Standard output holds none of it.
fresh
acd HEATPIPE
mdb heatpipe HEATPIPE
par '$PARAMETERS, OUTPUT=MULTIPLE' "!FINAL = 'Hot'" 'CHANGE QI1 = 80' "!INITIAL = 'Cold'" 'CHANGE QI1 = 20'
run
expect_exit 0 "cases"
mapfile -t base < <(echo 'PRINTF INITIAL'; lines ORIGINAL 60 50)
mapfile -t hot < <(lines Hot 80 60)
mapfile -t cold < <(echo 'PRINTF INITIAL'; lines Cold 20 30)
expect_printed "cases" HEATPIPE_PAR0000_ORIGINAL.out "${base[@]}"
expect_printed "cases" HEATPIPE_PAR0001_Hot.out "${hot[@]}"
expect_printed "cases" HEATPIPE_PAR0002_Cold.out "${cold[@]}"
# at FILE TEXT: the number of the first line of FILE that holds TEXT.
at() { grep -n -m 1 -F -- "$2" "$1" | cut -d: -f1; }
for file in HEATPIPE_PAR0001_Hot.out HEATPIPE_PAR0002_Cold.out; do
  k=${file:15:1}
  [ "$(at "$file" "$(banner "$k")")" -lt "$(at "$file" ' CHANGE  QI1=')" ] &&
    [ "$(at "$file" ' CHANGE  QI1=')" -lt "$(at "$file" 'PRINTF START')" ] ||
    fail "cases: $file does not hold its banner, its statement and its lines in that order"
done
if printed out.txt || grep -q 'Parameter Case No.' out.txt; then fail "cases: case output on standard output"; fi

# The same cases without OUTPUT=MULTIPLE: standard output holds it all, in
# the same order, each case after its banner.
fresh
acd HEATPIPE
mdb heatpipe HEATPIPE
par '$PARAMETERS' "!FINAL = 'Hot'" 'CHANGE QI1 = 80' "!INITIAL = 'Cold'" 'CHANGE QI1 = 20'
run
expect_exit 0 "one output"
expect_printed "one output" out.txt "${base[@]}" "${hot[@]}" "${cold[@]}"
[ "$(grep -c 'Parameter Case No.' out.txt)" -eq 2 ] || fail "one output: the case banners"
expect_no_file HEATPIPE_PAR0000_ORIGINAL.out "one output"

# A case that cannot run: a failed statement's box stays in its case's file;
# a header refused after a case was solved goes to standard output with the
# run's failure line, not into that case's file.
for end in statement header; do
  fresh
  acd HEATPIPE
  mdb heatpipe HEATPIPE
  if [ $end = statement ]; then
    par '$PARAMETERS, OUTPUT=MULTIPLE' "!FINAL = 'Hot'" 'CHANGE QI1 = 80' "!FINAL = 'Bad'" 'CHANGE NOSUCH = 1'
    box='Unrecognised entity reference' boxed=HEATPIPE_PAR0002_Bad.out
  else
    par '$PARAMETERS, OUTPUT=MULTIPLE' "!FINAL = 'Hot'" 'CHANGE QI1 = 80' '!LATER'
    box='Unrecognised Parameter Case type' boxed=out.txt
  fi
  run
  expect_exit 1 "$end"
  expect_printed "$end" HEATPIPE_PAR0001_Hot.out "${hot[@]}"
  grep -qF "$box" "$boxed" || fail "$end: no '$box' in $boxed"
  expect_line ' *** PROGRAM FAILS IN READING PARAMETERS FILE ***' "$end"
  if grep -q 'PROGRAM FAILS' HEATPIPE_PAR000*.out || grep -l "$box" HEATPIPE_PAR000*.out | grep -qvxF "$boxed"; then
    fail "$end: the end of the run in a case file"
  fi
  if printed out.txt; then fail "$end: case output on standard output"; fi
done

# A stop by the kill file and a FATAL ERROR, each right after a line printed
# with std::printf and not flushed: the case's file holds the line, the FATAL
# ERROR box after it; standard output neither.
for end in Stop Fatal; do
  fresh
  acd HEATPIPE
  mdb heatpipe HEATPIPE
  par '$PARAMETERS, OUTPUT=MULTIPLE' "!FINAL = '$end'"
  run
  expect_exit 1 "$end"
  file=HEATPIPE_PAR0001_$end.out
  if [ $end = Stop ]; then last='PRINTF BEFORE THE STOP'; else last='PRINTF BEFORE THE FATAL ERROR'; fi
  mapfile -t solved < <(lines $end 60 50)
  expect_printed "$end" "$file" "${solved[@]}" "$last"
  if [ $end = Fatal ]; then
    sed -n "/^$last\$/,\$p" "$file" | grep -qF 'SOLVFM: Control constant NLOOP not specified' ||
      fail "Fatal: no FATAL ERROR after the last line of $file"
  fi
  if printed out.txt || grep -q 'FATAL' out.txt; then fail "$end: case output on standard output"; fi
done
