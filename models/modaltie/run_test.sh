# Whole runs of the tied model under SLMODE, from the same start with the tie
# at 1e6 W/K (as good as perfect here: the truth), 1e8 and 1e12 W/K. The
# modes represent the first two (1e8 within 1e-3 K of the truth at every
# output, no message); at 1e12 the slow modes are off by far more, and the run
# says so with a FAILURE and ends with exit code 2. Three cycles of the 1e12
# run under SOLCYC say it once more, not once a cycle (and fail to converge,
# their tolerance being -1 K); a run with a conductance of -1e-9 W/K is still
# checked, and said to be off. Sourced by tests/support/tools/run_model_test.sh,
# which gives the helpers.
check_flags modaltie

fresh
acd MODALTIE
mdb modaltie MODALTIE
run
expect_exit 2 "modaltie"
expect_text "SLMODE: Modes cannot represent this network" "modaltie"
# The boxes' first lines in order: the 1e12 run, SOLCYC's one and its MAXCYC,
# the negative run.
boxes=$(awk '/Problem\.\.\./ { sub(/.*Problem\.*: /, ""); print }' out.txt | tr '\n' '|')
[ "$boxes" = "SLMODE: Modes cannot represent this network |SLMODE: Modes cannot represent this network |SOLCYC: Failed to converge within MAXCYC |SLMODE: Modes cannot represent this network |" ] ||
  fail "modaltie: the boxes, in order: $boxes"
[ "$(grep -c 'FAILURE' out.txt)" -eq 4 ] || fail "modaltie: four FAILURE boxes"
[ "$(grep -c 'MESSAGE' out.txt)" -eq 4 ] || fail "modaltie: four message boxes"
[ "$(grep -c 'SOLCYC cycle number' out.txt)" -eq 3 ] || fail "modaltie: three cycles"
grep -qxF "4 FAILURE messages reported in this run" err.txt || fail "modaltie: FAILURE count on standard error"
# The box comes after the third run has started, and no output of the first
# two runs is more than 1e-3 K from the truth while the third's is.
awk '
  $1 == "CYCLIC" { exit }
  $1 == "TIE" { run++; k = 0; next }
  /MESSAGE/ { box = run }
  $1 == "TIME" { k++; for (c = 4; c <= 6; c++) {
                   if (run == 1) truth[k, c] = $c
                   else { d = $c - truth[k, c]; if (d < 0) d = -d; if (d > worst[run]) worst[run] = d } } }
  END { if (run != 3 || box != 3 || worst[2] > 1e-3 || worst[3] <= 1e-3) {
          printf "runs %d, box in run %d, largest differences %g and %g\n", run, box, worst[2], worst[3]; exit 1 } }
' out.txt || fail "modaltie: the tie of 1e8 within 1e-3 K of the truth, the reported one of 1e12 not"
[ "$(grep -c '^ TIME' out.txt)" -eq 44 ] || fail "modaltie: eleven outputs a run outside SOLCYC"
