# Whole runs of FLTNTS, FLTMTS and FLTNTF on three AIR F nodes fed 2e-4 kg/s
# at 300 K whose heat comes through one arithmetic wall from a block of C 10
# J/K heated by 100 W (TABS = PABS = 0, FINITS in INITIAL), all from 300 K.
# FLTNTS in steps of 0.05 s is the reference (its 0.005 s steps move the
# block by 2e-3 K). FLTMTS balances the wall with the air of each thermal
# step's start: with 0.5 s thermal steps the block is several kelvin low at
# 30 s and 60 s, and a tenth of the step leaves a tenth of that (first
# order, within 20 %). FLTNTF, from the wall's balance, stays within 0.6 K.
# Sourced by tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags fltarithwall

value() { grep "^ $1 " out.txt | head -1 | awk -v k="$2" '{ for (i = 1; i < NF; ++i) if ($i == k) { print $(i + 1); exit } }'; }
# check LABEL EXPRESSION: fails with LABEL unless the awk expression holds.
check() { awk "BEGIN { exit !($2) }" || fail "$1"; }

fresh
acd FLTARITHWALL
mdb fltarithwall FLTARITHWALL
run
expect_exit 0 "the four runs"
for t in T30 T60; do
  ref=$(value FLTNTS $t) coarse=$(value FLTMTS_0.5 $t) fine=$(value FLTMTS_0.05 $t) explicit=$(value FLTNTF $t)
  check "$t: FLTNTS puts the block at $ref K, not between 500 K and 700 K" "$ref > 500 && $ref < 700"
  check "$t: FLTMTS with 0.5 s steps $coarse K against $ref K" "$ref - $coarse > 5 && $ref - $coarse < 15"
  check "$t: FLTMTS with 0.05 s steps $fine K, with 0.5 s $coarse K, against $ref K: not first order" \
    "($ref - $fine) > 0 && ($ref - $coarse) / ($ref - $fine) > 8 && ($ref - $coarse) / ($ref - $fine) < 12"
  check "$t: FLTNTF $explicit K against $ref K" "$explicit - $ref < 0.6 && $ref - $explicit < 0.6"
done
