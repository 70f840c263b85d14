# The bundled example model runs through with the input files prepare.sh
# writes, as `./dev run` does. Sourced by tests/support/tools/run_model_test.sh.
check_flags example

fresh
bash "$model_dir/prepare.sh" "$scratch" "$fixture" || fail "prepare.sh"
run
expect_exit 0 "example run"
expect_no_file EXAMPLE.DMP "example run"
