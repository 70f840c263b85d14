# Whole runs of the model with a negative conductance under SLMODE, from the
# same start with the tie at 1e6 W/K (as good as perfect here), 1e12 and
# 1e16 W/K. The rest of the network outweighs the -3 W/K, so the accuracy of
# the modes is checked every time and no WARNING says it is not: the first run
# passes without a message; the modes of the other two are too far off, and
# each run says so with a FAILURE, the whole ending with exit code 2. Sourced
# by tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags modalneg

fresh
acd MODALNEG
mdb modalneg MODALNEG
run
expect_exit 2 "modalneg"
grep -qF "Accuracy of the modes not checked" out.txt && fail "modalneg: a WARNING that the check was not made"
boxes=$(awk '/Problem\.\.\./ { sub(/.*Problem\.*: /, ""); print }' out.txt | tr '\n' '|')
[ "$boxes" = "SLMODE: Modes cannot represent this network |SLMODE: Modes cannot represent this network |" ] ||
  fail "modalneg: the boxes, in order: $boxes"
[ "$(grep -c 'FAILURE' out.txt)" -eq 2 ] || fail "modalneg: two FAILURE boxes"
grep -qxF "2 FAILURE messages reported in this run" err.txt || fail "modalneg: FAILURE count on standard error"
# One box in each of the second and third runs, none in the first.
awk '$1 == "TIE" { run++ } /MESSAGE/ { box[run]++ }
     END { if (run != 3 || box[1] || box[2] != 1 || box[3] != 1) exit 1 }' out.txt ||
  fail "modalneg: one box in each of the stiffer runs, none in the first"
[ "$(grep -c '^ TIME' out.txt)" -eq 27 ] || fail "modalneg: nine outputs a run"
