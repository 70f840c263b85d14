# Whole run of the interpolation model program under SLCRNC: node 1's load
# from a pair table of the data base (INTRP1), node 2's from a two-variable
# Table array of the analysis-case file (INTRP2). The temperatures follow the
# solution of the lumped network, C dT/dt = Q(t) - G T from T = 0, segment by
# segment of the piecewise-linear loads (computed once with python3 and kept
# here), within 1e-3 K. Sourced by tests/support/tools/run_model_test.sh,
# which gives the helpers.
check_flags interp

fresh
"$fixture" acd INTERP.acd interp || fail "fixture: INTERP.acd"
mdb interp INTERP
run
expect_exit 0 "interp"
# time, node 1, node 2
expected='
  0.0 0.00000000 0.00000000
 50.0 1.06530660 1.31571404
100.0 3.67879441 1.81863293
150.0 6.16599500 1.82856666
200.0 7.67455842 2.17867372
250.0 7.52424179 3.27633040
300.0 5.46572344 4.34801088
350.0 3.31512884 4.99801795
400.0 2.01072728 5.39226717
450.0 1.21956775 5.63139140
500.0 0.73970523 5.77642758'
[ "$(grep -c '^ TIME' out.txt)" -eq 11 ] || fail "interp: eleven outputs"
report=$(awk -v expected="$expected" '
  BEGIN { n = split(expected, rows, "\n"); for (i = 1; i <= n; ++i) if (split(rows[i], f, " ") == 3) { t1[f[1] + 0] = f[2]; t2[f[1] + 0] = f[3] } }
  /^ TIME/ {
    t = $2 + 0
    if (!(t in t1)) { print "unexpected output time " $2; next }
    d1 = $4 - t1[t]; d2 = $6 - t2[t]
    if (d1 < 0) d1 = -d1
    if (d2 < 0) d2 = -d2
    if (d1 > 1e-3 || d2 > 1e-3) print "at " $2 ": T1 " $4 " (exact " t1[t] "), T2 " $6 " (exact " t2[t] ")"
  }' out.txt)
[ -z "$report" ] || fail "interp: $report"
if grep -q 'MESSAGE' out.txt; then fail "interp: a message box"; fi
