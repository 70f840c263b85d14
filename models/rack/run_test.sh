# Whole runs of an air-cooled electronics rack (TABS = PABS = 0): three
# boards on a chassis, their heat carried off by air a fan draws through a
# coil cooled by chilled water; a thermostat heater on a pad beside board 1.
# The coil air (0.7 J/K against 22 W/K: a time constant of 0.03 s) and the
# rack air are far faster than the 5 s steps, the water (0.08 s) too.
# Sourced by tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags rack

# rack [NAME=VALUE...]: a fresh folder with the rack's data base and, given
# changes, a case of them.
rack() {
  fresh
  acd RACK
  mdb rack RACK
  [ $# -eq 0 ] || { printf '%s\n' '$PARAMETERS,PARMONLY' "!INITIAL = 'Case'"; printf 'CHANGE %s\n' "$@"; } > RACK.PAR
}
# node_at TIME NODE [FILE]: the temperature printed for a node (air and water
# NODE lines, thermal WALL lines) at an output time.
node_at() {
  awk -v t="$1" -v n="$2" '($1 == "NODE" || $1 == "WALL") && $2 + 0 == t && $3 == n { print $4 }' "${3:-out.txt}"
}
# apart A B: the largest difference of the temperatures printed by two runs at
# every output, the pad (thermal node 5, whose heater switches at a step's
# end) apart.
apart() {
  paste <(awk '$1 == "NODE" || ($1 == "WALL" && $3 != 5)' "$1") <(awk '$1 == "NODE" || ($1 == "WALL" && $3 != 5)' "$2") |
    awk '{ d = $4 - $(NF / 2 + 4); if (d < 0) d = -d; if (d > m) m = d } END { printf "%.6f\n", m }'
}
within() { awk -v a="$1" -v b="$2" -v r="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= r) }'; }

# Dry air, the boards from a cold start at 278 K, FLTNTS and FLTMTS in steps
# of 5 s to 600 s. A step took each fast node at its start temperature for
# its start half and turned its departure from balance round at every step:
# the coil air swung between 281 and 294 K from step to step and printed
# 292.61 K at 300 s (4.47 K above a stiff reference of the network, scipy's
# Radau at the run's own air flows), 289.17 K at 600 s (1.05 K), with one
# WARNING at 15 s. It is now taken there at the balance it turns to within
# the step's first moments: every air node prints within 0.05 K of the
# reference under FLTNTS and within 0.2 K under FLTMTS (whose thermal steps
# hold the air of their start), no node is named by a WARNING.
for solution in 2 1; do
  rack "SOLN = $solution"
  run
  expect_exit 0 "dry, SOLN $solution"
  expect_line ' END   600.000  STEPCT     120' "dry, SOLN $solution: 120 steps to TIMEND"
  [ "$(grep -c 'MESSAGE' out.txt)" -eq 0 ] || fail "dry, SOLN $solution: message boxes"
  if [ "$solution" = 2 ]; then near=0.05; else near=0.2; fi
  for ref in "300 11 288.135" "300 12 291.970" "300 13 296.516" "300 14 297.050" "600 11 288.120" \
    "600 12 293.181" "600 13 299.701" "600 14 302.124"; do
    read -r t n T <<< "$ref"
    within "$(node_at "$t" "$n")" "$T" "$near" ||
      fail "dry, SOLN $solution: node $n at $t s: $(node_at "$t" "$n"), the reference $T"
  done
done

# Humid air (PHI 0.7, the coil condensing), DAMPM 0.5, to 300 s. Steps fixed
# at 1 s (DTIMEI = DTMIN = DTMAX) stopped at their first step: from the cold
# start with the FATAL "Humid-air balance: walls given more latent heat than
# the air's vapour holds" (the heats that step started from, a first guess
# that each take of the step replaces until the walls' and the balance's
# agree), from 300 K with "Humid-air balance settled on a state the step
# cannot give" (an air node turned round beyond what flows into it). A step
# that cannot be shortened is now taken again at its length as the
# balance's last resort: each run reaches TIMEND, a WARNING counting those
# steps, every node within 0.05 K of the run with steps of 5 s that may be
# shortened, and of the cold start's within 0.05 K as well but the pad,
# whose heater switches at a step's end (0.4 K at 100 s).
for start in 278 300; do
  rack 'PHI:* = 0.7' 'DAMPM = 0.5' 'TIMEND = 300' "TSTART = $start"
  run
  expect_exit 0 "humid, from $start K"
  grep -q '^ END   300.000' out.txt || fail "humid, from $start K: the solution does not reach TIMEND"
  cp out.txt "$scratch.variable"
  rack 'PHI:* = 0.7' 'DAMPM = 0.5' 'TIMEND = 300' "TSTART = $start" 'DTIMEI = 1' 'DTMIN = 1' 'DTMAX = 1'
  run
  expect_exit 0 "humid, from $start K, fixed 1 s steps"
  expect_line ' END   300.000  STEPCT     300' "humid, from $start K, fixed 1 s steps: 300 steps to TIMEND"
  joined | grep -qE "FLTNTS: Steps kept at their length as the humid-air balance's last resort: [1-9]" ||
    fail "humid, from $start K, fixed 1 s steps: no WARNING of the steps kept as the last resort"
  within "$(apart out.txt "$scratch.variable")" 0 0.05 ||
    fail "humid, from $start K, fixed 1 s steps: $(apart out.txt "$scratch.variable") K from the variable steps"
done

# FLTMTS's thermal step gives the walls the condensation heats of its start
# over the whole of it: from the cold start those of the coil metal stand for
# more vapour than the coil air holds and receives over a step of 0.1 s or
# more, and a fixed step of 1 s ends the run with the FATAL naming the node
# and the masses (steps that may be shortened run, as from 300 K).
rack 'SOLN = 1' 'PHI:* = 0.7' 'DAMPM = 0.5' 'TIMEND = 300' 'DTIMEI = 1' 'DTMIN = 1' 'DTMAX = 1'
run
expect_exit 1 "FLTMTS, fixed 1 s steps from 278 K"
joined | grep -qF "FLTMTS: Humid-air balance: walls given more latent heat than the air's vapour holds The water vapour balance of the step from TIME = 0.00000E+00 with DTIMEU = 1.00000E+00" ||
  fail "FLTMTS, fixed 1 s steps from 278 K: no FATAL of the heats beyond the vapour"
expect_text "Model=RACK, Node=11" "FLTMTS, fixed 1 s steps from 278 K"

# Humid air at DAMPM 1: the coil air's condensation grows with its vapour
# some three times faster than its outflow carries the vapour off, so
# undamped passes swing, and settle only on steps of some 0.02 s: the
# WARNING at the end names DAMPM below 1, with which the steps stay at 5 s.
rack 'PHI:* = 0.7' 'DAMPM = 1' 'TIMEND = 10'
run
expect_exit 0 "humid, DAMPM 1"
joined | grep -qF "did not settle with undamped condensation rates (DAMPM 1)" ||
  fail "humid, DAMPM 1: no WARNING naming the swing of undamped passes"
expect_text "Blend the condensation rates with DAMPM" "humid, DAMPM 1"
