# Whole runs of the two-node model program: its data base is loaded and the
# operation blocks see the loaded model. Sourced by
# tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags twonode

fresh
acd TWONODE
mdb twonode TWONODE
run
expect_exit 0 "loaded run"
expect_line 'INITIAL TWONODE' "loaded run"
expect_line 'NODES 1 D 2 B' "loaded run"
expect_line 'T   5.0000E+01  2.0000E+01 GL   2.0000E+00' "loaded run"
expect_line 'TIMEND   1.0000E+02 NLOOP 100' "loaded run"
expect_line 'STEADY   2.5000E+01  2.0000E+01' "loaded run"
expect_no_file TWONODE.DMP "loaded run"

# A data base of another model: the header check ends the run.
fresh
acd TWONODE
mdb minimal TWONODE
run
expect_exit 1 "wrong model"
expect_text 'Model name stored in MDB file is incorrect' "wrong model"
