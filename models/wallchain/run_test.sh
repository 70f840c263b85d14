# Whole runs of an AIRW channel at 0.2 bar whose nodes 4 to 12 lose heat to
# a chain of walls without capacitance, tied to each other by GL 1000 W/K
# and held by a boundary at 278 K through 10 W/K, fed by air at 305 K, in
# 0.25 s steps. Each FLTMTS sub-step once moved such a chain one sweep
# towards its balance: the walls drifted some 0.23 K/s and at 20 s stood
# 3.85 K off their joint balance with the printed air and 5.0 K off FLTNTS at
# 0.01 s steps, exit 0. With humid air the walls took 57 % more heat than
# the vapour the air lost gives.
# Sourced by tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags wallchain

timed() { guarded 300 "$1"; }
# chain DESCRIPTION [STATEMENT...]: a fresh folder with the description's
# data base and, given statements, a case of them.
chain() {
  fresh
  acd WALLCHAIN
  mdb "$1" WALLCHAIN
  shift
  [ $# -eq 0 ] || printf '%s\n' '$PARAMETERS,PARMONLY' "!INITIAL = 'Case'" "$@" > WALLCHAI.PAR
}
walls_at() { awk -v t="$1" '$1 == "WALL" && $2 == t { print $3, $4 }' out.txt; }

# Dry: from 5 s on every wall within 1e-5 K of the walls' joint balance with
# the printed air (the walls of a sub-step stand at their balance with the
# air of its start), at 20 s within 1e-6 K; at 5 s within 1e-5 K of FLTNTS
# at 0.01 s steps (once 9.7 K).
chain wallchain
timed "FLTMTS dry"
expect_exit 0 "FLTMTS dry"
expect_line ' END   20.000' "FLTMTS dry: the solution reaches TIMEND"
awk '$1 == "BALANCE" && $2 + 0 >= 5 && !($3 <= ($2 + 0 == 20 ? 1e-6 : 1e-5)) { print; bad = 1 } END { exit bad }' \
  out.txt || fail "FLTMTS dry: walls off their joint balance with the air"
fltmts=$(walls_at 5.000)
chain wallchain_fltnts 'CHANGE DTIMEI = 0.01' 'CHANGE DTMAX = 0.01' 'CHANGE TIMEND = 5'
timed "FLTNTS dry, 0.01 s"
expect_exit 0 "FLTNTS dry, 0.01 s"
paste -d' ' <(printf '%s\n' "$fltmts") <(walls_at 5.000) |
  awk '{ d = $2 - $4; if (d < 0) d = -d; if ($1 != $3 || !(d <= 1e-5)) { print; bad = 1 } } END { exit bad || NR != 9 }' ||
  fail "FLTMTS dry: walls at 5 s apart from FLTNTS at 0.01 s"

# Humid (PHI 0.95): over each 10 s after the first the walls take the
# latent heat of the vapour the air lost within 1 % (once 2.0 and 1.18
# times it), over the first 10 s, while the air cools from its start, within
# 25 % (once 3.4 times; FLTNTS at 0.01 s steps 1.14 times).
chain wallchain_humid 'CHANGE TIMEND = 30' 'CHANGE OUTINT = 10'
timed "FLTMTS humid"
expect_exit 0 "FLTMTS humid"
expect_line ' END   30.000' "FLTMTS humid: the solution reaches TIMEND"
awk '$1 == "LATENT" { dh = $3 - h; dl = $4 - l; d = dh - dl; if (d < 0) d = -d
    if (n >= 1 && !(dl > 500 && d <= (n == 1 ? 0.25 : 0.01) * dl)) {
      print "interval to " $2 ": walls " dh " J, the vapour lost " dl " J"; bad = 1 }
    ++n; h = $3; l = $4 } END { exit bad || n != 4 }' out.txt || fail "FLTMTS humid: the walls' heat and the vapour lost apart"
