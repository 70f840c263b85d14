# Whole runs of FLTNTS on a heated R114 channel just above the critical point
# (3.30 MPa, 420 K; TABS = PABS = 0), 60 s in 0.5 s steps, DAMPM 1, RELXMA
# 1e-6, NLOOPH 200, MINDP 1e-6 Pa: near the critical point the links' flow
# proposals carry a small noise (links change mode from pass to pass, the
# densities move with the last bits of the pressures), which swings either
# way. Such noise is no cycle of two: it never halves the flows' relaxation,
# and the loop closes on RELXMA in every step, with no RELXMA message and
# exit 0 (only the property range WARNINGs of the near-critical states),
# every link carrying the fed 5e-4 kg/s within 1e-3. Sourced by
# tests/support/tools/run_model_test.sh.
check_flags critchan

for name in critchan; do
  fresh
  acd CRITCHAN
  mdb "$name" CRITCHAN
  run
  expect_exit 0 "$name"
  expect_line ' END   60.000' "$name"
  ! joined | grep -qE 'RELXMA|Link flows|FAILURE' || fail "$name: the hydraulic loop did not close on RELXMA"
  [ "$(grep -c '^ LINK' out.txt)" -eq 9 ] || fail "$name: 3 links printed at 0, 30 and 60 s"
  grep '^ LINK' out.txt | awk '{ m = $4 + 0; d = m - 5e-4; if (d < 0) d = -d; if (d > 5e-7) bad = 1 } END { exit bad }' ||
    fail "$name: a link's flow is not the fed 5e-4 kg/s"
done
