# Whole runs of the boiling WATER channel whose EXECUTION completes the fluid
# states with FINITS. A case's state change is kept for that later
# completion: CHANGE VQ3 = 0.3 on node 3 (given by P&T) starts two-phase at
# VQ3 = 0.3, and CHANGE FE2 = 377000 on node 2 starts at the temperature of
# that enthalpy, each digit for digit as the same model with node 3 given by
# P&VQ (VQ 0.3) or node 2 by P&FE (FE 377000) in its data base; a !FINAL
# case after the first keeps its start, an !INITIAL case starts again from
# the data base's descriptors. A statement reads the state the statements
# before it left: SCALE T2 * 1.01 after CHANGE FE2 = 377000 starts at 1.01 x
# the temperature of that enthalpy (about 366.84 K). Sourced by
# tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags boilchan

# start CASE [NODE]: the START lines (of fluid node NODE) printed in case CASE.
start() {
  awk -v c="$1" -v k="${2:-}" '/# Parameter Case No\.:/ { n = $5 } $1 == "START" && (k == "" || $2 == k) && n + 0 == c' out.txt
}

# reference DESCRIPTION VARIABLE: the START lines of a run without cases.
reference() {
  fresh
  acd BOILCHAN
  mdb "$1" BOILCHAN
  run
  expect_exit 0 "$1"
  if grep -q 'MESSAGE' out.txt; then fail "$1: a message box"; fi
  printf -v "$2" '%s' "$(start 0)"
}
reference boilchan_vq3 vq3
reference boilchan_fe2 fe2
line3=$(grep '^ START   3 ' <<< "$vq3")
case "$line3" in
  *" 0.3000  HEM   P&VQ") ;;
  *) fail "boilchan_vq3: node 3 does not start two-phase at VQ 0.3: $line3" ;;
esac
awk -v fe="$(awk '{ print $4 }' <<< "$line3")" 'BEGIN { exit !(fe > 1.0945e6 && fe < 1.0959e6) }' ||
  fail "boilchan_vq3: FE3 of VQ 0.3 is not about 1095184 J/kg: $line3"

fresh
acd BOILCHAN
mdb boilchan BOILCHAN
printf '%s\n' '$PARAMETERS' "!INITIAL = 'Quality'" 'CHANGE VQ3 = 0.3' "!FINAL = 'Quality kept'" \
  "!INITIAL = 'Enthalpy'" 'CHANGE FE2 = 377000' "!INITIAL = 'Enthalpy, then temperature scaled'" \
  'CHANGE FE2 = 377000' 'SCALE T2 * 1.01' > BOILCHAN.PAR
run
expect_exit 0 "cases"
if grep -q 'MESSAGE' out.txt; then fail "cases: a message box"; fi
case "$(start 0 3)" in
  *" 0.0000  LIQ   P&T ") ;;
  *) fail "base case: node 3 does not start liquid by P&T: $(start 0 3)" ;;
esac
for c in 1 2; do
  [ "$(start $c)" = "$vq3" ] || fail "CHANGE VQ3 = 0.3 (case $c) starts at
$(start $c)
not at
$vq3"
done
[ "$(start 3)" = "$fe2" ] || fail "CHANGE FE2 = 377000 starts at
$(start 3)
not at
$fe2"
# Liquid given by P&T at 1.01 x the temperature of FE 377000 J/kg.
case "$(start 4 2)" in
  *" 0.0000  LIQ   P&T ") ;;
  *) fail "SCALE T2 after CHANGE FE2: node 2 does not start liquid by P&T: $(start 4 2)" ;;
esac
awk -v t="$(start 4 2 | awk '{ print $3 }')" -v t0="$(grep '^ START   2 ' <<< "$fe2" | awk '{ print $3 }')" \
  'BEGIN { d = t - 1.01 * t0; exit !(d < 1e-9 && d > -1e-9 && t > 366.83 && t < 366.85) }' ||
  fail "SCALE T2 * 1.01 after CHANGE FE2 = 377000 starts at $(start 4 2), not at 1.01 x the T2 of $fe2"
