# Whole runs of the heated AIR channel (description fltchannel) under FLTMTS,
# FLTNTF and FLTNTS, each from 300 K without and with TIMELA "YES": the time
# lag delays the fluid nodes' driving temperatures by their residence time
# (about 8 ms) but leaves the steady state after 5 s as it is, every wall and
# fluid temperature within 1e-6 K of the run without lag, each wall 1 K above
# its fluid node. Sourced by tests/support/tools/run_model_test.sh, which
# gives the helpers.
check_flags fltchannel

fresh
acd FLTCHANNEL
mdb fltchannel FLTCHANNEL
run
expect_exit 0 "three solutions with and without lag"
if grep -q 'MESSAGE' out.txt; then fail "a message box"; fi
awk '
  $3 == "WALL" || $3 == "FLUID" { T[$1 " " $2 " " $3 " " $4] = $5; key[$1 " " $3 " " $4] = 1 }
  END {
    n = 0
    for (k in key) {
      split(k, p, " ")
      a = T[p[1] " NO " p[2] " " p[3]]; b = T[p[1] " YES " p[2] " " p[3]]
      if (a == "" || b == "") { print k ": missing"; bad = 1; continue }
      if ((a - b) ^ 2 > 1e-12) { printf "%s: %.9f K without lag, %.9f K with\n", k, a, b; bad = 1 }
      ++n
    }
    for (s in sol) {}
    if (n != 3 * 8) { print n " temperatures compared"; bad = 1 }
    exit bad
  }' out.txt > lag.txt || fail "$(cat lag.txt)"
for s in FLTMTS FLTNTF FLTNTS; do
  awk -v s="$s" '
    $1 == s && $2 == "YES" && $3 == "WALL" { wall[$4] = $5 }
    $1 == s && $2 == "YES" && $3 == "FLUID" { fluid[$4] = $5 }
    END { for (k = 22; k <= 24; ++k) if ((wall[k] - fluid[k - 10] - 1) ^ 2 > 1e-12) { print s ": wall " k; exit 1 } }' \
    out.txt > gap.txt || fail "$(cat gap.txt) not 1 K above its fluid node"
done
