# Whole runs of a condensing AIRW channel at 0.2 bar whose walls (half of
# them arithmetic) are held by a boundary at 278 K, fed by air at 305 K and
# PHI 0.95, in 20 s steps (DTPMAX 2) under FLTMTS: condensation is strong
# against the vapour a node holds, and many steps are taken again shorter.
# Nothing in the model is above 305 K or below 278 K, so no node or wall may
# leave that range (the walls with capacitance once reached 330.6 K at 20 s).
# Over the kept steps the vapour the air lost (in - out - its stored change)
# is never below 0, and the walls receive the latent heat of that vapour:
# each step gives them what the balance before it condensed, so over each
# output interval after the first the two agree within 2 %; over the first,
# which gives the walls the heats of the start state, within a factor of 2
# (once 48). A step that may not be shortened ends the run with the FATAL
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

# DTMIN 20: the first step may not be shortened. The FATAL is the first box,
# and says how many messages its passes gave (once 916 boxes, 500 kB).
channel 'CHANGE DTMIN = 20'
timed "DTMIN 20"
expect_exit 1 "DTMIN 20"
[ "$(stat -c %s out.txt)" -lt 10000 ] || fail "DTMIN 20: $(stat -c %s out.txt) bytes printed"
joined | grep -qE 'FLTMTS: Humid-air balance did not settle .* and the step cannot be shortened further \(DTMIN\) .* The [0-9]+ messages of its passes were not printed' ||
  fail "DTMIN 20: no FATAL counting the messages of the step's passes"
[ "$(grep -c 'MESSAGE' out.txt)" -eq 1 ] || fail "DTMIN 20: boxes before the FATAL"
