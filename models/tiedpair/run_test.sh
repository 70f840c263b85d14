# Whole runs of the tied pair: node 2 copies node 1, which warms towards
# 10 K as T1 = 10 (1 - exp(-t / 1000)). SLGEAR, SLGRDJ and SLCRNC each print
# eleven outputs, 0 to 1000 s; at every one T2 equals T1 (the Gear outputs lie
# inside steps and are interpolated) and T1 follows the exact solution; the
# CSV cells and the TMD records of the same outputs agree with the printed
# values. A second case sets QI of the tied node, which is shown and moves
# nothing. Then statements that fail for naming the tied node say so, under
# CHECK, and a .PAR file without a case header ends with exit code 1.
# Sourced by tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags tiedpair

fresh
acd TIEDPAIR
mdb tiedpair TIEDPAIR
cat > TIEDPAIR.PAR <<'PAR'
$PARAMETERS, PARMONLY, CSV_ENTITIES=(T1, T2, QI2)
!INITIAL = 'Tied'
!INITIAL = 'Copy load'
CHANGE QI2 = 7
PAR
run
expect_exit 0 "tied pair"
if grep -q 'MESSAGE' out.txt; then fail "tied pair: a message box"; fi
for solution in SLGEAR SLGRDJ SLCRNC; do
  [ "$(grep -c "^ $solution TIME" out.txt)" -eq 22 ] || fail "$solution: eleven outputs a case"
done
# Printed: T2 = T1 digit for digit, T1 within TOL of the exact solution.
awk '
  $2 == "TIME" {
    t = $3; T1 = $5; T2 = $7
    if (T2 != T1) { print $1 " at " t ": T1 " T1 ", T2 " T2; bad = 1 }
    d = T1 - 10 * (1 - exp(-t / 1000)); if (d < 0) d = -d
    if (d > ($1 == "SLCRNC" ? 5e-5 : 2e-3)) { print $1 " at " t ": T1 " T1 " off the exact solution by " d; bad = 1 }
  }
  END { exit bad }' out.txt || fail "tied pair: printed outputs"
expect_file TIEDPAIR_PAR.csv "tied pair"
expect_file TIEDPAIR.TMD6 "tied pair"
/usr/bin/python3 - <<'PY' || fail "tied pair: CSV and TMD against the printed outputs"
import csv, h5py, sys
printed = [l.split() for l in open("out.txt") if l[1:7] in ("SLGEAR", "SLGRDJ", "SLCRNC") and l.split()[1] == "TIME"]
rows = list(csv.reader(open("TIEDPAIR_PAR.csv")))[3:]
ok = len(rows) == len(printed) == 66
for p, r in zip(printed, rows):
    case, time, T1, T2, QI2 = int(r[0]), float(r[2]), float(r[3]), float(r[4]), float(r[5])
    ok &= T1 == T2 and abs(time - float(p[2])) < 5e-3 and abs(T1 - float(p[4])) <= 1e-6 * max(1.0, abs(T1))
    ok &= QI2 == (3.0 if case == 1 else 7.0)
    if not ok:
        print("row", r, "printed", p)
        break
# Case 2 moves nothing: its rows repeat case 1's temperatures.
ok &= [r[2:5] for r in rows[:33]] == [r[2:5] for r in rows[33:]]
for k, name in enumerate(["TIEDPAIR.TMD"] + ["TIEDPAIR.TMD%d" % n for n in range(2, 7)]):
    d = h5py.File(name, "r")["AnalysisSet1/DataGroup1"]
    columns = [c.decode().rstrip() for c in h5py.File(name, "r")["AnalysisSet1/thermalNodesRealAttributes"][()]]
    T = d["thermalNodesRealData"][:, :, columns.index("Temperature")]
    lines = printed[11 * k:11 * (k + 1)]
    ok &= list(d["times"][()]) == [100.0 * i for i in range(11)]
    ok &= all(T[i, 0] == T[i, 1] and abs(T[i, 0] - float(lines[i][4])) <= 5e-9 for i in range(11))
    if not ok:
        print(name, T, lines)
        break
sys.exit(0 if ok else 1)
PY

# A statement naming a conductor the tied node does not have (node 2 has
# none; GL(1,3) is its master's) gets the plain message, not advice to name
# the master. Under CHECK a failure in an earlier case is counted (exit code
# 2); one in the last case ends the run of cases (exit code 1).
fresh
acd TIEDPAIR
mdb tiedpair TIEDPAIR
printf '%s\n' '$PARAMETERS, CHECK' '!INITIAL' 'SCALE GL(2,3) * 3' 'SCALE GL(1,3) * 3' '!INITIAL' 'CHANGE QI1 = 5' \
  > TIEDPAIR.PAR
run
expect_exit 2 "conductor of the tied node"
joined | grep -qF "No matching conductors found" || fail "conductor of the tied node: no message"
if joined | grep -qF "master's number"; then fail "conductor of the tied node: advice to name the master"; fi
[ "$(grep -c 'FAILURE' out.txt)" -eq 1 ] || fail "conductor of the tied node: one FAILURE"
if grep -qF 'PROGRAM FAILS' out.txt; then fail "conductor of the tied node: the run of cases stopped"; fi

fresh
acd TIEDPAIR
mdb tiedpair TIEDPAIR
printf '%s\n' '$PARAMETERS, CHECK' '!INITIAL' 'CHANGE QI1 = 5' '!INITIAL' 'CHANGE D2 = B' > TIEDPAIR.PAR
run
expect_exit 1 "status of the tied node"
joined | grep -qF "Attempt to change the status of a tied node" || fail "status of the tied node: no message"
joined | grep -qF "Node 2 in main model is tied to Node 1 in main model, its master" ||
  fail "status of the tied node: the tie not named"
expect_line " *** PROGRAM FAILS IN READING PARAMETERS FILE ***" "status of the tied node"

# A .PAR file needs a case header: with its $PARAMETERS line alone the base
# case runs and the end of the file is a read error.
fresh
acd TIEDPAIR
mdb tiedpair TIEDPAIR
echo '$PARAMETERS' > TIEDPAIR.PAR
run
expect_exit 1 "no case header"
[ "$(grep -c '^ SLCRNC TIME' out.txt)" -eq 11 ] || fail "no case header: the base case"
joined | grep -qF "Error reading from Parameter Case file" || fail "no case header: no read error"

# The run of the first test in the working directory, the printed output in
# the scratch folder: the input files, then the program.
run_tied_pair_here() {
  acd TIEDPAIR
  mdb tiedpair TIEDPAIR
  printf '%s\n' '$PARAMETERS, PARMONLY, CSV_ENTITIES=(T1, T2, QI2)' "!INITIAL = 'Tied'" "!INITIAL = 'Copy load'" \
    'CHANGE QI2 = 7' > TIEDPAIR.PAR
  "$prog" > "$scratch/out.txt" 2> "$scratch/err.txt"
  rc=$?
}

# On ext4, which keeps the blocks reserved past a file's end until the file
# is cut to its size, each of the six TMD files takes on disk what it holds
# (25,544 bytes), not the room reserved for its last record as well.
fresh
if ext4_folder "$scratch.ext4"; then
  cd "$scratch.ext4" && rm -rf ./* || fail "ext4 folder"
  run_tied_pair_here
  expect_exit 0 "tied pair on ext4"
  expect_tmd_on_disk "tied pair on ext4"
else
  echo "tiedpair: no ext4 folder could be had; the room on ext4 is left out"
fi

# The same run on disks of 20 to 64 KiB (tmpfs, where one can be mounted),
# which fill at the state snapshot, at the creation of the first TMD file, at
# its fixed content or at its first record: exit code 1 with one box; every
# TMD file left opens, and a box naming a TMD file gives the system's reason.
fresh
problems=""
for size in 20 32 40 64; do
  what="tied pair on a disk of $size KiB"
  tmpfs_folder "$scratch.disk" "$size" || { echo "tiedpair: no tmpfs could be mounted; the full disks are left out"; break; }
  cd "$scratch.disk" || fail "$what: tmpfs"
  run_tied_pair_here
  for f in *.TMD*; do
    [ ! -e "$f" ] || h5dump -H "$f" > /dev/null 2>&1 || fail "$what: $f ($(stat -c %s "$f") bytes) does not open"
  done
  cd "$scratch" && unmount_all
  expect_exit 1 "$what"
  [ "$(grep -c '| MESSAGE' out.txt)" -eq 1 ] || fail "$what: not one box"
  if grep -qF 'Sanitizer' err.txt; then fail "$what: $(grep -m1 Sanitizer err.txt)"; fi
  problem=$(sed -n 's/^@     Problem\.*: //p' out.txt)
  if [[ $problem == *.TMD* ]]; then expect_text 'I/O error 28: No space left on device' "$what"; fi
  problems+="$problem;"
done
# The sizes meet the file's creation, its fixed content and its first record.
if [ -n "$problems" ]; then
  for problem in "Failed to open file" "Failed to create datasets in" "Error writing data to"; do
    [[ $problems == *"$problem TIEDPAIR.TMD;"* ]] || fail "full disks: met $problems"
  done
fi

# The TMD name a link into a full disk (4 KiB free, then none): the file the
# run began at the link's end is deleted, as the box says, or opens; the run
# ends with exit code 1 and one box.
fresh
for free in 4 0; do
  what="tied pair through a link into a disk with $free KiB free"
  tmpfs_folder "$scratch.linked" 64 || { echo "tiedpair: no tmpfs could be mounted; the linked full disk is left out"; break; }
  head -c $(((64 - free) * 1024)) /dev/zero > "$scratch.linked/filler" 2>/dev/null
  cd "$scratch" && rm -rf ./* || fail "$what: scratch"
  ln -s "$scratch.linked/RESULTS.TMD" TIEDPAIR.TMD || fail "$what: the link"
  run_tied_pair_here
  expect_exit 1 "$what"
  [ "$(grep -c '| MESSAGE' out.txt)" -eq 1 ] || fail "$what: not one box"
  target="$scratch.linked/RESULTS.TMD"
  if grep -qF 'has been deleted' out.txt; then
    expect_no_file "$target" "$what"
  elif [ -e "$target" ]; then
    h5dump -H "$target" > /dev/null 2>&1 || fail "$what: $(stat -c %s "$target") bytes at the link's end that do not open"
  fi
  unmount_all
done
