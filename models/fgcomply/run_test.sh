# Whole runs of the compliant air tank (CMP 1e-5 1/Pa) filling straight from
# the reservoir at 1.2e5 Pa under FGENFI with QTRSOL "YES", to 2 ms with
# steps of 10 ms (cut to 2 ms), 1 ms, 0.1 ms, 10 us and 1 us; the tank fills
# in about 0.25 ms. Every run ends without a message, the tank within 50 Pa
# below the reservoir and never above it (a flow never runs against its
# drop), between 290 and 320 K (an adiabatic rigid tank filled from 300 K
# to 1.2e5 Pa reaches 315 K). The tank's pressure at 0.2 ms converges as
# the steps shorten: 10 us and 1 us agree within 200 Pa, nearer than
# 0.1 ms and 1 us. The link's flow brings in exactly what the tank's
# pressure row stores without density storage, the start-of-step density
# times the volume the compliance adds (within 1e-6); the tank's mass grows
# by more, by its density change, which that form does not store.
# Sourced by tests/support/tools/run_model_test.sh.
check_flags fgfill

fresh
acd FGFILL
mdb fgfill FGFILL
run
expect_exit 0 "fgcomply"
if grep -q 'MESSAGE' out.txt; then fail "fgcomply: a message box"; fi
[ "$(grep -cE '^ +CMP ' out.txt)" -eq 5 ] || fail "fgcomply: five runs"
awk '$1 == "CMP" {
       if ($4 > 1.2e5 || $4 < 1.2e5 - 50 || $6 > 1.2e5 || $7 < 290 || $8 > 320) { print; bad = 1 }
       d = ($11 - $12) / $12; if (d < 0) d = -d
       if (d > 1e-6 || !($10 > $11)) { print; bad = 1 }
       p[++n] = $9
     } END {
       far = p[3] - p[5]; if (far < 0) far = -far
       near = p[4] - p[5]; if (near < 0) near = -near
       exit bad || n != 5 || !(near < 200) || !(near < far)
     }' out.txt || fail "fgcomply: pressure, temperature, early pressure or mass"
