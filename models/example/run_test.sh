# The bundled example model (an avionics box on a spacecraft panel) runs
# through with the input files prepare.sh writes, as `./dev run` does, and
# its results hold what physics asks of them. Sourced by
# tests/support/tools/run_model_test.sh.
check_flags example

fresh
bash "$model_dir/prepare.sh" "$scratch" "$fixture" || fail "prepare.sh"
run
expect_exit 0 "example run"
expect_no_file EXAMPLE.DMP "example run"
if grep -q 'MESSAGE' out.txt; then fail "example run: a message box"; fi

# The steady state: its status line, then one table of every node of the
# three submodels; then one table of the components at every output time of
# the transient, 0 to 5400 s by 600 s.
steady_status=$(grep 'MODULE SOLVFM' out.txt) || fail "no SOLVFM status line"
expect_text "TABLE OUTPUT WITH ZENTS = 'L,T,QI,C'" "steady-state table"
for path in EXAMPLE EXAMPLE:CARD EXAMPLE:CARD:COMPONENTS; do
  grep -qE "^\+$path +$" out.txt || fail "steady-state table: no submodel $path"
done
[ "$(grep -c 'MODULE SLCRNC' out.txt)" -eq 10 ] || fail "transient: not ten outputs"
[ "$(grep -c "ZENTS = 'L,T,QI,T-DEC'" out.txt)" -eq 10 ] || fail "transient: not ten component tables"
for t in 0 600 1200 1800 2400 3000 3600 4200 4800 5400; do
  grep -qE "TIMEN = +$t\.00 +MODULE SLCRNC" out.txt || fail "transient: no output at $t s"
done
# The transient's TMD file: every node at the ten output times, the
# temperatures as the tables print them.
expect_file EXAMPLE.TMD "transient"
/usr/bin/python3 - <<'PY' || fail "transient: EXAMPLE.TMD"
import h5py, numpy as np, sys
f = h5py.File("EXAMPLE.TMD", "r")
d = f["AnalysisSet1/DataGroup1"]
ok = list(d["times"][()]) == list(np.arange(0.0, 5401.0, 600.0))
ok &= f["AnalysisSet1/thermalNodes"].shape == (310, 2)
ok &= d["thermalNodesRealData"].shape == (10, 310, 3)
ok &= f["AnalysisSet1/conductorsGL"].shape[0] > 0 and f["AnalysisSet1/conductorsGR"].shape[0] > 0
sys.exit(0 if ok else 1)
PY

# The energy balance of the steady state met INBALA (0.01 W as EXECUTION sets
# it in single precision).
enbala=$(sed -E 's/.*ENBALA = *([^ ]+).*/\1/' <<< "$steady_status")
awk -v e="$enbala" 'BEGIN { exit !(e + 0 >= 0 && e + 0 <= 0.0099999998) }' ||
  fail "steady state: ENBALA $enbala above INBALA"

# Rows of a table section: label, T, QI.
rows() { awk '/^ +[0-9]+ +[A-Z][A-Z0-9_]* +-?[0-9.]+ +-?[0-9.]+/ { print $2, $3, $4 }'; }
sed -n "/ZENTS = 'L,T,QI,C'/,/ZENTS = 'L,T,QI,T-DEC'/p" out.txt | rows > steady.txt
[ "$(wc -l < steady.txt)" -eq 310 ] || fail "steady-state table: $(wc -l < steady.txt) rows, not 310"
temperature() { awk -v l="$1" '$1 == l { print $2 }' "${2:-steady.txt}"; }

# Boundary nodes keep their temperatures.
[ "$(temperature MOUNTING_PANEL)" = "20.00" ] || fail "mounting panel moved"
[ "$(temperature DEEP_SPACE)" = "-269.00" ] || fail "deep space moved"

# The card nodes under the processor's heat spreader follow their master.
master=$(temperature PCB_3_4)
for tied in PCB_2_3 PCB_2_4 PCB_2_5 PCB_3_3 PCB_3_5 PCB_4_3 PCB_4_4 PCB_4_5; do
  [ "$(temperature $tied)" = "$master" ] || fail "tied node $tied at $(temperature $tied), master at $master"
done

# The dissipations VARIABLES1 sets: 9 W outside the transmitter's window and
# the converter's loss at 85 % efficiency, 9 / 0.85 W in all.
awk '{ q += $3 } END { exit !(q > 10.585 && q < 10.595) }' steady.txt || fail "steady state: total QI not 10.59 W"

# The hottest node is a junction (a source), and every node lies between the
# sink and it.
hottest=$(grep -v DEEP_SPACE steady.txt | sort -k2,2 -g | tail -1)
[[ $hottest == *_JUNCTION* ]] || fail "steady state: hottest node not a junction: $hottest"
awk -v top="$(cut -d' ' -f2 <<< "$hottest")" '$1 != "DEEP_SPACE" && ($2 <= -269 || $2 > top) { exit 1 }' steady.txt ||
  fail "steady state: a node outside sink and hottest junction"

# The transient from the steady state stays near it until the transmitter's
# window (1200 to 1800 s) opens (the card-edge heater, off in the steady state,
# cycles from the first step and moves the components by less than 0.3 K); at
# the window's end the transmitter is the hottest component, and it cools down
# again afterwards.
table_at() { sed -n "/TIMEN = \+$1\.00 \+MODULE SLCRNC/,/^1\$/p" out.txt | rows; }
table_at 600 > t600.txt
table_at 1800 > t1800.txt
table_at 5400 > t5400.txt
[ "$(wc -l < t600.txt)" -eq 12 ] || fail "transient: component table at 600 s has $(wc -l < t600.txt) rows"
while read -r label t q; do
  awk -v a="$t" -v b="$(temperature "$label")" 'BEGIN { d = a - b; exit !(d < 0.3 && d > -0.3) }' ||
    fail "transient: $label at $t at 600 s, $(temperature "$label") in the steady state"
done < t600.txt
[ "$(head -1 t1800.txt | cut -d' ' -f1)" = TRANSMITTER_JUNCTION ] || fail "transient: transmitter not hottest at 1800 s"
awk -v a="$(temperature TRANSMITTER_JUNCTION t1800.txt)" -v b="$(temperature TRANSMITTER_JUNCTION t5400.txt)" \
  -v s="$(temperature TRANSMITTER_JUNCTION)" 'BEGIN { exit !(a > s + 10 && b < a && b > s - 1) }' ||
  fail "transient: transmitter does not warm up in its window and cool down after it"

# The card-edge heater's thermostat (on below 18.3 C, off above 19.0 C at
# PCB_1_1): on at the start of the transient, then switched on again and again
# over the orbit; its duty cycle is a fraction.
heater=$(grep '^ HEATER CARD_EDGE' out.txt)
[ "$(wc -l <<< "$heater")" -eq 10 ] || fail "heater: $(wc -l <<< "$heater") status lines, not 10"
head -1 <<< "$heater" | grep -q 'ON 1  POWER  2.00' || fail "heater: not on at the start of the transient"
awk '{ n = $11; if (n < last) exit 1; last = n } END { exit !(last >= 5) }' <<< "$heater" ||
  fail "heater: switch-on count does not grow to 5 or more"
awk '{ exit !($13 > 0 && $13 < 1) }' <<< "$(tail -1 <<< "$heater")" || fail "heater: duty cycle not a fraction"

# The progress monitor: the end rows of both solutions and the exit row.
expect_file EXAMPLE.MON "example run"
grep -q '^[0-9:]*, *END,SOLVFM' EXAMPLE.MON || fail "monitor: no SOLVFM end row"
grep -q '^[0-9:]*, *END,SLCRNC' EXAMPLE.MON || fail "monitor: no SLCRNC end row"
tail -1 EXAMPLE.MON | grep -q 'EXIT' || fail "monitor: no EXIT row"

# A parameter case changes the operating schedule by the constants' names and
# lists them in its CSV file (a shorter orbit keeps it quick): every row
# holds the changed values, and the steady state dissipates 9 W plus the
# converter's loss at 90 % efficiency, 9 / 0.9 = 10 W in all.
fresh
bash "$model_dir/prepare.sh" "$scratch" "$fixture" || fail "prepare.sh"
cat > EXAMPLE.PAR <<'PAR'
$PARAMETERS, PARMONLY, CSV_ENTITIES=(TXSTART,TXEND,DCDCEFF,PERIOD)
!INITIAL = 'Window'
CHANGE TXSTART = 1000
CHANGE TXEND = 1900
CHANGE DCDCEFF = 0.9
CHANGE PERIOD = 2700
PAR
run
expect_exit 0 "parameter case"
if grep -q 'MESSAGE' out.txt; then fail "parameter case: a message box"; fi
expect_file EXAMPLE_PAR.csv "parameter case"
sed -n '3p' EXAMPLE_PAR.csv | grep -qxF 'Parameter case number,Parameter case name,Time,TXSTART,TXEND,DCDCEFF,PERIOD' ||
  fail "parameter case: CSV header"
[ "$(tail -n +4 EXAMPLE_PAR.csv | grep -cE '^1,Window, [0-9.E+]+, 1\.000000E\+03, 1\.900000E\+03, 9\.000000E-01, 2\.700000E\+03$')" -eq 11 ] ||
  fail "parameter case: not eleven rows of the changed values"
sed -n "/ZENTS = 'L,T,QI,C'/,/ZENTS = 'L,T,QI,T-DEC'/p" out.txt | rows > steady.txt
awk '{ q += $3 } END { exit !(q > 9.995 && q < 10.005) }' steady.txt || fail "parameter case: steady-state QI not 10 W"

# On ext4, which keeps the blocks reserved past a file's end until the file
# is cut to its size, EXAMPLE.TMD takes on disk what it holds (about 108 KB),
# not the room reserved for its last record (about 190 KB) as well.
fresh
if ext4_folder "$scratch.ext4"; then
  cd "$scratch.ext4" && rm -rf ./* || fail "ext4 folder"
  bash "$model_dir/prepare.sh" . "$fixture" || fail "prepare.sh"
  run
  expect_exit 0 "example run on ext4"
  expect_tmd_on_disk "example run on ext4"
else
  echo "example: no ext4 folder could be had; the room on ext4 is left out"
fi

# The run on an ext4 disk with 180 KB left (a loop-mounted image, where one
# can be mounted): it stops at a record refused for room, and EXAMPLE.TMD,
# with the records before it, takes on disk what it holds: nothing reserved,
# whole or in part, stays with it.
fresh
if ext4_disk "$scratch.small" 4; then
  cd "$scratch.small" || fail "ext4 disk"
  bash "$model_dir/prepare.sh" . "$fixture" || fail "prepare.sh"
  fallocate -l $(($(df -B1 --output=avail . | tail -1) - 180 * 1024)) filler || fail "ext4 disk: filler"
  "$prog" > "$scratch/out.txt" 2> "$scratch/err.txt"
  rc=$?
  expect_tmd_on_disk "a record refused on ext4"
  cd "$scratch" && unmount_all
  expect_exit 1 "a record refused on ext4"
  expect_text 'Error writing data to EXAMPLE.TMD' "a record refused on ext4"
  expect_text 'I/O error 28: No space left on device' "a record refused on ext4"
else
  echo "example: no ext4 disk could be mounted; a record refused on ext4 is left out"
fi
