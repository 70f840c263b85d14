# Whole runs of FLTNTF and FLTNTS on a D node (C 1000 J/K, 400 K) cooling
# through GL 10 W/K to an AIR R node at 300 K, no links, RLCOUR and DTCOUR
# undefined, OUTINT 100. FLTNTF steps at DTMAX 10 (0.95 CSGMIN is 95):
# explicit Euler, T(500) = 300 + 100 0.9^50 = 300.51537752073; FLTNTS steps at
# DTIMEI 10: Crank-Nicolson, T(500) = 300 + 100 (0.95 / 1.05)^50 =
# 300.67098886159; both within 1e-9, in 50 steps, and the same after DTCOUR
# was set to 0 (no links: the Courant term puts no limit). Sourced by
# tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags fltlumped

# The value after KEY on the line that begins with PREFIX.
value() { grep "^ $1 " out.txt | head -1 | awk -v k="$2" '{ for (i = 1; i < NF; ++i) if ($i == k) { print $(i + 1); exit } }'; }
near() { awk -v a="$1" -v b="$2" -v e="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= e) }'; }

fresh
acd FLTLUMPED
mdb fltlumped FLTLUMPED
run
expect_exit 0 "four solutions"
[ "$(grep -c 'MESSAGE' out.txt)" -eq 0 ] || fail "no message box"
for run in FLTNTF FLTNTF-DTCOUR-0; do
  t=$(value "$run" T)
  near "$t" 300.51537752073 1e-9 || fail "$run: T(500) $t, explicit Euler 300.51537752073"
  [ "$(value "$run" STEPS)" -eq 50 ] || fail "$run: $(value "$run" STEPS) steps, expected 50 of DTMAX"
done
for run in FLTNTS FLTNTS-DTCOUR-0; do
  t=$(value "$run" T)
  near "$t" 300.67098886159 1e-9 || fail "$run: T(500) $t, Crank-Nicolson 300.67098886159"
  [ "$(value "$run" STEPS)" -eq 50 ] || fail "$run: $(value "$run" STEPS) steps, expected 50 of DTIMEI"
done
# Outputs at 0, 100, ..., 500 in each of the four runs.
[ "$(grep -c '^ TIME' out.txt)" -eq 24 ] || fail "six outputs a run"
expect_line ' TIME    0.0 T   400.00000000000' "output at the start time"
