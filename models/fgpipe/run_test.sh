# Whole run of air through a heated pipe under FGENFI. Without wall heat
# every link carries the laminar flow of 1 m of 4 mm pipe under 200 Pa,
# pi D^4 rho dP / (128 mu L) with the library's density and viscosity at the
# mean pressure, within 1e-3; with the wall at 350 K each cell's gain of
# enthalpy and kinetic energy equals its wall heat, and so does the whole
# pipe's up to the outlet link's enthalpy, within 1e-4; the outlet is near
# 319.9 K. Sourced by tests/support/tools/run_model_test.sh.
check_flags fgpipe

fresh
acd FGPIPE
mdb fgpipe FGPIPE
run
expect_exit 0 "fgpipe"
if grep -q 'MESSAGE' out.txt; then fail "fgpipe: a message box"; fi
laminar=$(awk '$1 == "LAMINAR" { print $2 }' out.txt)
[ -n "$laminar" ] || fail "fgpipe: no laminar flow"
[ "$(grep -c '^ FLOW' out.txt)" -eq 5 ] || fail "fgpipe: five link flows"
awk -v m="$laminar" '$1 == "FLOW" { d = ($3 - m) / m; if (d < 0) d = -d; if (d > 1e-3) exit 1 }' out.txt ||
  fail "fgpipe: a link flow off the laminar flow $laminar"
[ "$(grep -c '^ CELL' out.txt)" -eq 4 ] || fail "fgpipe: four cells"
awk '$1 == "CELL" || $1 == "PIPE" { n = NF; d = ($(n - 1) - $n) / $n; if (d < 0) d = -d; if (d > 1e-4) exit 1 }' out.txt ||
  fail "fgpipe: energy gained differs from the wall heat"
awk '$1 == "TOUT" { exit !($2 > 319.8 && $2 < 320.0) }' out.txt || fail "fgpipe: outlet temperature"
