# Whole runs of FLTNTS, FLTMTS and FLTNTF on three networks whose flows the
# hydraulic loop must follow (TABS = PABS = 0, DAMPM 1, RELXMA 1e-6, MINDP
# 1e-4 Pa), each run with the other two networks closed (GP 0):
# - the AIR pipe R - F - F - R of three fitting losses from rest, 0.01, 0.05
#   and 0.2 Pa from end to end, NLOOPH 200, 0.0625 s steps to 5 s: at flows
#   this small the links' losses are below MINDP and the balance rule grows
#   the flows by a fixed share a pass, far short of the steady A sqrt(2 rho
#   dP / 3). Each solution prints that flow within 5 % or ends with the
#   FAILURE "Link flows not converged" (exit code 2).
# - the WATER loop driven by buoyancy (heated at node 12, cooled at node 14),
#   0.25 s steps to 20 s, still warming at the end, DAMPM 0.5: with NLOOPH
#   200 every loop meets RELXMA (exit 0, no message); with one pass per step
#   the flows follow the warming loop within 1e-5 of those of NLOOPH 200 and
#   each run ends with the RELXMA WARNING alone, exit 0. With DAMPM 1 the
#   one-pass flows swing to and fro about their answer from step to step
#   (a fitting loss's cycle of two riding on the loop's drift): each run
#   prints the flows of NLOOPH 200 within 1e-3 or ends with the FAILURE.
# - the WATER pipe whose pump rises from 500 Pa by 1 kPa a second, 2 s: with
#   DAMPM 0.5 and one pass per step the flows follow the pump within 5e-4 of
#   NLOOPH 200 (exit 0, the WARNING alone), which are the steady flow at 2 s
#   within 1e-6; with DAMPM 1 each one-pass flow swings to and fro about its
#   answer (a fitting loss's cycle of two riding on the pump's rise) and
#   each run prints the steady flow within 2 % or ends with the FAILURE.
# Sourced by tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags fltfollow

# flow SOLUTION LINK: the flow printed for LINK after that solution's run.
flow() { awk -v s="$1" -v j="$2" '$1 == "FLOW" && $2 == s && $3 + 0 == j + 0 { print $4 }' out.txt; }
steady() { awk -v k="$1" '$1 == "STEADY" && $2 == k { print $3 }' out.txt; }
within() { awk -v a="$1" -v b="$2" -v r="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(a != "" && d <= r * (b < 0 ? -b : b)) }'; }
failed() { joined | grep -q "$1: Link flows not converged"; }
close_pipe=('CHANGE GP(1,2) = 0' 'CHANGE GP(2,3) = 0' 'CHANGE GP(3,4) = 0')
close_loop=('CHANGE GP(11,12) = 0' 'CHANGE GP(12,13) = 0' 'CHANGE GP(13,14) = 0' 'CHANGE GP(14,11) = 0')
close_pump=('CHANGE GP(21,22) = 0' 'CHANGE GP(22,23) = 0' 'CHANGE GP(23,24) = 0')
# case NAME LINES...: a fresh run of the parameter case NAME.
case_run() {
  local name=$1
  shift
  fresh
  acd FLTFOLLOW
  mdb fltfollow FLTFOLLOW
  printf '%s\n' '$PARAMETERS,PARMONLY' "!INITIAL = '$name'" "$@" > FLTFOLLO.PAR
  run
}
# keep LINKS: the flows of LINKS after each solution, as SOLUTION:LINK=FLOW words.
keep() { for s in FLTNTS FLTMTS FLTNTF; do for j in "$@"; do printf '%s:%s=%s ' "$s" "$j" "$(flow $s $j)"; done; done; }
kept() { tr ' ' '\n' <<< "$1" | awk -F= -v k="$2" '$1 == k { print $2 }'; }

for dp in 0.01 0.05 0.2; do
  case_run "Pipe $dp Pa" "CHANGE P1 = $(awk -v d="$dp" 'BEGIN { printf "%.2f", 1e5 + d }')" "${close_loop[@]}" "${close_pump[@]}"
  [ "$rc" -eq 0 ] || [ "$rc" -eq 2 ] || fail "pipe, $dp Pa: exit code $rc"
  for s in FLTNTS FLTMTS FLTNTF; do
    if failed "$s"; then
      [ "$rc" -eq 2 ] || fail "pipe, $dp Pa: $s's FAILURE with exit code $rc"
    else
      within "$(flow $s 1)" "$(steady PIPE)" 0.05 ||
        fail "pipe, $dp Pa: $s prints $(flow $s 1) kg/s, the steady flow being $(steady PIPE), without a FAILURE"
    fi
  done
done

loop_case=('CHANGE TIMEND = 20' 'CHANGE DTIMEI = 0.25' 'CHANGE DTMAX = 0.25' "${close_pipe[@]}" "${close_pump[@]}")
case_run "Loop" 'CHANGE DAMPM = 0.5' "${loop_case[@]}"
expect_exit 0 "loop, NLOOPH 200"
[ "$(grep -c 'MESSAGE' out.txt)" -eq 0 ] || fail "loop, NLOOPH 200: a message box"
loop=$(keep 4 5 6 7)
case_run "Loop, one pass" 'CHANGE DAMPM = 0.5' 'CHANGE NLOOPH = 1' "${loop_case[@]}"
expect_exit 0 "loop, NLOOPH 1"
! joined | grep -qE 'FAILURE|Link flows' || fail "loop, NLOOPH 1: a FAILURE"
for s in FLTNTS FLTMTS FLTNTF; do
  expect_text "$s: RELXMA exceeded" "loop, NLOOPH 1"
  for j in 4 5 6 7; do
    within "$(flow $s $j)" "$(kept "$loop" "$s:$j")" 1e-5 ||
      fail "loop, NLOOPH 1: $s link $j at $(flow $s $j) kg/s, $(kept "$loop" "$s:$j") with NLOOPH 200"
  done
done
case_run "Loop, one pass, DAMPM 1" 'CHANGE NLOOPH = 1' "${loop_case[@]}"
[ "$rc" -eq 0 ] || [ "$rc" -eq 2 ] || fail "loop, NLOOPH 1, DAMPM 1: exit code $rc"
for s in FLTNTS FLTMTS FLTNTF; do
  within "$(flow $s 4)" "$(kept "$loop" "$s:4")" 1e-3 || failed "$s" ||
    fail "loop, NLOOPH 1, DAMPM 1: $s prints $(flow $s 4) kg/s, $(kept "$loop" "$s:4") with NLOOPH 200, without a FAILURE"
done

case_run "Pump" 'CHANGE DAMPM = 0.5' 'CHANGE TIMEND = 2' "${close_pipe[@]}" "${close_loop[@]}"
expect_exit 0 "pump, NLOOPH 200"
pump=$(keep 8 9 10)
for s in FLTNTS FLTMTS FLTNTF; do within "$(flow $s 8)" "$(steady PUMP)" 1e-6 || fail "pump: $s prints $(flow $s 8)"; done
case_run "Pump, one pass" 'CHANGE DAMPM = 0.5' 'CHANGE NLOOPH = 1' 'CHANGE TIMEND = 2' "${close_pipe[@]}" "${close_loop[@]}"
expect_exit 0 "pump, NLOOPH 1"
! joined | grep -qE 'FAILURE|Link flows' || fail "pump, NLOOPH 1: a FAILURE"
for s in FLTNTS FLTMTS FLTNTF; do
  expect_text "$s: RELXMA exceeded" "pump, NLOOPH 1"
  for j in 8 9 10; do
    within "$(flow $s $j)" "$(kept "$pump" "$s:$j")" 5e-4 ||
      fail "pump, NLOOPH 1: $s link $j at $(flow $s $j) kg/s, $(kept "$pump" "$s:$j") with NLOOPH 200"
  done
done
case_run "Pump, one pass, DAMPM 1" 'CHANGE NLOOPH = 1' 'CHANGE TIMEND = 2' "${close_pipe[@]}" "${close_loop[@]}"
[ "$rc" -eq 0 ] || [ "$rc" -eq 2 ] || fail "pump, NLOOPH 1, DAMPM 1: exit code $rc"
for s in FLTNTS FLTMTS FLTNTF; do
  within "$(flow $s 8)" "$(steady PUMP)" 0.02 || failed "$s" ||
    fail "pump, NLOOPH 1, DAMPM 1: $s prints $(flow $s 8) kg/s, the steady flow being $(steady PUMP), without a FAILURE"
done
