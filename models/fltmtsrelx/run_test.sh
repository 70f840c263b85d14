# Whole runs of FLTMTS on two D nodes (C 1000 J/K, 400 and 300 K) joined by
# GL 1000 W/K between a 300 K fluid node (GL 10 W/K) and a 350 K boundary
# (GL 2.4 W/K), thermal steps of 10 s in 2 sub-steps, RELXCA 1e-10. With
# NLOOPT 3 the thermal passes once ended far from converged (the first node
# above 600 K at 10 s, where 306.26 K is due, with only the RELXCA WARNING):
# the pair is tied five times more strongly than its capacitance holds it
# over a step, and each pass now solves it together, so with NLOOPT 3 as
# with NLOOPT 100, under FLTMTS and FLTNTS alike, the runs end on the
# Crank-Nicolson values (306.26 K at 10 s, 338.05 K at 100 s) and nothing is
# said, also with an arithmetic node joined to the second node and the
# boundary, which every sub-step brings to balance with the interpolated
# temperatures. Sourced by
# tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags fltmtsrelx

fresh
acd FLTMTSRELX
mdb fltmtsrelx FLTMTSRELX
run
expect_exit 0 "thermal passes"
expect_line ' END' "thermal passes: every solution reaches its end"
# The message boxes of each run: the lines between its RUN line and the next.
boxes_of() { awk -v r="$1" '$1 == "RUN" { on = $2 == r } on && /Problem/' out.txt; }
for r in LOOPS3 FLTNTS3 LOOPS100 ARITH; do
  [ -z "$(boxes_of $r)" ] || fail "$r: a message box"
done
for r in LOOPS3 FLTNTS3 LOOPS100; do
  awk -v r=$r '
    $1 == r && $2 + 0 == 10 && ($3 - 306.26) ^ 2 > 1e-4 { print "10 s: " $3; bad = 1 }
    $1 == r && $2 + 0 == 100 && ($3 - 338.05) ^ 2 > 1e-4 { print "100 s: " $3; bad = 1 }
    $1 == r && $2 + 0 == 100 { seen = 1 }
    END { exit bad || !seen }' out.txt > cn.txt || fail "$r off the Crank-Nicolson values: $(cat cn.txt)"
done
