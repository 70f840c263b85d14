# Whole runs of FLTNTS on a heated channel near its fluid's critical point
# (TABS = PABS = 0), 60 s in 0.5 s steps, RELXMA 1e-6, NLOOPH 200:
#   critchan       R114 at 3.30 MPa, 420 K, DAMPM 1, MINDP 1e-6 Pa;
#   critchan_r12   R12 at 4.177 MPa, 385.17 K (its critical isotherm), the
#                  same constants;
#   critchan_feed  R114 at 5.19 MPa, 441.4 K, DAMPM 0.5, MINDP 1e-7 Pa;
#   critchan_iso   R114 on its critical isotherm (3.30 MPa, 418.86 K), links
#                  of GP 1 from rest: a steep cycle of two;
#   critchan_r12_iso  R12 on its critical isotherm, links of GP 1 from rest
#                  (once 2,800 passes, at most 35 in a step);
#   critchan_r12_mindp0  critchan_r12 at MINDP 0: the links' drops (5e-13 Pa)
#                  are below the rounding of the 4.177 MPa pressures, and
#                  a link that passes through rest has no loss to divide by.
# Near the critical point the links' flow proposals carry a small noise
# (links change mode from pass to pass, the densities move with the last
# bits of the pressures), which swings either way. Such noise is no cycle of
# two: it never halves the flows' relaxation. A link's conductance is so
# large there that the last bits of its end pressures move its proposal by
# 1e-5 to 3e-5 of its flow, above RELXMA: a change within the rounding of
# the link's equation is no change the passes can remove. It counts as none,
# and a loop that ends on such changes has not met RELXMA (the closing
# WARNING counts it; the loops on the critical isotherm once took 11 passes
# a step, ending where the rounding happened to agree). In critchan_feed
# the links in balance mode see a drop of MINDP or more that the passes
# never take away, while continuity alone fixes their flows (the channel is
# a feed line, no closed path): their distance is their continuity change,
# not the drop. Each run's loop closes in every step, on RELXMA or on
# changes within the rounding of the links' equations (the RELXMA WARNING,
# never the FAILURE), exit 0, every link carrying the fed 5e-4 kg/s within
# 1e-3, and takes no more hydraulic passes (the model program adds up SUMFLL
# after each step) than it took when these runs were set up. Sourced by
# tests/support/tools/run_model_test.sh.
check_flags critchan

# name, most passes in all, most passes in a step
for run in "critchan 240 2" "critchan_r12 240 2" "critchan_feed 255 4" "critchan_iso 240 2" "critchan_r12_iso 240 2" \
  "critchan_r12_mindp0 240 2"; do
  read -r name total most <<< "$run"
  fresh
  acd CRITCHAN
  mdb "$name" CRITCHAN
  run
  expect_exit 0 "$name"
  expect_line ' END   60.000' "$name"
  ! joined | grep -qE 'Link flows|FAILURE' || fail "$name: the hydraulic loop ended unsettled"
  [ "$(grep -c '^ LINK' out.txt)" -eq 9 ] || fail "$name: 3 links printed at 0, 30 and 60 s"
  grep '^ LINK' out.txt | awk '{ m = $4 + 0; d = m - 5e-4; if (d < 0) d = -d; if (d > 5e-7) bad = 1 } END { exit bad }' ||
    fail "$name: a link's flow is not the fed 5e-4 kg/s"
  read -r passes in_step < <(awk '$1 == "PASSES" { print $2, $4 }' out.txt)
  [ -n "$passes" ] || fail "$name: no pass count"
  [ "$passes" -le "$total" ] && [ "$in_step" -le "$most" ] ||
    fail "$name: $passes hydraulic passes, at most $in_step in a step (were $total and $most)"
done
