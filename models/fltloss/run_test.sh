# Whole runs of three networks whose link losses grow with the flow, from
# rest, under FLTNTS, FLTNTF and FLTMTS (TABS = PABS = 0, FINITS in INITIAL):
# an AIR pipe R - F - F - R of three fitting losses (GP 1), two AIR reservoirs
# 100 Pa apart joined directly by links of GP 1 and 4, and three WATER pipes
# R - F - F - R 5 kPa apart whose walls are rough (FF 2e-3, 1e-3, 2e-4). An
# unrelaxed pass maps such a flow to about dP / (K M) and the next maps it
# back; with DAMPM 1 each run still ends at the flows DAMPM 0.5 gives, within
# 1e-6, and without a message: the air pipe's M = FLA sqrt(2 GP rho dP / 3)
# within 2e-3, each reservoir link its fitting loss and momentum flux within
# 1e-6 (from the library's density), the water pipes in series and carrying
# less the rougher their walls. With NLOOPH 2 the loops end unsettled and
# each run says so in a FAILURE: exit code 2. With one pass per step the air
# pipe's runs print its flow within 2 % or end with that FAILURE. Sourced by
# tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags fltloss

# flow SOLUTION DAMPM LINK: the flow printed for LINK after that run.
flow() { awk -v s="$1" -v d="$2" -v j="$3" '$1 == "FLOW" && $2 == s && $3 + 0 == d + 0 && $4 == j { print $5 }' out.txt; }
within() { awk -v a="$1" -v b="$2" -v r="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= r * (b < 0 ? -b : b)) }'; }
expected() { awk -v k="$1" '$1 == "EXPECTED" && $2 == k { print $3 }' out.txt; }

fresh
acd FLTLOSS
mdb fltloss FLTLOSS
run
expect_exit 0 "fltloss"
[ "$(grep -c 'MESSAGE' out.txt)" -eq 0 ] || fail "fltloss: a message box"
[ "$(grep -c '^ FLOW' out.txt)" -eq 84 ] || fail "fltloss: 14 flows after each of 6 runs"
for s in FLTNTS FLTNTF FLTMTS; do
  for j in 1 2 3 4 5 6 7 8 9 10 11 12 13 14; do
    within "$(flow $s 1.0 $j)" "$(flow $s 0.5 $j)" 1e-6 ||
      fail "$s link $j: $(flow $s 1.0 $j) kg/s with DAMPM 1, $(flow $s 0.5 $j) with DAMPM 0.5"
  done
  for j in 1 2 3; do within "$(flow $s 1.0 $j)" "$(expected PIPE)" 2e-3 || fail "$s air pipe link $j: $(flow $s 1.0 $j)"; done
  within "$(flow $s 1.0 4)" "$(expected GP1)" 1e-6 || fail "$s reservoir link of GP 1: $(flow $s 1.0 4)"
  within "$(flow $s 1.0 5)" "$(expected GP4)" 1e-6 || fail "$s reservoir link of GP 4: $(flow $s 1.0 5)"
  for first in 6 9 12; do
    for k in 1 2; do
      within "$(flow $s 1.0 $((first + k)))" "$(flow $s 1.0 $first)" 1e-6 || fail "$s water pipe from link $first: not in series"
    done
    awk -v m="$(flow $s 1.0 $first)" 'BEGIN { exit !(m > 0.3 && m < 0.6) }' || fail "$s water pipe link $first: $(flow $s 1.0 $first)"
  done
  awk -v a="$(flow $s 1.0 6)" -v b="$(flow $s 1.0 9)" -v c="$(flow $s 1.0 12)" 'BEGIN { exit !(a < b && b < c) }' ||
    fail "$s: the water pipes' flows do not fall with their roughness"
done

# Loops cut short of RELXMA: every run ends with a FAILURE naming it (DTMIN
# 0.1 s keeps FLTNTF's steps, which the unsettled flows would shorten, to a
# few).
fresh
acd FLTLOSS
mdb fltloss FLTLOSS
printf '%s\n' '$PARAMETERS,PARMONLY' "!INITIAL = 'Two passes'" 'CHANGE NLOOPH = 2' 'CHANGE DTMIN = 0.1' > FLTLOSS.PAR
run
expect_exit 2 "fltloss, NLOOPH 2"
for s in FLTNTS FLTNTF FLTMTS; do
  joined | grep -qE "$s: Link flows not converged The hydraulic loop ended without meeting RELXMA in [0-9]+ time steps? with link flows that had not settled .*; their link flows and pressures are those of the last pass" ||
    fail "fltloss, NLOOPH 2: no FAILURE from $s"
done

# One pass per step (NLOOPH 1), 10 s, the air pipe alone (every other link
# closed by GP 0): its flows move on from step to step but, from rest,
# crawl far short of the pipe's flow; each run either ends with the pipe's
# flow within 2 % or says by the FAILURE that its flows did not settle.
fresh
acd FLTLOSS
mdb fltloss FLTLOSS
printf '%s\n' '$PARAMETERS,PARMONLY' "!INITIAL = 'One pass'" 'CHANGE NLOOPH = 1' 'CHANGE TIMEND = 10' \
  'CHANGE GP(11,12,1) = 0' 'CHANGE GP(11,12,2) = 0' 'CHANGE GP(21,22) = 0' 'CHANGE GP(31,32) = 0' 'CHANGE GP(41,42) = 0' > FLTLOSS.PAR
run
[ "$rc" -eq 0 ] || [ "$rc" -eq 2 ] || fail "fltloss, NLOOPH 1: exit code $rc"
for s in FLTNTS FLTNTF FLTMTS; do
  failures=$(joined | grep -c "$s: Link flows not converged")
  for d in 0.5 1.0; do
    within "$(flow $s $d 1)" "$(expected PIPE)" 2e-2 || [ "$failures" -ge 1 ] ||
      fail "fltloss, NLOOPH 1: $s (DAMPM $d) prints $(flow $s $d 1) kg/s without a FAILURE"
  done
done
