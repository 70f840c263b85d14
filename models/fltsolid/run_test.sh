# Whole runs of FLTMTS, FLTNTS and FLTNTF on a model without fluid nodes: node
# 1 (C 1000 J/K, from 100) cools through GL 10 W/K into a boundary at 0, so
# T1 = 100 exp(-t / 100). Each solution reaches 500 s with exit code 0, T1
# within 0.5 K of the exact solution at every output (1 s steps), and no
# message: FRLXCC, given no value and written by no pass, is no fluid
# criterion exceeded.
# Sourced by tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags fltsolid_fltmts

for solution in FLTMTS FLTNTS FLTNTF; do
  lower=$(echo "$solution" | tr 'A-Z' 'a-z')
  fresh
  acd FLTSOLID
  mdb "fltsolid_$lower" FLTSOLID
  run
  expect_exit 0 "$solution"
  expect_line ' END  500.000' "$solution: the solution reaches TIMEND"
  if grep -q 'MESSAGE' out.txt; then fail "$solution: a message box: $(grep -m1 'Problem' out.txt)"; fi
  [ "$(grep -c '^ TIME' out.txt)" -ge 5 ] || fail "$solution: outputs"
  awk '$1 == "TIME" {
      d = $4 - 100 * exp(-$2 / 100); if (d < 0) d = -d
      if (d > 0.5 || $6 != 0) { print "at " $2 ": T1 " $4 ", T2 " $6; bad = 1 }
    }
    END { exit bad }' out.txt || fail "$solution: T1 off the exact solution"
done
