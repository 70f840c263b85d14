# Whole runs of a condensing AIRW channel at 0.2 bar whose walls (half of
# them arithmetic) are held by a boundary at 278 K, fed by air at 305 K and
# PHI 0.95, in 20 s steps (DTPMAX 2): condensation is strong against the
# vapour a node holds, and many steps are taken again shorter. Nothing in
# the model is above 305 K or below 278 K, so no node or wall may leave that
# range. Over the kept steps the vapour the air lost (in - out - its stored
# change) is never below 0 and the walls receive the latent heat of that
# vapour: within 10 % over the run, whose first steps give the walls the
# heats of the start state, and within 2 % over each output interval after
# the first.
# Sourced by tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags condchan

within() { awk -v a="$1" -v b="$2" -v r="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= r * (b < 0 ? -b : b)) }'; }
timed() {
  timeout 120 "$prog" > out.txt 2> err.txt
  rc=$?
  [ "$rc" -ne 124 ] || fail "$1: still running after 120 s"
}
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
  expect_line ' END  160.000' "$label: the solution reaches TIMEND"
  awk '($1 == "NODE" || $1 == "WALL") && !($4 >= 277.999 && $4 <= 305.001) { print; bad = 1 } END { exit bad }' \
    out.txt || fail "$label: a node or wall outside 278 K to 305 K"
  [ "$(retaken)" -ge 10 ] || fail "$label: $(retaken) steps taken again"
  # Vapour lost at every output not below 0; latent heats over the run and
  # over each interval after the first.
  awk '$1 == "VAPOUR" && $6 < -1e-12 { print; bad = 1 } END { exit bad }' out.txt ||
    fail "$label: the air gained vapour from nowhere"
  local heat latent
  heat=$(awk '$1 == "LATENT" { v = $3 } END { print v }' out.txt)
  latent=$(awk '$1 == "LATENT" { v = $4 } END { print v }' out.txt)
  awk -v h="$latent" 'BEGIN { exit !(h > 1e4) }' || fail "$label: latent heat of the vapour lost $latent J"
  within "$heat" "$latent" 0.1 || fail "$label: walls given $heat J, the vapour lost $latent J"
  awk '$1 == "LATENT" { if (n++ >= 2) { dh = $3 - h; dl = $4 - l; d = dh - dl; if (d < 0) d = -d
      if (d > 0.02 * dl) { print "interval to " $2 ": walls given " dh " J, the vapour lost " dl " J"; bad = 1 } }
      h = $3; l = $4 } END { exit bad }' out.txt || fail "$label: latent heat and vapour lost apart over an interval"
}

# The channel under FLTMTS and FLTNTS. The boxes of the passes thrown away
# take no message numbers: the first box printed is MESSAGE 1.
channel
timed FLTMTS
balances FLTMTS
[ "$(grep -o 'MESSAGE *[0-9*]*' out.txt | head -1)" = "MESSAGE    1" ] || fail "FLTMTS: the first box is not MESSAGE 1"
channel 'CHANGE SOLN = 2'
timed FLTNTS
balances FLTNTS
