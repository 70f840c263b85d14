# The operation blocks' steps in the order of the generated frame, as the
# frame model records them. Sourced by tests/support/tools/run_model_test.sh.
check_flags frame

fresh
acd FRAME
mdb frame FRAME
run
expect_exit 0 "frame run"
grep -E '^(CALL|USER) ' out.txt > calls.txt
diff -u "$model_dir/expected_calls.txt" calls.txt > calls.diff || { cat calls.diff; fail "frame run: steps out of order"; }

# A kill file stops the first VARIABLES1 at its kill-file test: no heat-load
# update and no user statement of that call run.
fresh
acd FRAME
mdb frame FRAME
touch FRAME.kill
run
expect_exit 1 "kill file"
grep -E '^(CALL|USER) ' out.txt | tail -1 | grep -q '^CALL CHKTRM ' || fail "kill file: run went on after CHKTRM"
