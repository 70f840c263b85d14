# Whole runs of an air tank filling from a reservoir at 1.2e5 Pa under
# FGENFI with QTRSOL "NO". The compliant tank (CMP 1e-5 1/Pa) ends at
# 1.2e5 Pa with its volume 1e-3 (1 + 1e-5 x 2e4) = 1.2e-3 m3 within 0.1 %;
# the rigid tank fills to 1.2e5 Pa with steps of 1 ms. Each gains the mass
# that flowed in (its density from the property routine times its volume,
# against the sum of the accepted steps' flows times their lengths) within
# 1e-6 of it, and no node leaves 1e5..1.22e5 Pa or 299..330 K.
# Sourced by tests/support/tools/run_model_test.sh.
check_flags fgfill

fresh
acd FGFILL
mdb fgfill FGFILL
run
expect_exit 0 "fgfill"
if grep -q 'MESSAGE' out.txt; then fail "fgfill: a message box"; fi
[ "$(grep -cE '^ +(CMP|RIGID) ' out.txt)" -eq 2 ] || fail "fgfill: two runs"
awk '$1 == "CMP" || $1 == "RIGID" {
       v = $1 == "CMP" ? 1.2e-3 : 1.0e-3; dv = ($3 - v) / v; if (dv < 0) dv = -dv
       dp = $4 - 1.2e5; if (dp < 0) dp = -dp
       dm = ($9 - $10) / $10; if (dm < 0) dm = -dm
       if (dv > 1e-3 || dp > 1 || dm > 1e-6 || $5 < 1e5 || $6 > 1.22e5 || $7 < 299 || $8 > 330) { print; bad = 1 }
     } END { exit bad }' out.txt || fail "fgfill: volume, pressure, mass or range"
