# A whole run of the initial fluid state: FINITS in INITIAL on four WATER
# nodes at 101325 Pa. Liquid at 293.15 K and 313.15 K: quality 0, "LIQ",
# enthalpies 83.61 kJ/kg apart (IAPWS-IF97) within 0.5 %; given by pressure
# and quality: the saturation temperature 373.12 K within 0.1 K and the
# latent heat 2256.5 kJ/kg within 0.5 %; every descriptor as given. Sourced by
# tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags finits

fresh
acd FINITS
mdb finits FINITS
run
expect_exit 0 "finits"
if grep -q 'MESSAGE' out.txt; then fail "finits: a message box"; fi
row() { grep "^ FLUID $1 " out.txt; }
field() { row "$1" | awk -v k="$2" '{ for (i = 1; i < NF; ++i) if ($i == k) { print $(i + 1); exit } }'; }
for k in 1 2 3 4; do [ -n "$(row $k)" ] || fail "finits: no line for fluid node $k"; done
row 1 | grep -q 'VQ 0.0000  LIQ   P&T' || fail "finits: node 1 not liquid by P&T: $(row 1)"
row 2 | grep -q 'VQ 0.0000  LIQ   P&T' || fail "finits: node 2 not liquid by P&T: $(row 2)"
row 3 | grep -q 'P&VQ' || fail "finits: node 3 descriptor: $(row 3)"
awk -v a="$(field 1 FE)" -v b="$(field 2 FE)" 'BEGIN { d = b - a; exit !(d > 83610 * 0.995 && d < 83610 * 1.005) }' ||
  fail "finits: liquid enthalpy rise $(field 1 FE) to $(field 2 FE)"
awk -v t="$(field 3 T)" 'BEGIN { exit !(t > 373.02 && t < 373.22) }' || fail "finits: saturation temperature $(field 3 T)"
awk -v a="$(field 3 FE)" -v b="$(field 4 FE)" 'BEGIN { d = b - a; exit !(d > 2256500 * 0.995 && d < 2256500 * 1.005) }' ||
  fail "finits: latent heat $(field 3 FE) to $(field 4 FE)"
