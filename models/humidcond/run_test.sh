# Whole runs of a condensing AIRW channel (TABS = PABS = 0): F nodes 1 to 5
# at 1 bar, 300 K and PHI 0.7, fed by a mass source at node 1, whose nodes 3
# to 5 lose heat to a wall held below their dew point, DAMPM 1, NLOOP 200.
# With steps of 0.25 s FLTNTS and FLTMTS settle every step's vapour balance
# and give the state they have always given. Steps of 1 s (about a tenth of
# the 11 s a node's air stays) and, at 0.2 bar, steps of 0.25 s are too long
# for the iterated balance to settle: each such step is taken again at half
# its length, so every run ends at 160 s within seconds, with no negative
# humidity ratio, near the 0.25 s answer; a step that may not be shortened
# (DTMIN) is taken again at its length as the balance's last resort. A step
# whose air is replaced more than twice may settle on a state no step can
# give (more vapour than flows in): it is taken again shorter as well. The steps after one taken
# again grow back from the one that settled, the messages of the passes
# thrown away are not printed, and one WARNING counts both. NLOOP 1 gives
# the balance the passes it needs. States that humid air cannot have, or
# that are not given, end the run where FINITS completes them.
# Sourced by tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags humidcond

# The last printed value of quantity COLUMN (4 W, 5 PHI) of HUMID line NODE,
# or of the wall (NODE "WALL").
last() {
  if [ "$1" = WALL ]; then
    grep '^ WALL' out.txt | tail -1 | awk '{ print $3 }'
  else
    awk -v n="$1" -v c="$2" '$1 == "HUMID" && $3 == n { v = $c } END { print v }' out.txt
  fi
}
within() { awk -v a="$1" -v b="$2" -v r="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= r * (b < 0 ? -b : b)) }'; }
# Every printed humidity ratio and VQ of the run is finite and not negative,
# and no relative humidity above 1.001.
physical() {
  awk '$1 == "HUMID" && !($4 >= 0 && $4 < 1 && $6 >= 0 && $6 < 1 && $5 >= 0 && $5 <= 1.001) { bad = 1 } END { exit bad }' \
    out.txt || fail "$1: a humidity ratio, VQ or PHI out of range"
  grep -q '^ HUMID' out.txt || fail "$1: no humid-air outputs"
}
# timed LABEL: the run, stopped as a hang after 300 s of processor time.
timed() { guarded 300 "$1"; }

# channel SOLUTION [STATEMENT...]: a fresh folder with the channel's data
# base for SOLUTION (FLTNTS, FLTMTS) and, given statements, a case of them.
channel() {
  local solution=$1
  shift
  fresh
  acd HUMIDCOND
  if [ "$solution" = FLTMTS ]; then mdb humidcond_fltmts HUMIDCOND; else mdb humidcond HUMIDCOND; fi
  [ $# -eq 0 ] || printf '%s\n' '$PARAMETERS,PARMONLY' "!INITIAL = 'Case'" "$@" > HUMIDCON.PAR
}
# 20 s steps at 0.2 bar, the source as humid as the nodes (PHI 0.7).
long=('CHANGE DTIMEI = 20' 'CHANGE DTMAX = 20' 'CHANGE P:* = 20000' 'CHANGE FW1 = 0.0878532')

# Steps of 0.25 s: the state at 160 s as these solutions have always given it.
for solution in FLTNTS FLTMTS; do
  fresh
  acd HUMIDCOND
  if [ "$solution" = FLTNTS ]; then mdb humidcond HUMIDCOND; else mdb humidcond_fltmts HUMIDCOND; fi
  timed "$solution 0.25 s"
  expect_exit 0 "$solution 0.25 s"
  expect_line ' END  160.000' "$solution 0.25 s: the solution reaches TIMEND"
  physical "$solution 0.25 s"
  within "$(last 3 4)" 8.3321827796006e-03 1e-12 || fail "$solution 0.25 s: node 3 humidity ratio $(last 3 4)"
  within "$(last WALL)" 283.37660734506 1e-12 || fail "$solution 0.25 s: wall $(last WALL)"
done
w3=$(last 3 4) w5=$(last 5 4) wall=$(last WALL)
# The humidity ratio of node N printed at 20 s.
at20() { awk -v n="$1" '$1 == "HUMID" && $2 == "20.000" && $3 == n { print $4 }' out.txt; }
w20_3=$(at20 3) w20_4=$(at20 4) w20_5=$(at20 5)

# DAMPM 0.03 moves the condensation rates by 9e-4 of the way per pass: a
# pass changes the balance little long before it is near its fixed point,
# which the test of the settled state judges against the damping. Nodes 3
# to 5 at 20 s are those of DAMPM 1 within 1 % (a test of the change as it
# stands settled far from there, drying nodes 4 and 5 to w = 0).
channel FLTNTS 'CHANGE DAMPM = 0.03' 'CHANGE TIMEND = 20'
timed "DAMPM 0.03"
expect_exit 0 "DAMPM 0.03"
expect_line ' END   20.000' "DAMPM 0.03: the solution reaches TIMEND"
for n in 3 4 5; do
  ref=$(eval echo "\$w20_$n")
  within "$(at20 $n)" "$ref" 0.01 || fail "DAMPM 0.03: node $n humidity ratio $(at20 $n), with DAMPM 1 $ref"
done

# DAMPM 1e-3 moves the condensation rates by 1e-6 of the way per pass: the
# first step's balance would need some 5.8 million passes, beyond the
# 1,000,000 it may take, and a shorter step needs as many. The run ends at
# once, the FATAL saying so, instead of halving the step 20 times at the
# pass limit (once some 8 CPU-minutes without a word).
channel FLTNTS 'CHANGE DAMPM = 1E-3' 'CHANGE TIMEND = 20'
timed "DAMPM 1e-3"
expect_exit 1 "DAMPM 1e-3"
case "$(joined)" in
  *"FLTNTS: Humid-air balance cannot settle within its passes"*"DAMPM = 1.00000E-03"*"more than the 1000000 it may take"*"Raise DAMPM"*"(HMDIPT,   4)"*) ;;
  *) fail "DAMPM 1e-3: no FATAL saying the passes are out of reach" ;;
esac
if grep -q 'Steps taken again' out.txt; then fail "DAMPM 1e-3: steps taken again"; fi

# DAMPM 2e-3: the first step's balance needs some 1.4 million passes, more
# than the 1,000,000 it may take but less than twice that. It once ran to
# the limit, was taken again shorter and ran to the limit again, for ever
# without a word; now the run ends with the same FATAL once the pace of its
# passes shows the limit out of reach, after a few spans of passes.
channel FLTNTS 'CHANGE DAMPM = 2E-3' 'CHANGE TIMEND = 20'
timed "DAMPM 2e-3"
expect_exit 1 "DAMPM 2e-3"
made=$(joined | grep -o 'closed in over its first [0-9]* passes it needs about [0-9.E+]*' | awk '{ print $6, $11 }')
read -r made needed <<< "$made"
[ -n "$made" ] && [ "$made" -le 100000 ] || fail "DAMPM 2e-3: no FATAL of the passes out of reach, or after $made passes"
awk -v n="$needed" 'BEGIN { exit !(n > 1.0e6 && n < 2.0e6) }' || fail "DAMPM 2e-3: needs $needed passes"
expect_text "(HMDIPT,   4)" "DAMPM 2e-3"
if grep -q 'Steps taken again' out.txt; then fail "DAMPM 2e-3: steps taken again"; fi

# Steps of 1 s under both solutions, and 0.25 s steps at 0.2 bar: every step
# whose balance does not settle is halved, and the runs end at TIMEND. At 1
# bar the state at 160 s is the 0.25 s one within 1e-3 (the wall within 0.01
# K).
for run in humidcond_1s humidcond_fltmts_1s humidcond_low humidcond_low_fltmts; do
  fresh
  acd HUMIDCOND
  mdb "$run" HUMIDCOND
  timed "$run"
  expect_exit 0 "$run"
  expect_line ' END  160.000' "$run: the solution reaches TIMEND"
  physical "$run"
  case "$run" in
    *_1s)
      within "$(last 3 4)" "$w3" 1e-3 || fail "$run: node 3 humidity ratio $(last 3 4), with 0.25 s steps $w3"
      within "$(last 5 4)" "$w5" 1e-3 || fail "$run: node 5 humidity ratio $(last 5 4), with 0.25 s steps $w5"
      within "$(last WALL)" "$wall" 3.5e-5 || fail "$run: wall $(last WALL), with 0.25 s steps $wall"
      ;;
  esac
done

# A step that may not be shortened: with DTMIN 1 a 1 s step whose balance
# does not settle is taken again at its length as the balance's last resort,
# each node's condensation taken at its new vapour fraction, and kept (such
# steps once ended the run with the FATAL "Humid-air balance did not
# settle"); NLOOP 1 gives the balance the passes it always has. The runs end
# at TIMEND with one WARNING counting those steps, at 160 s within 1e-5 of
# the 0.25 s steps' humidity ratios (the wall within 1e-4 K).
for nloop in 200 1; do
  fresh
  acd HUMIDCOND
  mdb humidcond_1s HUMIDCOND
  printf '%s\n' '$PARAMETERS,PARMONLY' "!INITIAL = 'Shortest step'" 'CHANGE DTMIN = 1' "CHANGE NLOOP = $nloop" > HUMIDCON.PAR
  timed "DTMIN 1 s, NLOOP $nloop"
  expect_exit 0 "DTMIN 1 s, NLOOP $nloop"
  expect_line ' END  160.000' "DTMIN 1 s, NLOOP $nloop: the solution reaches TIMEND"
  physical "DTMIN 1 s, NLOOP $nloop"
  joined | grep -qE "FLTNTS: Steps kept at their length as the humid-air balance's last resort: [1-9][0-9]* The humid-air balance of a step did not settle, or settled on a state the step cannot give; [0-9]* such steps that could not be shortened further were kept with each node's condensation taken at its new vapour fraction" ||
    fail "DTMIN 1 s, NLOOP $nloop: no WARNING of the steps kept as the last resort"
  if grep -q 'FATAL ERROR' out.txt; then fail "DTMIN 1 s, NLOOP $nloop: the run stopped"; fi
  within "$(last 3 4)" "$w3" 1e-5 || fail "DTMIN 1 s, NLOOP $nloop: node 3 humidity ratio $(last 3 4), with 0.25 s steps $w3"
  within "$(last 5 4)" "$w5" 1e-5 || fail "DTMIN 1 s, NLOOP $nloop: node 5 humidity ratio $(last 5 4), with 0.25 s steps $w5"
  within "$(last WALL)" "$wall" 3.5e-7 || fail "DTMIN 1 s, NLOOP $nloop: wall $(last WALL), with 0.25 s steps $wall"
done

# NLOOP 1 (0.25 s, 1 bar) is an ordinary setting: the balance still has the
# passes it needs, no step is taken again, and node 3 ends with the humidity
# ratio these inputs have always given.
for solution in FLTNTS FLTMTS; do
  channel "$solution" 'CHANGE NLOOP = 1'
  timed "$solution NLOOP 1"
  expect_exit 0 "$solution NLOOP 1"
  expect_line ' END  160.000' "$solution NLOOP 1: the solution reaches TIMEND"
  within "$(last 3 4)" 8.332182780287894E-03 1e-9 || fail "$solution NLOOP 1: node 3 humidity ratio $(last 3 4)"
  if grep -q 'Steps taken again' out.txt; then fail "$solution NLOOP 1: steps taken again"; fi
done

# The count of the steps taken again, their shortest step and the messages
# not printed, from the WARNING at the end of the solution ("" when none).
retaken() { joined | grep -o 'Steps taken again shorter: [0-9]*' | awk '{ print $5 }'; }
dropped() { joined | grep -o 'The [0-9]* messages of the passes thrown away were not printed' | awk '{ print $2 }'; }
# Every printed humidity ratio at most W (beyond 1e-7 relative: the balance
# rounds its node masses to some 1e-8 of the ratio at 1 bar and 0.25 s as
# well), every node at T or above, every PHI at most 1.1.
bounded() {
  awk -v w="$2" -v t="$3" '$1 == "HUMID" && !($4 <= w * (1 + 1e-7) && $5 <= 1.1) { print; bad = 1 }
    $1 == "NODE" && !($4 >= t) { print; bad = 1 } END { exit bad }' out.txt ||
    fail "$1: a node with more vapour than flows in, colder than $3 K or PHI above 1.1"
}

# 20 s steps at 0.2 bar, the source as humid as the nodes (PHI 0.7), DTMIN 0:
# far longer than the 4.6 s within which the balance keeps a node between
# its start and what flows in. Steps are taken again shorter until they
# settle, the next ones grow back from there: each solution ends at 160 s
# within seconds, a few dozen steps taken again, the passes thrown away
# giving no messages (no dew point is looked up: their nodes, dried by the
# swinging passes, once gave WARNINGs of the saturation-temperature
# function, counted and not printed), no node
# above the inflow's humidity ratio, none colder than its wall's sink
# (283 K), PHI at most 1.1.
for solution in FLTNTS FLTMTS; do
  channel "$solution" "${long[@]}" 'CHANGE DTMIN = 0'
  timed "$solution 20 s"
  expect_exit 0 "$solution 20 s"
  expect_line ' END  160.000' "$solution 20 s: the solution reaches TIMEND"
  bounded "$solution 20 s" 0.0878532 283
  n=$(retaken)
  [ -n "$n" ] && [ "$n" -ge 1 ] && [ "$n" -le 100 ] || fail "$solution 20 s: $n steps taken again"
  [ "$(dropped)" -eq 0 ] || fail "$solution 20 s: $(dropped) messages of the passes thrown away"
  [ "$(stat -c %s out.txt)" -lt 1000000 ] || fail "$solution 20 s: $(stat -c %s out.txt) bytes printed"
  joined | grep -qF "$solution: Steps taken again shorter: $n The humid-air balance of a step did not settle, or settled on a state the step cannot give, $n times; each such step was taken again at half its length; the shortest step that settled after being taken again was " ||
    fail "$solution 20 s: no WARNING of the steps taken again"
done

# SOLCYC (period 40 s, TOLT 1e-5) over FLTNTS and FLTMTS with 0.25 s steps,
# whose balances settle at once: the cycles converge.
for soln in 5 6; do
  channel FLTNTS "CHANGE SOLN = $soln"
  timed "SOLCYC $soln"
  expect_exit 0 "SOLCYC $soln"
  expect_text 'SOLCYC cycle number: 3' "SOLCYC $soln"
  expect_line ' END    0.000' "SOLCYC $soln: SOLCYC returns"
  if grep -qE 'Failed to converge|cycle number: 4' out.txt; then fail "SOLCYC $soln: not converged in 3 cycles"; fi
done

# Humid inflow (PHI 0.7) into dry nodes (PHI 0.1) whose wall is warm (no
# condensation): the balance is linear and settles in two passes, but a 20 s
# step overshoots the inflow's humidity ratio. Such steps are taken again
# shorter: no node ever holds more vapour than flows in. Where the step may
# not be shortened (10 s steps at DTMIN 10: the first once settled at node
# 1, the source's, on 0.1198 kg/kg, the inflow's humidity ratio 0.08785, and
# the FATAL "Humid-air balance settled on a state the step cannot give"
# ended the run) the step is taken again at its length as the balance's
# last resort, each node's outflow and what its downstream nodes receive
# taken at the start at the fraction the node turns to within the first
# moments of the step: no node holds more vapour than flows in, and at
# 160 s the nodes hold what the shortened steps give within 1e-6.
dry=('CHANGE PHI:* = 0.1' 'CHANGE T104 = 300')
for solution in FLTNTS FLTMTS; do
  channel "$solution" "${long[@]}" "${dry[@]}" 'CHANGE DTMIN = 0'
  timed "$solution overshoot"
  expect_exit 0 "$solution overshoot"
  expect_line ' END  160.000' "$solution overshoot: the solution reaches TIMEND"
  bounded "$solution overshoot" 0.0878532 283
  [ "$(retaken)" -ge 1 ] || fail "$solution overshoot: no step taken again"
  [ "$solution" = FLTNTS ] && shortened=$(last 3 4)
done
channel FLTNTS "${long[@]}" "${dry[@]}" 'CHANGE DTIMEI = 10' 'CHANGE DTMAX = 10' 'CHANGE DTMIN = 10'
timed "overshoot at DTMIN"
expect_exit 0 "overshoot at DTMIN"
expect_line ' END  160.000' "overshoot at DTMIN: the solution reaches TIMEND"
bounded "overshoot at DTMIN" 0.0878532 283
joined | grep -qE "FLTNTS: Steps kept at their length as the humid-air balance's last resort: [1-9]" ||
  fail "overshoot at DTMIN: no WARNING of the steps kept as the last resort"
within "$(last 3 4)" "$shortened" 1e-6 || fail "overshoot at DTMIN: node 3 humidity ratio $(last 3 4), with shortened steps $shortened"

# States humid air cannot have or that are not given, from the data base or
# from a case: each ends the run in FINITS with a FATAL message naming node
# and value, and no humidity ratio is printed. FGENFI refuses humid air.
check_stop() {
  local label=$1 text=$2
  expect_exit 1 "$label"
  joined | grep -qF -- "$text" || fail "$label: no message '$text'"
  expect_text "FATAL ERROR" "$label"
  if grep -q '^ HUMID' out.txt; then fail "$label: humid-air state printed"; fi
}
hot='Humid-air state not valid: vapour pressure not below the total pressure PHI = 7.00000E-01 at T = 4.00000E+02 gives the vapour pressure 1.71865E+05 (absolute), which humid air at P = 1.00000E+05 (absolute) cannot hold; lower T or PHI, or raise P : Model=HUMIDCOND, Node=3'
for run in "humidcond_t400|$hot|(FGEIND,   8)" \
  "humidcond_fe|at T = 5.95380E+02 gives the vapour pressure 8.13054E+06 (absolute)|(FGEIND,   8)" \
  "humidcond_phi_negative|relative humidity PHI = -1.00000E-01 A relative humidity of 0 or more is needed : Model=HUMIDCOND, Node=4|(FGEIND,   7)" \
  "humidcond_phi_undefined|relative humidity PHI not defined The humidity ratio of humid air (AIRW) is derived from PHI : Model=HUMIDCOND, Node=4|(FGEIND,   6)" \
  "humidcond_fw_undefined|Humid-air source: FW not defined The humidity ratio FW (kg of water vapour per kg of dry air) of what the mass source FM = 2.00000E-04 brings in must be a finite number of 0 or more : Model=HUMIDCOND, Node=1|(FGEIND,   9)" \
  "humidcond_fgenfi|FGENFI: Humid air is not solved by FGENFI Fluid node of fluid AIRW: humid air is solved by FLTMTS, FLTNTF and FLTNTS : Model=HUMIDCOND, Node=1|(FGENFI,  23)"; do
  IFS='|' read -r description text reference <<< "$run"
  fresh
  acd HUMIDCOND
  mdb "$description" HUMIDCOND
  timed "$description"
  check_stop "$description" "$text"
  expect_text "$reference" "$description"
done
fresh
acd HUMIDCOND
mdb humidcond HUMIDCOND
printf '%s\n' '$PARAMETERS,PARMONLY' "!INITIAL = 'Hot'" 'CHANGE T3 = 400' > HUMIDCON.PAR
timed "case T3 = 400"
check_stop "case T3 = 400" "$hot"

# Sources that VARIABLES1 changes during the run (SOLN 11 to 13, 21 to 23):
# node 2's source, FM 0 and FW not given in the data base, switched on at 1e-4
# kg/s once TIMEM > 10 s, and the FW of node 1's source made -0.01 then. Under
# each solution the first step that takes such a source into the vapour
# balance ends the run with the FATAL message of the source, naming the node
# and its FW; nothing after the start's output is printed.
undefined_fw='Humid-air source: FW not defined The humidity ratio FW (kg of water vapour per kg of dry air) of what the mass source FM = 1.00000E-04 brings in must be a finite number of 0 or more : Model=HUMIDCOND, Node=2'
negative_fw='Humid-air source: FW = -1.00000E-02 The humidity ratio FW (kg of water vapour per kg of dry air) of what the mass source FM = 2.00000E-04 brings in must be a finite number of 0 or more : Model=HUMIDCOND, Node=1'
for run in "humidcond_source|11|FLTMTS|$undefined_fw" "humidcond_source|12|FLTNTS|$undefined_fw" \
  "humidcond_source|13|FLTNTF|$undefined_fw" "humidcond|21|FLTMTS|$negative_fw" "humidcond|22|FLTNTS|$negative_fw" \
  "humidcond|23|FLTNTF|$negative_fw"; do
  IFS='|' read -r description soln solution text <<< "$run"
  label="$description SOLN $soln"
  fresh
  acd HUMIDCOND
  mdb "$description" HUMIDCOND
  printf '%s\n' '$PARAMETERS,PARMONLY' "!INITIAL = 'Source changed'" "CHANGE SOLN = $soln" 'CHANGE RLCOUR = 1' \
    > HUMIDCON.PAR
  timed "$label"
  expect_exit 1 "$label"
  joined | grep -qF -- "$solution: $text" || fail "$label: no message '$solution: $text'"
  expect_text "FATAL ERROR" "$label"
  expect_text "(WVMCON,   9)" "$label"
  [ "$(grep -c '^ TIME' out.txt)" -eq 1 ] || fail "$label: outputs after the start"
  if grep -q '^ END' out.txt; then fail "$label: the solution returned"; fi
done
