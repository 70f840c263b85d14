# Whole runs of the two-node model program under SLMODE: outputs every second
# within 1e-8 K of the closed form exp(-C^-1 K t) (100, 0) (the printed 8
# decimals and the closed form's 9), the end state of the time constants and
# DTIMEI = 0.95 CSGMIN. Sourced by
# tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags modal

# expect_near TIME T1 T2: the output at TIME lies within 1e-8 K of (T1, T2).
expect_near() {
  awk -v t="$1" -v a="$2" -v b="$3" '
    $1 == "TIME" && $2 + 0 == t + 0 { found = 1; if ((d = $4 - a) < 0) d = -d; if ((e = $5 - b) < 0) e = -e
                                      if (d > 1e-8 || e > 1e-8) bad = 1 }
    END { exit !(found && !bad) }' out.txt || fail "modal: output at $1 not within 1e-8 of ($2, $3)"
}

fresh
acd MODAL
mdb modal MODAL
run
expect_exit 0 "modal"
expect_line ' TIME    0.0  T  100.00000000    0.00000000' "modal"
expect_near 1 19.767007379 17.000226549
expect_near 5 4.552186802 8.104440914
expect_near 10 1.520863297 2.708317455
[ "$(grep -c '^ TIME' out.txt)" -eq 11 ] || fail "modal: eleven outputs"
expect_line ' END   10.0   10.0   10.0  DTIMEI  0.47500' "modal"
if grep -q 'MESSAGE' out.txt; then fail "modal: a message box"; fi
