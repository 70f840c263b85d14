# Whole runs of AIR F nodes without links (TABS = PABS = 0): node 3, 304.97
# K, its storage ratio about 4.56 s, is joined by GL 0.5 W/K to a wall (C 50
# J/K, QI 10 W, 300 K) whose own ratio is 100 s. FLTNTF's first step keeps
# within node 3's limit as every later step does, so at 30 s node 3 lies
# between the wall and 300 K, the coldest temperature it meets, and every
# output is within 0.05 K of FLTNTF's with DTMAX 0.5; so are FLTNTS's and
# FLTMTS's with steps of 1 s. Sourced by tests/support/tools/run_model_test.sh,
# which gives the helpers.
check_flags fltnolinks

fresh
acd FLTNOLINKS
mdb fltnolinks FLTNOLINKS
run
expect_exit 0 "fltnolinks"
if grep -q 'MESSAGE' out.txt; then fail "fltnolinks: a message box"; fi
for solution in FLTNTF SHORT FLTNTS FLTMTS; do
  [ "$(awk -v s="$solution" '$1 == s' out.txt | wc -l)" -eq 3 ] || fail "$solution: not three outputs"
done
awk '$2 == "30.000" && !($3 >= 300 && $3 <= $4) { print; bad = 1 } END { exit bad }' out.txt ||
  fail "node 3 at 30 s not between 300 K and the wall"
awk '$1 == "SHORT" { t3[$2] = $3; tw[$2] = $4 }
     $1 != "SHORT" { r[++n] = $0; a[n] = $2; b[n] = $3; c[n] = $4 }
     function off(x, y) { d = x - y; if (d < 0) d = -d; return d > 0.05 }
     END { for (k = 1; k <= n; ++k) if (!(a[k] in t3) || off(b[k], t3[a[k]]) || off(c[k], tw[a[k]])) { print r[k]; bad = 1 }
           exit bad }' out.txt || fail "outputs more than 0.05 K from FLTNTF's with DTMAX 0.5"
