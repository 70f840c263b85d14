# Whole runs of the stiff pair (A C 1, QI 100 W -GL- B C 1 -GL 1- boundary at
# 300 K, steps of 0.1 s to 20 s, RELXCA 0.01, NLOOP 1000) under SLCRNC and
# SLFWBK, against the exactly solved trapezoidal steps: with GL 1e3 A ends
# within 0.25 K of 400.0950 K; with GL 1e6 (run to 2 s) the node-by-node
# passes cannot reach a step's solution within NLOOP (they once moved on 4.9
# K short of it without a word, then kept each step far off with a FAILURE,
# 59 K short at 2 s): each step's balances are then solved jointly, and A
# and B end at the exactly solved steps without a FAILURE. Then SLCRNC with DTROCA 1e10
# on a node whose rate changes by 1e10 in 7e-3 s: the steps are shortened
# and the run reaches its end. Sourced by tests/support/tools/run_model_test.sh,
# which gives the helpers.
check_flags stiffpair

fresh
acd STIFPAIR
mdb stiffpair STIFPAIR
run
expect_exit 0 "stiffpair"
# A at 20 s within 0.25 K of the exactly solved steps, 200 steps of 0.1 s
# each ended within RELXCA of its own solution: the passes approach it from
# one side, and what each step leaves (about 1e-3 K) adds up over the steps.
for solution in SLCRNC SLFWBK; do
  line=$(grep "^ $solution GL 1E3 " out.txt) || fail "$solution GL 1e3: no line"
  awk '{ d = $5 - 400.0950; if (d < 0) d = -d; exit !(d < 0.25 && $11 == 200) }' <<< "$line" ||
    fail "$solution GL 1e3: $line"
done
# GL 1e6: A and B at 2 s within RELXCA of the exactly solved trapezoidal
# steps (363.219760 K and 363.219729 K), in 20 steps, and no message.
for solution in SLCRNC SLFWBK; do
  line=$(grep "^ $solution GL 1E6 " out.txt) || fail "$solution GL 1e6: no line"
  awk '{ a = $5 - 363.219760; b = $7 - 363.219729; if (a < 0) a = -a; if (b < 0) b = -b
         exit !(a < 0.01 && b < 0.01 && $11 == 20) }' <<< "$line" || fail "$solution GL 1e6: $line"
done
if grep -q 'MESSAGE' out.txt; then fail "stiffpair: a message box"; fi
# DTROCA 1e10: the run advances to its end in steps shorter than DTMAX (more
# than 20; a step of dt accepted with the node swinging by s about the
# boundary changes its rate by 2e9 s dt: s dt at most 5), the hot
# node no further from the boundary than it started and never below
# absolute zero: a step that would swing it there (1000 K to -400 K at a
# step far above its time constant of 1e-9 s) is taken again shorter, and
# the swing is damped where a retaken step lands near the boundary (171 K
# left at the end, where 700 K were).
line=$(grep "^ SLCRNC DTROCA " out.txt) || fail "DTROCA: no line"
awk '{ d = $8 - 300; if (d < 0) d = -d; exit !($10 > 20 && d <= 700 && $8 > 0) }' <<< "$line" ||
  fail "DTROCA: $line"
