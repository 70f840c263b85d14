# Whole run of the radiating-plate model program: the steady state loaded from
# its data base is 400 K (126.85) by radiation alone, and again with the linear
# conductor made active and the heat load raised by what it carries away.
# Sourced by tests/support/tools/run_model_test.sh.
check_flags radiator

fresh
acd RADIATOR
mdb radiator RADIATOR
run
expect_exit 0 "radiating plate"
[ "$(grep -c '^ NODE  1 D  126.850000$' out.txt)" -eq 2 ] || { cat out.txt; fail "radiating plate: 126.85 in both solutions"; }
[ "$(grep -c '^ NODE  2 B -273.150000$' out.txt)" -eq 2 ] || fail "radiating plate: space keeps its temperature"
[ "$(grep -c '^ NODE  3 B    0.000000$' out.txt)" -eq 2 ] || fail "radiating plate: mounting keeps its temperature"
if grep -q 'MESSAGE' out.txt; then fail "radiating plate: a message box"; fi
awk '/^ ENBALA/ { if ($2 + 0 > $4 + 0) bad = 1; n++ } END { exit !(n == 2 && !bad) }' out.txt ||
  fail "radiating plate: energy balance within INBALA in both solutions"
