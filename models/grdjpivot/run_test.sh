# Whole runs of SLGRDJ on a node without capacitance at absolute zero beside a
# node of C 1 cooling through GL 1 from 2 K to a sink at 0 K. Where no
# conductance joins it (its only conductor, a GR to the sink, inactive:
# pivot) the matrix is singular, and the FATAL message says so and names
# the node. Where that GR is active (pivot_cold) the node radiates to the
# sink at absolute zero, and stays at its balance there, 0 K: the run
# reaches its end without a message, the cooling node at 2 exp(-1) at 1 s.
# Sourced by tests/support/tools/run_model_test.sh.
check_flags pivot

fresh
acd PIVOT
mdb pivot PIVOT
run
expect_exit 1 pivot
joined | grep -qF 'SLGRDJ: Singular submatrix encountered - run aborted' || fail "pivot: no singular matrix"
joined | tr -s ' ' | grep -qF 'A group of nodes without capacitance has no conductance to a boundary or to a node with capacitance - including node 3 of submodel PIVOT' ||
  fail "pivot: the node"
expect_text '(S6CORR,   1)' pivot
if grep -q 'NOT REACHED' out.txt; then fail "pivot: the run went on"; fi

fresh
acd PIVOT
mdb pivot_cold PIVOT
run
expect_exit 0 pivot_cold
if grep -q 'MESSAGE' out.txt; then fail "pivot_cold: a message box"; fi
grep -E '^ SLGRDJ TIME  1\.00 T ' out.txt | awk '{ d = $5 - 2 * exp(-1); exit !(d > -1e-5 && d < 1e-5) }' ||
  fail "pivot_cold: the cooling node at 1 s"
