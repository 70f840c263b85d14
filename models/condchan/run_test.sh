# Whole runs of a condensing AIRW channel at 0.2 bar whose walls (half of
# them arithmetic) are held by a boundary at 278 K, fed by air at 305 K and
# PHI 0.95, in 20 s steps (DTPMAX 2) under FLTMTS: condensation is strong
# against the vapour a node holds, and many steps are taken again shorter.
# Nothing in the model is above 305 K or below 278 K, so no node or wall may
# leave that range (the walls with capacitance once reached 330.6 K at 20 s).
# Over the kept steps the vapour the air lost (in - out - its stored change)
# is never below 0, and the walls receive the latent heat of that vapour:
# each step gives every wall its own step's (under FLTMTS sub-step's)
# condensation heat, so over each output interval after the first the two
# agree within 2 %; over the first, while the air cools from its start,
# within a factor of 2 (once 48). A step that may not be shortened ends the run with the FATAL
# right after the start's output, the messages of its passes counted.
# Sourced by tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags condchan

within() { awk -v a="$1" -v b="$2" -v r="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= r * (b < 0 ? -b : b)) }'; }
timed() { guarded 300 "$1"; }
# channel [STATEMENT...]: a fresh folder with the channel's data base and,
# given statements, a case of them.
channel() {
  fresh
  acd CONDCHAN
  mdb condchan CONDCHAN
  [ $# -eq 0 ] || printf '%s\n' '$PARAMETERS,PARMONLY' "!INITIAL = 'Case'" "$@" > CONDCHAN.PAR
}
retaken() { joined | grep -o 'Steps taken again shorter: [0-9]*' | awk '{ print $5 }'; }

balances() {
  local label=$1
  expect_exit 0 "$label"
  expect_line ' END   60.000' "$label: the solution reaches TIMEND"
  awk '($1 == "NODE" || $1 == "WALL") && !($4 >= 277.999 && $4 <= 305.001) { print; bad = 1 } END { exit bad }' \
    out.txt || fail "$label: a node or wall outside 278 K to 305 K"
  [ "$(retaken)" -ge 10 ] || fail "$label: $(retaken) steps taken again"
  awk '$1 == "VAPOUR" && $6 < -1e-12 { print; bad = 1 } END { exit bad }' out.txt ||
    fail "$label: the air gained vapour from nowhere"
  # Walls given (column 3) and the latent heat of the vapour lost (column
  # 4), summed from the start, at every output.
  awk '$1 == "LATENT" { if (n == 1 && !($3 > 0 && $4 > 1000 && $3 < 2 * $4)) { print; bad = 1 }
      if (n >= 2) { dh = $3 - h; dl = $4 - l; d = dh - dl; if (d < 0) d = -d
        if (!(dl > 1000 && d <= 0.02 * dl)) { print "interval to " $2 ": walls given " dh " J, the vapour lost " dl " J"; bad = 1 } }
      ++n; h = $3; l = $4 } END { exit bad || n != 4 }' out.txt || fail "$label: latent heat and vapour lost apart"
}

# The channel under FLTMTS over 60 s. The boxes of the passes thrown away
# take no message numbers: the first box printed is MESSAGE 1.
channel 'CHANGE TIMEND = 60'
timed FLTMTS
balances FLTMTS
[ "$(grep -o 'MESSAGE *[0-9*]*' out.txt | head -1)" = "MESSAGE    1" ] || fail "FLTMTS: the first box is not MESSAGE 1"

# DTMIN 20: the first step may not be shortened. Its balance does not
# settle; taken again at its length as the balance's last resort (each
# node's condensation at its new vapour fraction) it settles, but FLTMTS's
# thermal step gave the walls the condensation heats of the step's start
# over all of its 20 s, 6.1 g of vapour's worth where node 4 held and
# received 1.0 g: the run ends with the FATAL, the first box; the passes of
# the step give no messages (they once gave 916 boxes, 500 kB, then 915
# WARNINGs of the saturation-temperature function counted in the FATAL: a
# dew point looked up for nodes the swinging passes had dried).
channel 'CHANGE DTMIN = 20'
timed "DTMIN 20"
expect_exit 1 "DTMIN 20"
[ "$(stat -c %s out.txt)" -lt 10000 ] || fail "DTMIN 20: $(stat -c %s out.txt) bytes printed"
joined | grep -qE "FLTMTS: Humid-air balance: walls given more latent heat than the air's vapour holds .* and the step cannot be shortened further \(DTMIN\)" ||
  fail "DTMIN 20: no FATAL of the heats beyond the vapour"
if grep -q 'messages of its passes were not printed' out.txt; then fail "DTMIN 20: messages of the passes"; fi
[ "$(grep -c 'MESSAGE' out.txt)" -eq 1 ] || fail "DTMIN 20: boxes before the FATAL"

# Each wall without capacitance (104, 106, ... 112) is solved with the
# condensation heat of the balance of its own step (under FLTMTS of its own
# fluid sub-step), condensing at the temperature the step gives it. Given
# the heat of the balance before, wall 104 at 0.2 bar flipped between some
# 280.3 K and 293 K step after step under both solutions, above the 288.1 K
# air node 4 it cools, a state the channel cannot have. From 10 s on the
# wall never prints above node 4 and over the last 2 s it moves by less than
# 1 K between outputs; at the end (12 s with 0.02 s steps, else 20 s) it lies
# within 0.05 K of what 0.02 s steps of FLTNTS give at 20 s: 286.2238 K at
# 0.2 bar, 284.2966 K at 1 bar (where the wall never flipped: 284.19 K with
# the balance before's heat, 284.26 K now; FLTMTS, whose walls with
# capacitance follow their thermal steps, comes within 0.05 K there with
# steps of 0.125 s), 279.2190 K at 5 bar.
# settled_wall LABEL END REFERENCE [MOVE]: those tests of out.txt, the wall
# moving by less than MOVE K (default 1) between the last 2 s's outputs.
settled_wall() {
  expect_exit 0 "$1"
  expect_line " END   $2.000" "$1: the solution reaches TIMEND"
  awk -v end="$2" -v ref="$3" -v move="${4:-1}" -v label="$1" '
    function abs(x) { return x < 0 ? -x : x }
    $1 == "NODE" && $3 == 4 { node = $4 }
    $1 == "WALL" && $3 == 104 {
      t = $2 + 0
      if (t >= 10 && $4 > node) { print label ": wall " $4 " above node 4 at " node " (" t " s)"; bad = 1 }
      if (t >= end - 2 && seen && abs($4 - before) >= move) { print label ": wall from " before " to " $4 " at " t " s"; bad = 1 }
      if (t >= end - 2) { seen = 1; before = $4 }
      last = $4
    }
    END { if (abs(last - ref) > 0.05) { print label ": wall " last ", expected " ref; bad = 1 }; exit bad }' out.txt ||
    fail "$1: wall 104 not settled below its air node"
}
for run in "FLTNTS 20000 0.02 12 286.2238" "FLTNTS 20000 0.25 20 286.2238" "FLTNTS 100000 0.25 20 284.2966" \
  "FLTNTS 500000 0.25 20 279.2190" "FLTMTS 20000 0.02 12 286.2238" "FLTMTS 20000 0.25 20 286.2238" \
  "FLTMTS 100000 0.125 20 284.2966" "FLTMTS 500000 0.25 20 279.2190"; do
  read -r solution P dt end ref <<< "$run"
  fresh
  acd CONDCHAN
  if [ "$solution" = FLTNTS ]; then mdb condchan_fltnts CONDCHAN; else mdb condchan CONDCHAN; fi
  printf '%s\n' '$PARAMETERS,PARMONLY' "!INITIAL = 'Case'" "CHANGE DTIMEI = $dt" "CHANGE DTMAX = $dt" \
    "CHANGE OUTINT = $dt" "CHANGE TIMEND = $end" "CHANGE P:* = $P" > CONDCHAN.PAR
  run
  settled_wall "$solution $P Pa, $dt s steps" "$end" "$ref"
  [ "$solution $P $dt" = "FLTNTS 20000 0.25" ] && w4=$(awk '$1 == "NODE" && $3 == 4 && $2 == "10.000" { print $5 }' out.txt)
done

# Wall 104 given C 0.01 J/K under FLTNTS: its time constant (C over its 13
# W/K) of 0.8 ms is far below the 0.02 s step, so it keeps too little heat
# from step to step to answer the balance before's, and flipped between some
# 286 K and 290 K, above node 4, like the wall without capacitance; it is
# solved as one, and settles where that one does.
fresh
acd CONDCHAN
mdb condchan_fltnts CONDCHAN
printf '%s\n' '$PARAMETERS,PARMONLY' "!INITIAL = 'Case'" 'CHANGE DTIMEI = 0.02' 'CHANGE DTMAX = 0.02' \
  'CHANGE OUTINT = 0.02' 'CHANGE TIMEND = 12' 'CHANGE P:* = 20000' 'CHANGE C104 = 0.01' > CONDCHAN.PAR
run
settled_wall "FLTNTS wall of C 0.01 J/K" 12 286.2238

# The same wall under FLTMTS: stepped in the thermal step with the heat of
# the balance before, it swung between some 258 K and 308 K from output to
# output, far above the 288 K node 4 at times; it is stepped with each fluid
# sub-step and its own sub-step's heat instead, and settles where the wall
# without capacitance does (286.2181 K at 12 s).
fresh
acd CONDCHAN
mdb condchan CONDCHAN
printf '%s\n' '$PARAMETERS,PARMONLY' "!INITIAL = 'Case'" 'CHANGE DTIMEI = 0.02' 'CHANGE DTMAX = 0.02' \
  'CHANGE OUTINT = 0.02' 'CHANGE TIMEND = 12' 'CHANGE P:* = 20000' 'CHANGE C104 = 0.01' > CONDCHAN.PAR
run
settled_wall "FLTMTS wall of C 0.01 J/K" 12 286.2238

# The same at 0.2 bar in 0.25 s steps with DAMPM 0.1 to 10 s: node 4's
# humidity ratio within 1 % of DAMPM 1's at 10 s, the wall within 0.05 K of
# its 286.206 K there (the blended rates once averaged the
# wall's flips otherwise than the undamped ones: 1.3 % above at 20 s, 2.1 %
# at 60 s, with 433 steps taken again).
fresh
acd CONDCHAN
mdb condchan_fltnts CONDCHAN
printf '%s\n' '$PARAMETERS,PARMONLY' "!INITIAL = 'Case'" 'CHANGE DTIMEI = 0.25' 'CHANGE DTMAX = 0.25' \
  'CHANGE OUTINT = 0.25' 'CHANGE TIMEND = 10' 'CHANGE P:* = 20000' 'CHANGE DAMPM = 0.1' > CONDCHAN.PAR
run
settled_wall "FLTNTS DAMPM 0.1" 10 286.2058
w=$(awk '$1 == "NODE" && $3 == 4 && $2 == "10.000" { print $5 }' out.txt)
awk -v a="$w" -v b="$w4" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(b > 0 && d <= 0.01 * b) }' ||
  fail "FLTNTS DAMPM 0.1: node 4 humidity ratio $w, with DAMPM 1 $w4"

# Every wall is solved alike, whatever its capacitance and under each
# solution: it takes its own step's condensation heat at the temperature the
# step gives it. Given the heat of the balance before, walls just heavier
# than a light-wall limit (C/dt of the walls against their 13 W/K) swung by
# kelvins above node 4 (every wall of C 1 J/K at 0.0625 s steps under FLTMTS
# and FLTNTS, of C 0.2 J/K at 0.01 s), and under FLTNTF the wall without
# capacitance flipped by 14 K step after step (the odd walls of 200 J/K), and
# walls of C 0.2 J/K by 2.6 K: wall 104 ends within 0.05 K of 286.2238 K and
# moves by less than 0.1 K between the outputs of the last 2 s.
for run in "condchan 1 0.0625" "condchan 0.2 0.01" "condchan_fltnts 1 0.0625" "condchan_fltntf - 0.02" \
  "condchan_fltntf 0.2 0.02"; do
  read -r description C dt <<< "$run"
  fresh
  acd CONDCHAN
  mdb "$description" CONDCHAN
  {
    printf '%s\n' '$PARAMETERS,PARMONLY' "!INITIAL = 'Case'" "CHANGE DTIMEI = $dt" "CHANGE DTMAX = $dt" \
      'CHANGE OUTINT = 0.25' 'CHANGE TIMEND = 12'
    [ "$C" = - ] || for k in 104 105 106 107 108 109 110 111 112; do echo "CHANGE C$k = $C"; done
  } > CONDCHAN.PAR
  run
  settled_wall "$description, walls of C ${C/#-/0 and 200} J/K, $dt s steps" 12 286.2238 0.1
done

# Under FLTNTS at fixed steps (DTIMEI = DTMIN = DTMAX), the walls from 278 K
# (their sink's temperature), to 60 s at 0.2 bar and at 1 bar (FW for PHI
# 0.95 at 305 K there): every step's balance is the last resort's. The
# hydraulic layer took out of the nodes the condensation of the step before,
# at the first steps far beyond what the steps condensed, and air flowed
# back out of the outlet's reservoir in its place, bringing the vapour whose
# latent heat the walls received: at 0.2 bar steps of 0.25, 1 and 2 s
# printed states 0.39, 2.1 and 4.5 K off 0.01 s steps (5 s steps 24 K, PHI
# 2.10, a node at 274.46 K, below every input), the walls given up to 39 %
# more latent heat by 60 s. Each such step now takes out what its balance
# condenses, half at its start and half at its end: every output within 0.5
# K of the 0.01 s run, no PHI more than 0.01 above that run's, and the
# latent heat the walls were given by 60 s within 3 % of that run's and
# within 5 % of the latent heat of the vapour the air lost (taken at node
# 8's vapour pressure: 1.0 % and 3.4 % above it with 0.01 s steps).
fixed_steps() {
  local P=$1 dt=$2 fw=0.181104
  [ "$P" = 100000 ] && fw=0.029378
  fresh
  acd CONDCHAN
  mdb condchan_fltnts CONDCHAN
  {
    printf '%s\n' '$PARAMETERS,PARMONLY' "!INITIAL = 'Case'" "CHANGE DTIMEI = $dt" "CHANGE DTMIN = $dt" \
      "CHANGE DTMAX = $dt" 'CHANGE OUTINT = 5' 'CHANGE TIMEND = 60' "CHANGE P:* = $P" "CHANGE FW1 = $fw"
    for k in 104 105 106 107 108 109 110 111 112; do echo "CHANGE T$k = 278"; done
  } > CONDCHAN.PAR
  timed "fixed $dt s steps at $P Pa"
}
for P in 20000 100000; do
  fixed_steps "$P" 0.01
  expect_exit 0 "0.01 s steps at $P Pa"
  cp out.txt "$scratch.short"
  for dt in 0.25 1 2; do
    label="fixed $dt s steps at $P Pa"
    fixed_steps "$P" "$dt"
    expect_exit 0 "$label"
    expect_line ' END   60.000' "$label: the solution reaches TIMEND"
    awk -v label="$label" '
      function abs(x) { return x < 0 ? -x : x }
      FNR == NR && ($1 == "NODE" || $1 == "WALL") { T[$1, $2, $3] = $4 }
      FNR == NR && $1 == "NODE" && $6 > phi[$2] { phi[$2] = $6 }
      FNR == NR && $1 == "LATENT" && $2 == "60.000" { short = $3 }
      FNR == NR { next }
      ($1 == "NODE" || $1 == "WALL") && abs($4 - T[$1, $2, $3]) > 0.5 {
        print label ": " $1 " " $3 " at " $2 " s " $4 ", with 0.01 s steps " T[$1, $2, $3]; bad = 1 }
      $1 == "NODE" && $6 > phi[$2] + 0.01 { print label ": node " $3 " at " $2 " s PHI " $6 ", at most " phi[$2]; bad = 1 }
      $1 == "LATENT" && $2 == "60.000" && !(abs($3 - short) <= 0.03 * short && abs($3 - $4) <= 0.05 * $4) {
        print label ": walls given " $3 " J, the vapour lost " $4 " J, with 0.01 s steps given " short " J"; bad = 1 }
      END { exit bad }' "$scratch.short" out.txt || fail "$label: apart from 0.01 s steps"
  done
done
