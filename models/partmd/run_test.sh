# Whole runs of the heat-pipe model solving its steady state twice, with the
# parameter-case option TMD_ENTITIES: each case writes its own TMD file, and
# the second solution of a case, at the same time, the case's .TMD2. Read back
# with h5py. Sourced by tests/support/tools/run_model_test.sh.
check_flags heatpipe

fresh
acd HEATPIPE
mdb heatpipe HEATPIPE
printf '%s\n' "\$PARAMETERS, TMD_ENTITIES = 'NODES'" "!FINAL = 'Cold case'" "CHANGE QI1 = 30" > HEATPIPE.PAR
run
expect_exit 0 "TMD_ENTITIES"
if grep -q 'MESSAGE' out.txt; then fail "TMD_ENTITIES: a message box"; fi
for base in HEATPIPE_PAR0000_ORIGINAL HEATPIPE_PAR0001_Cold-case; do
  expect_file "$base.TMD" "TMD_ENTITIES"
  expect_file "$base.TMD2" "TMD_ENTITIES"
  expect_no_file "$base.TMD3" "TMD_ENTITIES"
done
/usr/bin/python3 - <<'PY' || fail "TMD_ENTITIES: the TMD files read back"
import h5py, numpy as np, sys
ok = True
for base, case, title, pipe in (("HEATPIPE_PAR0000_ORIGINAL", 0, "ORIGINAL", 50.0),
                                ("HEATPIPE_PAR0001_Cold-case", 1, "Cold case", 35.0)):
    for name in (base + ".TMD", base + ".TMD2"):
        f = h5py.File(name, "r")
        d = f["AnalysisSet1/DataGroup1"]
        a = d.attrs.get_id("Description")
        description = np.empty(a.shape, a.dtype)
        a.read(description, mtype=a.get_type())
        expected = ("Parameter case %d %s" % (case, title)).ljust(100)
        columns = [c.decode().rstrip() for c in f["AnalysisSet1/thermalNodesRealAttributes"][()]]
        T = d["thermalNodesRealData"][:, :, columns.index("Temperature")]
        good = (description[0].decode() == expected and list(d["times"][()]) == [0.0]
                and np.allclose(T, [[pipe, 20.0]], rtol=1e-9, atol=0)
                and not any(k.startswith("conductorData") for k in d.keys()))
        if not good:
            print(name, repr(description[0]), d["times"][()], T, list(d.keys()))
        ok &= good
sys.exit(0 if ok else 1)
PY

# The first case's TMD file cannot grow past 12 KiB, then 40 KiB (a
# file-size limit, the signal ignored, as on a full disk): a FATAL ERROR
# naming the file and the system's error, exit code 1, and the run closes without crashing in the
# HDF5 library or leaking from it. At 12 KiB the file's fixed content does
# not fit: the file, which may claim what it does not hold, is deleted. At
# 40 KiB the first record has no room: it is not begun, and the file opens
# with its fixed content and no record. Standard output and error pass
# through pipes, which the limit spares.
# A run that ended with exit code 1 and a single message box.
ends_with_one_box() {
  expect_exit 1 "$1"
  [ "$(grep -c '| MESSAGE' out.txt)" -eq 1 ] || fail "$1: not one box"
}
# run_past_limit KIB: the program under a file-size limit of KIB KiB, the
# signal ignored; printed output in out.txt, standard error in err.txt.
run_past_limit() {
  ( ( ( trap '' XFSZ; ulimit -f "$1"; exec "$prog" ); echo $? > rc.txt ) 2>&1 1>&3 | cat > err.txt ) 3>&1 |
    cat > out.txt
  rc=$(cat rc.txt)
}
# The inputs of a run whose base case and one !FINAL case each write a TMD
# file of the nodes.
cold_case_inputs() {
  acd HEATPIPE
  mdb heatpipe HEATPIPE
  printf '%s\n' "\$PARAMETERS, TMD_ENTITIES = 'NODES'" "!FINAL = 'Cold case'" > HEATPIPE.PAR
}
while read -r limit message left; do
  what="TMD past a limit of $limit KiB"
  fresh
  cold_case_inputs
  run_past_limit "$limit"
  ends_with_one_box "$what"
  expect_text '@@@@  FATAL ERROR' "$what"
  expect_text "Reference..........: (ParTmdBase,   $message)" "$what"
  expect_text "$left" "$what"
  expect_text 'I/O error 27: File too large' "$what"
  if grep -q 'Sanitizer' err.txt; then fail "$what: $(grep -m1 Sanitizer err.txt)"; fi
  expect_no_file HEATPIPE.COM "$what"
  if [ "$message" -eq 3 ]; then expect_no_file HEATPIPE_PAR0000_ORIGINAL.TMD "$what"; fi
done <<'TABLE'
12 3 The file is unusable and has been deleted
40 4 File too large
TABLE
/usr/bin/python3 - <<'PY' || fail "TMD past a limit of 40 KiB: the file left"
import h5py, sys
f = h5py.File("HEATPIPE_PAR0000_ORIGINAL.TMD", "r")
sys.exit(0 if f["AnalysisSet1/DataGroup1/times"].shape == (0,) else 1)
PY

# The same 12 KiB limit with the first case's TMD name a link into another
# folder, where an older file of that name may lie: the file the run began at
# the link's end is deleted, as the box says, and the link stays.
for older in none results; do
  what="TMD through a link past a limit of 12 KiB ($older)"
  fresh
  cold_case_inputs
  mkdir kept && ln -s kept/RESULTS.TMD HEATPIPE_PAR0000_ORIGINAL.TMD || fail "$what: the link"
  if [ "$older" = results ]; then head -c 5000 /dev/zero > kept/RESULTS.TMD; fi
  run_past_limit 12
  ends_with_one_box "$what"
  expect_text "Reference..........: (ParTmdBase,   3)" "$what"
  expect_text 'The file is unusable and has been deleted' "$what"
  [ -L HEATPIPE_PAR0000_ORIGINAL.TMD ] || fail "$what: the link removed"
  expect_no_file kept/RESULTS.TMD "$what"
done

# Outputs: a reference run of twelve !INITIAL cases writing TMD files.
twelve_cases() {
  acd HEATPIPE
  mdb heatpipe HEATPIPE
  { echo "\$PARAMETERS, TMD_ENTITIES = ' '"; for i in $(seq 1 12); do echo "!INITIAL = 'Case $i'"; done; } > HEATPIPE.PAR
}
reference="$scratch.reference" disk="$scratch.disk"
rm -rf "$reference" && mkdir -p "$reference" "$disk" || fail "folders"
fresh
twelve_cases
run
expect_exit 0 "twelve cases"
mv ./*.TMD* "$reference/" || fail "twelve cases: no TMD files"

# The same run on a disk that fills (a small tmpfs, where it can be
# mounted): exit code 1 with the TMD file's box, and every TMD file left
# holds records equal to the reference run's first ones; the progress
# monitor's rows are whole.
# run_on_disk WHAT: the program run in the tmpfs folder, its printed output
# in the scratch folder, where it ends with one box.
run_on_disk() {
  "$prog" > "$scratch/out.txt" 2> "$scratch/err.txt"
  rc=$?
  cd "$scratch" || exit 1
  ends_with_one_box "$1"
}
if tmpfs_folder "$disk" 160; then
  cd "$disk" || fail "tmpfs"
  twelve_cases
  run_on_disk "full disk"
  expect_text '@@@@  FATAL ERROR' "full disk"
  /usr/bin/python3 - "$reference" "$disk" <<'PY' || fail "full disk: TMD files left"
import glob, h5py, numpy as np, os, sys
reference, disk = sys.argv[1:]
ok = True
for path in sorted(glob.glob(os.path.join(disk, "*.TMD*"))):
    d = h5py.File(path, "r")["AnalysisSet1/DataGroup1"]
    r = h5py.File(os.path.join(reference, os.path.basename(path)), "r")["AnalysisSet1/DataGroup1"]
    n = d["times"].shape[0]
    for name in r:
        if not np.array_equal(d[name][()], r[name][:n]):
            print(path, name, d[name][()], r[name][:n])
            ok = False
sys.exit(0 if ok else 1)
PY
  awk -F, 'NR == 1 { n = NF } NF != n && $2 != "  EXIT" { exit 1 }' "$disk/HEATPIPE.MON" ||
    fail "full disk: a monitor row in part"

  # The state snapshot on a disk with two pages left, one for the monitor:
  # one box, the snapshot's, before the base case solves anything.
  cd "$disk" && rm -f ./* || fail "tmpfs"
  acd HEATPIPE
  mdb heatpipe HEATPIPE
  printf '%s\n' "\$PARAMETERS" "!INITIAL = 'Again'" > HEATPIPE.PAR
  free=$(df -B1 --output=avail . | tail -1)
  fallocate -l $((free - 8192)) filler || fail "snapshot on a full disk: filler"
  run_on_disk "snapshot on a full disk"
  expect_text 'Output lost: cannot write to HEATPIPE.COM' "snapshot on a full disk"
  expect_text 'I/O error 28: No space left on device' "snapshot on a full disk"
  if grep -q 'MODULE SOLVFM' out.txt; then fail "snapshot on a full disk: the base case ran"; fi
  [ ! -e "$disk/HEATPIPE.COM" ] || fail "snapshot on a full disk: HEATPIPE.COM left"
  unmount_all
else
  echo "partmd: no tmpfs could be mounted; the full-disk run is left out"
fi

# The state snapshot past the file-size limit (1 KiB, which the monitor's
# header fits): the lost-output box naming it, alone, before the base case
# solves anything, exit code 1, and no snapshot left.
fresh
acd HEATPIPE
mdb heatpipe HEATPIPE
printf '%s\n' "\$PARAMETERS" "!INITIAL = 'Again'" > HEATPIPE.PAR
run_past_limit 1
ends_with_one_box "snapshot past the limit"
expect_text 'Output lost: cannot write to HEATPIPE.COM' "snapshot past the limit"
expect_text 'I/O error 27: File too large' "snapshot past the limit"
if grep -q 'MODULE SOLVFM' out.txt; then fail "snapshot past the limit: the base case ran"; fi
expect_no_file HEATPIPE.COM "snapshot past the limit"
