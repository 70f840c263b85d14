# Whole runs of an air tank filling from a reservoir at 1.2e5 Pa, or emptying
# into one at 1e5 Pa, under FGENFI with QTRSOL "NO", every flow 0 at the
# start. The compliant tank (CMP 1e-5 1/Pa) ends at 1.2e5 Pa with its volume
# 1e-3 (1 + 1e-5 x 2e4) = 1.2e-3 m3 within 0.1 %; the rigid tank fills to
# 1.2e5 Pa with steps of 1 ms. Behind the narrow pipe node (flows near
# 100 m/s) the tank fills, or empties, with every pressure between the two
# reservoirs' and the same tank pressure at 1 s from steps of 0.1 s and of
# 1 ms within 0.5 %. Each run's tank and pipe node gain the mass that flowed
# in (density from the property routine times volume, against the sum of
# the accepted steps' flows times their lengths) within 1e-6 of it. Emptying
# into 100 Pa with DTMIN 0.05 s, the pipe node's trial pressure falls below
# absolute zero at the minimum step: the run ends with a FATAL message naming
# the node, never keeping that state.
# Sourced by tests/support/tools/run_model_test.sh.
check_flags fgfill

fresh
acd FGFILL
mdb fgfill FGFILL
run
expect_exit 1 "fgfill"
[ "$(grep -c 'MESSAGE' out.txt)" -eq 1 ] || fail "fgfill: one message box"
joined | grep -qE 'FGENFI: Negative absolute pressure Fluid node +2 of model FGFILL +reached a trial pressure of +-[0-9.E+]+ at the minimum step +5.0000E-02 s from TIMEO = +0.0000E\+00' ||
  fail "fgfill: no FATAL for the negative pressure"
expect_text '(FFITST,   4)' "fgfill"
if grep -qE '^ +VACUUM ' out.txt; then fail "fgfill: the vacuum run printed a result"; fi
[ "$(grep -cE '^ +(CMP|RIGID|PIPE|MIRROR) ' out.txt)" -eq 5 ] || fail "fgfill: five runs"
awk '$1 == "CMP" || $1 == "RIGID" || $1 == "PIPE" || $1 == "MIRROR" {
       dm = ($9 - $10) / $10; if (dm < 0) dm = -dm
       if (dm > 1e-6 || $7 < 285 || $8 > 330) { print; bad = 1 }
       if ($1 == "PIPE" || $1 == "MIRROR") { if ($5 < 1e5 || $6 > 1.2e5) { print; bad = 1 } }
       else {
         v = $1 == "CMP" ? 1.2e-3 : 1.0e-3; dv = ($3 - v) / v; if (dv < 0) dv = -dv
         dp = $4 - 1.2e5; if (dp < 0) dp = -dp
         if (dv > 1e-3 || dp > 1 || $5 < 1e5 || $6 > 1.22e5) { print; bad = 1 }
       }
       if ($1 == "PIPE") p[++n] = $4
     } END { d = (p[1] - p[2]) / p[2]; if (d < 0) d = -d; exit bad || n != 2 || d > 5e-3 }' out.txt ||
  fail "fgfill: volume, pressure, mass or range"
