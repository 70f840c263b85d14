# Whole runs of a condensing AIRW channel (TABS = PABS = 0): F nodes 1 to 5
# at 1 bar, 300 K and PHI 0.7, fed by a mass source at node 1, whose nodes 3
# to 5 lose heat to a wall held below their dew point, DAMPM 1, NLOOP 200.
# With steps of 0.25 s FLTNTS and FLTMTS settle every step's vapour balance
# and give the state they have always given. Steps of 1 s (about a tenth of
# the 11 s a node's air stays) and, at 0.2 bar, steps of 0.25 s are too long
# for the iterated balance to settle: each such step is taken again at half
# its length, so every run ends at 160 s within seconds, with no negative
# humidity ratio, near the 0.25 s answer; a step that may not be shortened
# (DTMIN) ends the run with a FATAL message. States that humid air cannot
# have, or that are not given, end the run where FINITS completes them.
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
# timed LABEL: the run, stopped after 60 s.
timed() {
  timeout 60 "$prog" > out.txt 2> err.txt
  rc=$?
  [ "$rc" -ne 124 ] || fail "$1: still running after 60 s"
}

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

# A step that may not be shortened: with DTMIN 1 the first 1 s step ends the
# run, naming the balance, the time and the remedies.
fresh
acd HUMIDCOND
mdb humidcond_1s HUMIDCOND
printf '%s\n' '$PARAMETERS,PARMONLY' "!INITIAL = 'Shortest step'" 'CHANGE DTMIN = 1' > HUMIDCON.PAR
timed "DTMIN 1 s"
expect_exit 1 "DTMIN 1 s"
stream=$(joined)
case "$stream" in
  *"FATAL ERROR"*"FLTNTS: Humid-air balance did not settle The water vapour balance of the step from TIME = 0.00000E+00 with DTIMEU = 1.00000E+00 changed by more than 1E-5 relative after NLOOP = 200 passes, and the step cannot be shortened further (DTMIN)"*"Take a smaller time step (DTIMEI, DTMAX) or blend the condensation rates with DAMPM below 1"*"(HMDIPT,   1)"*) ;;
  *) fail "DTMIN 1 s: no FATAL message of the unsettled balance" ;;
esac
if grep -q '^ END' out.txt; then fail "DTMIN 1 s: the solution returned"; fi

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
  "humidcond_fw_undefined|Humid-air mass source not valid: FW not defined The humidity ratio FW (kg of water vapour per kg of dry air) of what the mass source FM = 2.00000E-04 brings in must be a finite number of 0 or more : Model=HUMIDCOND, Node=1|(FGEIND,   9)" \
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
undefined_fw='Humid-air mass source not valid: FW not defined The humidity ratio FW (kg of water vapour per kg of dry air) of what the mass source FM = 1.00000E-04 brings in must be a finite number of 0 or more : Model=HUMIDCOND, Node=2'
negative_fw='Humid-air mass source not valid: FW = -1.00000E-02 The humidity ratio FW (kg of water vapour per kg of dry air) of what the mass source FM = 2.00000E-04 brings in must be a finite number of 0 or more : Model=HUMIDCOND, Node=1'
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
