# A whole run of FLTNTS on one AIR F node without links (rho cp VOL near
# 1000 J/K) cooling through GL 10 W/K to a B wall 1 K colder (TABS = PABS =
# 0, FINITS in INITIAL): after n steps of DTIMEI 10 over 100 s the gap is
# ((1 - x) / (1 + x))^n of its start within 0.5 %, x = GL DTIMEI / (2 rho cp
# VOL) at 300 K; the node's specific heat and density are refreshed in every
# step although there are no links. Sourced by
# tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags fltwall

value() { grep "^ $1 " out.txt | head -1 | awk -v k="$2" '{ for (i = 1; i < NF; ++i) if ($i == k) { print $(i + 1); exit } }'; }

fresh
acd FLTWALL
mdb fltwall FLTWALL
run
expect_exit 0 "FLTNTS"
[ "$(grep -c 'MESSAGE' out.txt)" -eq 0 ] || fail "no message box"
[ "$(value FLTNTS STEPS)" -eq 10 ] || fail "$(value FLTNTS STEPS) steps, expected 10"
gap=$(value FLTNTS GAP) expected=$(value FLTNTS EXPECTED)
awk -v g="$gap" -v e="$expected" 'BEGIN { d = g / e - 1; if (d < 0) d = -d; exit !(d <= 0.005 && e > 0.3 && e < 0.4) }' ||
  fail "gap $gap, Crank-Nicolson $expected"
