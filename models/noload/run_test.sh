# Whole run of the model without heat loads: every steady state ends at the
# shroud's 300 K with no FAILURE (a residual flow is not measured against
# itself), the shield joined by radiation alone reaches 300 K from absolute
# zero without a WARNING, also under SLGEAR, SLGRDJ, SLCRNC, SLFWBK and
# SLFRWD, and 50 W on the panel give the network's own answer, 333.33 and
# 316.67 K. Sourced by tests/support/tools/run_model_test.sh.
check_flags noload

fresh
acd NOLOAD
mdb noload NOLOAD
run
expect_exit 0 "no load"
for solution in GL GR 'HEATER OFF' SLGEAR SLGRDJ SLCRNC SLFWBK SLFRWD; do
  line=$(grep -E "^ +$solution  " out.txt) || fail "no load: no $solution line"
  awk -v s="$solution" '{
      n = split(s, w, " ")
      for (k = n + 1; k <= n + 4; k++) if ($k != "300.000000") { print s ": node " k - n " at " $k; bad = 1 }
      if ($(n + 5) + 0 >= 100) { print s ": " $(n + 5) " iterations"; bad = 1 }
      if ($(n + 7) + 0 != 0) { print s ": ENBALR " $(n + 7); bad = 1 }
    } END { exit bad }' <<< "$line" || fail "no load: $solution"
done
grep -qE '^ +HEATED  333\.333333  316\.666667  300\.000000  300\.000000 ' out.txt || fail "no load: heated panel"
if grep -q 'MESSAGE' out.txt; then fail "no load: a message box"; fi
