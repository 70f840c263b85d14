# Whole FLTMTS runs of two AIR networks without links (TABS = PABS = 0,
# FINITS in INITIAL), in thermal steps of 10 s cut into 2 sub-steps:
# - a D node (C 1000 J/K, 400 K) cooling through GL 10 W/K into an R fluid
#   node at 300 K follows Crank-Nicolson on the thermal steps, T(t) = 300 +
#   100 (0.95 / 1.05)^(t / 10): 300.67098886159 at 500 s within 1e-9; run
#   again from -600 to -100 s it gives the same value at -100 s and ends;
# - an F node (rho cp VOL about 1000 J/K) cooling through GL 10 W/K into a B
#   wall 1 K colder follows Crank-Nicolson on the sub-steps: after the n = 20
#   sub-steps of 100 s the gap is ((1 - x) / (1 + x))^n of its start within
#   0.5 %, x = GL DTIMIF / (2 rho cp VOL) at 300 K (later the air's density,
#   higher as it cools, slows the decay);
# - an arithmetic node that radiates only, to the wall, settles at the wall's
#   temperature; losing 1 W more than it can take in by radiation, it ends
#   the run with the 1.0D10 text and exit code 1.
# Sourced by tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags fltmts

# The value after KEY on the output line of TIME.
value() { awk -v t="$1" -v k="$2" '$1 == "TIME" && $2 == t { for (i = 3; i < NF; ++i) if ($i == k) { print $(i + 1); exit } }' out.txt; }
within() { awk -v a="$1" -v b="$2" -v d="$3" 'BEGIN { e = a - b; if (e < 0) e = -e; exit !(e <= d) }'; }

fresh
acd FLTMTS
mdb fltmts FLTMTS
run
expect_exit 0 "two networks"
expect_line ' END   500.0   500.0   500.0' "from 0 to 500 s"
expect_line ' END  -100.0  -100.0  -100.0' "from -600 to -100 s"
if grep -q 'MESSAGE' out.txt; then fail "two networks: a message box"; fi
for t in 500.0 -100.0; do
  T1=$(value "$t" T1)
  within "$T1" 300.67098886159 1e-9 || fail "D node at $t s: $T1"
done
T1=$(value 100.0 T1)
within "$T1" "$(awk 'BEGIN { printf "%.12f", 300 + 100 * (0.95 / 1.05) ^ 10 }')" 1e-9 || fail "D node at 100 s: $T1"
n=$(value 100.0 STEPCT) gap=$(value 100.0 F12) capacity=$(value 100.0 RHOCPV)
[ "$n" -eq 20 ] || fail "F node: $n sub-steps in 100 s"
expected=$(awk -v n="$n" -v c="$capacity" 'BEGIN { x = 10 * 5 / (2 * c); printf "%.15f", ((1 - x) / (1 + x)) ^ n }')
awk -v g="$gap" -v e="$expected" 'BEGIN { r = (g - 299) / e; exit !(r > 0.995 && r < 1.005) }' ||
  fail "F node at 100 s: gap $gap - 299, expected $expected of 1 K"
T3=$(value 500.0 T3)
within "$T3" 299 1e-6 || fail "arithmetic node: $T3"

fresh
acd FLTMTS
mdb fltmts_radiation_sink FLTMTS
run
expect_exit 1 "radiation sink"
expect_text "Temperature > 1.0D10 detected" "radiation sink"
if grep -q '^ END' out.txt; then fail "radiation sink: FLTMTS returned"; fi
