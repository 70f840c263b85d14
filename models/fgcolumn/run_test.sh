# Whole run of a static air column under FGENFI (GRAVZ +9.80665, z up): the
# bottom pressure exceeds the top one by 9.80665 x 5 x (rho_bottom + rho_top),
# about 113.8 Pa, within 1e-3 Pa, with no flow. Then two H nodes whose flows
# circulate make the energy system singular: the run ends with the zero-divide
# message naming the solver routine, the model and the node. Sourced by
# tests/support/tools/run_model_test.sh.
check_flags fgcolumn

fresh
acd FGCOLUMN
mdb fgcolumn FGCOLUMN
run
expect_exit 1 "fgcolumn"
awk '$1 == "COLUMN" { d = $2 - $3; if (d < 0) d = -d; exit !(d < 1e-3 && $2 > 113.7 && $2 < 113.9 && $4 == 0) }' out.txt ||
  fail "fgcolumn: hydrostatic pressure difference"
if grep -q 'RING RAN' out.txt; then fail "fgcolumn: the singular ring ran"; fi
[ "$(grep -c 'MESSAGE' out.txt)" -eq 1 ] || fail "fgcolumn: one message box"
expect_text 'FATAL ERROR' "fgcolumn"
expect_text '(Fgfitr,   1)' "fgcolumn"
text=$(sed -n '/Problem/,/Reference/p' out.txt | grep -v Reference | sed 's/^@     Problem\.*: //; s/^@ \{26\}//' | tr -d '\n')
[ "$text" = "FGENFI: Zero divide in matrix solution for enthalpyError ocurred in routine FHSFCT. Check boundary node definitions: Model = FGCOLUMN                , node =        4" ] ||
  fail "fgcolumn: zero-divide text '$text'"
