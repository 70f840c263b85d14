# Whole runs of a capacitive node cooling into an air node of status R
# under FGENFI. Steps of 10 s: T(500) = TR + (400 - TR)(0.95 / 1.05)^50 to
# 1e-8, TR the R node's temperature as the property layer gives it back from
# its enthalpy (within 1e-4 of 300 K); CSGMIN = C / GL at the start. Steps of 1 s with outputs every 1.5 s:
# steps end at 0.75, 1.5, 2.25 and 3, outputs at 0, 1.5 and 3. One pass a
# step against a criterion no pass meets: attempts of 4, 2 and 1 DTMIN, then
# the warning at the minimum; the lone node whose volume grows keeps
# FD^2 pi / 4 = FLA through the rejected attempts. Sourced by
# tests/support/tools/run_model_test.sh.
check_flags fgdnode

fresh
acd FGDNODE
mdb fgdnode FGDNODE
run
expect_exit 0 "fgdnode"
tr=$(awk '$1 == "RNODE" { print $2 }' out.txt)
awk -v t="$tr" 'BEGIN { d = t - 300; if (d < 0) d = -d; exit !(d < 1e-4) }' || fail "fgdnode: R node at $tr"
awk -v t="$tr" '$1 == "DNODE" { e = t + (400 - t) * (0.95 / 1.05) ^ 50; d = $2 - e; if (d < 0) d = -d; exit !(d < 1e-8) }' out.txt ||
  fail "fgdnode: the node off the trapezoidal decay"
[ "$(grep '^ OUT 1' out.txt | awk '{ printf "%s,", $3 }')" = "0.000,100.000,200.000,300.000,400.000,500.000," ] ||
  fail "fgdnode: outputs of the decay"
# Before the first step the stability limit counts the GL to the fluid node.
expect_line ' OUT 1    0.000   100.000' "fgdnode"
[ "$(grep '^ STEP' out.txt | awk '{ printf "%s,", $2 }')" = "0.7500,1.5000,2.2500,3.0000," ] || fail "fgdnode: step ends"
[ "$(grep '^ OUT 2' out.txt | awk '{ printf "%s,", $3 }')" = "0.000,1.500,3.000," ] || fail "fgdnode: output times"
[ "$(grep '^ TRY' out.txt | head -4 | awk '{ printf "%s,", $2 }')" = "0.0000,1.0000,0.5000,0.2500," ] ||
  fail "fgdnode: attempts"
first_warning=$(grep -n 'Non-convergence in FGENFI' out.txt | head -1 | cut -d: -f1)
fourth_try=$(grep -n '^ TRY' out.txt | sed -n 4p | cut -d: -f1)
fifth_try=$(grep -n '^ TRY' out.txt | sed -n 5p | cut -d: -f1)
[ -n "$first_warning" ] && [ "$first_warning" -gt "$fourth_try" ] && [ "$first_warning" -lt "$fifth_try" ] ||
  fail "fgdnode: the warning at the minimum step"
expect_text '(FFITST,   1)' "fgdnode"
awk '$1 == "AREA" { d = $2 < 0 ? -$2 : $2; exit !(d < 1e-12 && $3 > 1.01) }' out.txt || fail "fgdnode: flow area and diameter"
# NLOOPT undefined: the thermal passes of the third run stop at NLOOP, 1 a
# pass of the step, which the monitor's last END row shows as NLOOP 1 and
# SUMTHL 2 (unbounded, the passes would go on to a third).
awk -F, '$2 ~ /END/ { row = $0; nloop = $10 + 0; sumthl = $11 + 0 }
  END { exit !(nloop == 1 && sumthl == 2) }' FGDNODE.MON || fail "fgdnode: NLOOPT's limit in the monitor's END row"
