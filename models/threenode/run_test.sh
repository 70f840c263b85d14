# Whole runs of the three-node model program: the intact data base gives the
# steady state of the plate, bracket and space (T10 = -251.288834 and T20 =
# -257.525889 from the balances of node 10 and node 20 solved apart), and a
# node-pair list one pair short of its conductors ends the load with the
# loader's message before any solution. Sourced by
# tests/support/tools/run_model_test.sh.
check_flags threenode

fresh
acd THREENODE
mdb threenode THREENODE
run
expect_exit 0 "intact data base"
expect_line ' NODE 10 D -251.288834' "intact data base"
expect_line ' NODE 20 D -257.525889' "intact data base"
expect_line ' NODE 30 B -270.000000' "intact data base"
if grep -q 'MESSAGE' out.txt; then fail "intact data base: a message box"; fi

# The last pair of each list: GL 2 (20, 30), GR 1 (10, 30), GF 1 (30, 10).
for list in 69 70 71; do
  fresh
  acd THREENODE
  mdb threenode THREENODE $list 2
  run
  expect_exit 1 "list $list one pair short"
  expect_text 'Error in reading model THREENODE' "list $list one pair short"
  expect_text 'LISTS 69-71  Zerror =  1' "list $list one pair short"
  if grep -q '^ NODE' out.txt; then fail "list $list one pair short: a solution was printed"; fi
  expect_no_file THREENOD.DMP "list $list one pair short"
done
