# Whole runs of SLGEAR on a node without capacitance that no conductance
# joins: its only conductor, a GR to the sink, inactive (pivot), or active
# with the node and the sink at absolute zero (pivot_cold). The matrix is
# singular, and the FATAL message says so and names the node. Sourced by
# tests/support/tools/run_model_test.sh.
check_flags pivot

for description in pivot pivot_cold; do
  fresh
  acd PIVOT
  mdb $description PIVOT
  run
  expect_exit 1 "$description"
  joined | grep -qF 'SLGEAR: Singular submatrix encountered - run aborted' || fail "$description: no singular matrix"
  joined | tr -s ' ' | grep -qF 'A group of nodes without capacitance has no conductance to a boundary or to a node with capacitance - including node 3 of submodel PIVOT' ||
    fail "$description: the node"
  expect_text '(S5FACT,   1)' "$description"
  if grep -q 'NOT REACHED' out.txt; then fail "$description: the run went on"; fi
done
