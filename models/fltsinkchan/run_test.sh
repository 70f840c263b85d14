# Whole runs of FLTNTS and FLTMTS on twelve AIR F nodes fed 2e-4 kg/s at 300
# K, each cooled through its wall (C 200 J/K) to a boundary at 278 K, all
# from 278 K for 100 s (TABS = PABS = 0, FINITS in INITIAL). The energy
# balance, summed over the accepted steps: the heat the flow gives up equals
# what the boundary takes plus what walls and air store, within 1e-3 of it
# under FLTNTS in 2 s steps. FLTMTS's walls see the air of each thermal
# step's start, so its balance closes only as the thermal step shrinks: with
# 0.2 s steps within 2e-3, with 2 s within 5e-3 and worse than with 0.2 s
# (1.2 % once, when the walls took each air node at its start temperature,
# which a node of 1.5 s residence leaves within the step's first moments).
# Sourced by tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags fltsinkchan

value() { grep "^ $1 " out.txt | head -1 | awk -v k="$2" '{ for (i = 1; i < NF; ++i) if ($i == k) { print $(i + 1); exit } }'; }
check() { awk "BEGIN { exit !($2) }" || fail "$1"; }

fresh
acd FLTSINKCHAN
mdb fltsinkchan FLTSINKCHAN
run
expect_exit 0 "the three runs"
[ "$(grep -c 'MESSAGE' out.txt)" -eq 0 ] || fail "no message box"
given=$(value FLTNTS GIVEN) nts=$(value FLTNTS MISS) short=$(value FLTMTS_0.2 MISS) long=$(value FLTMTS_2 MISS)
# About 2e-4 kg/s x cp x 22 K x 100 s = 442 J.
check "the flow gives up $given J, not about 440 J" "$given > 400 && $given < 460"
check "FLTNTS: the balance misses by $nts of the heat given up" "$nts < 1e-3 && $nts > -1e-3"
check "FLTMTS, 0.2 s steps: the balance misses by $short of the heat given up" "$short < 2e-3 && $short > -2e-3"
check "FLTMTS: a miss of $long with 2 s steps and $short with 0.2 s" "$long < 5e-3 && $long / $short > 2"
