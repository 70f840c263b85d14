# Whole runs of the model with a negative conductance under SLMODE, from the
# same start with the tie at 1e6 W/K (as good as perfect here), 1e12 and
# 1e16 W/K. The rest of the network outweighs the -3 W/K, so the accuracy of
# the modes is checked every time and no WARNING says it is not: the first run
# passes without a message; the modes of the other two are too far off, and
# each run says so with a FAILURE, the whole ending with exit code 2. The
# modes of the 1e16 W/K tie take node 4 below absolute zero at 6144 s, at
# every length of the step: that run ends with a second FAILURE on its last
# state above absolute zero (4096 s). Sourced by
# tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags modalneg

fresh
acd MODALNEG
mdb modalneg MODALNEG
run
expect_exit 2 "modalneg"
grep -qF "Accuracy of the modes not checked" out.txt && fail "modalneg: a WARNING that the check was not made"
boxes=$(awk '/Problem\.\.\./ { sub(/.*Problem\.*: /, ""); print }' out.txt | tr '\n' '|')
[ "$boxes" = "SLMODE: Modes cannot represent this network |SLMODE: Modes cannot represent this network |SLMODE: Temperature below absolute zero |" ] ||
  fail "modalneg: the boxes, in order: $boxes"
[ "$(grep -c 'FAILURE' out.txt)" -eq 3 ] || fail "modalneg: three FAILURE boxes"
grep -qxF "3 FAILURE messages reported in this run" err.txt || fail "modalneg: FAILURE count on standard error"
joined | grep -qF "Node 4 in main model" || fail "modalneg: the node below absolute zero named"
# One box in the second run, two in the third, none in the first.
awk '$1 == "TIE" { run++ } /MESSAGE/ { box[run]++ }
     END { if (run != 3 || box[1] || box[2] != 1 || box[3] != 2) exit 1 }' out.txt ||
  fail "modalneg: one box in the second run, two in the third, none in the first"
[ "$(grep -c '^ TIME' out.txt)" -eq 21 ] || fail "modalneg: nine outputs in each of the first two runs, three in the third"
awk '$1 == "TIE" { run++ } run == 3 && $1 == "TIME" { last = $2 } END { exit !(last == "4096.") }' out.txt ||
  fail "modalneg: the third run's last output at 4096 s"
awk '$1 == "TIME" && ($4 + 273.15 < 0 || $5 + 273.15 < 0 || $6 + 273.15 < 0) { exit 1 }' out.txt || fail "modalneg: a temperature below absolute zero printed"
