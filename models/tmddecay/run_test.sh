# Whole run of the decay model reading its start temperature from a TMD file
# written by h5py (50 at time 5) and writing TMD files from OUTPUTS: DECAY.TMD
# holds the outputs 0 to 500 s of the first solution with T = 50 (0.95 /
# 1.05)^(t / 10), DECAY.TMD2 ("Solution number 2") those of the second, from
# 100, 0 to 200 s. Read back with h5py. Sourced by tests/support/tools/run_model_test.sh.
check_flags decay

fresh
acd DECAY
mdb decay DECAY
/usr/bin/python3 "$model_dir/../../tests/output/tmd_loadt_fixture.py" . || fail "fixture TMD files"
run
expect_exit 0 "tmddecay"
expect_file DECAY.TMD "tmddecay"
expect_file DECAY.TMD2 "tmddecay"
if grep -q 'MESSAGE' out.txt; then fail "tmddecay: a message box"; fi
/usr/bin/python3 - <<'PY' || fail "tmddecay: the TMD files read back"
import h5py, numpy as np, sys
ok = True
for name, end, number, start in (("DECAY.TMD", 500, 1, 50), ("DECAY.TMD2", 200, 2, 100)):
    f = h5py.File(name, "r")
    d = f["AnalysisSet1/DataGroup1"]
    times = d["times"][()]
    ok &= list(times) == list(np.arange(0.0, end + 1, 100.0))
    ok &= d.attrs["Description"][0].decode().rstrip() == "Solution number %d" % number
    columns = [c.decode().rstrip() for c in f["AnalysisSet1/thermalNodesRealAttributes"][()]]
    T = d["thermalNodesRealData"][:, 0, columns.index("Temperature")]
    ok &= np.allclose(T, start * (0.95 / 1.05) ** (times / 10), rtol=1e-12, atol=0)
    gl = d["conductorDataGL"][()]
    ok &= gl.shape == (len(times), 1, 2) and np.all(gl[:, 0, 0] == 10.0) and np.all(gl[:, 0, 1] == 1.0)
    if not ok:
        print(name, times, T, gl)
sys.exit(0 if ok else 1)
PY

# A named pipe, a directory or a socket in place of a file the run opens is
# refused before it is opened (an open of a pipe waits for ever), and so is a
# device in place of the state snapshot, which the run reads back: exit code
# 1, at once, with a box naming the file and saying what it is. No box comes
# twice, and HDF5 prints nothing of its own on standard error (a TMD file in
# a folder that does not exist fails inside HDF5, whose box gives the
# system's error, and the link in its place stays). One line a file: what
# takes its place, the file, the .PAR line that makes the run open it (none:
# no .PAR file), the text naming it. Each line runs in a folder of its own
# with copies of the inputs.
fresh
acd DECAY
mdb decay DECAY
/usr/bin/python3 "$model_dir/../../tests/output/tmd_loadt_fixture.py" . || fail "fixture TMD files"
mkdir inputs && mv DECAY.acd DECAY.MDB DECAYSTART.TMD inputs/ || fail "inputs"
while IFS='|' read -r kind file par named; do
  what="$kind $file"
  rm -rf "$scratch/run" && cp -r "$scratch/inputs" "$scratch/run" && cd "$scratch/run" || fail "folder for $what"
  rm -f "$file"
  case $kind in
    pipe) mkfifo "$file" && why='The file is not a regular file (a named pipe) and is not' ;;
    folder) mkdir "$file" && why='The file is not a regular file (a directory) and is not' ;;
    socket)
      /usr/bin/python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$file" &&
        why='The file is not a regular file (a socket) and is not read' ;;
    null)
      ln -s /dev/null "$file" &&
        why='The file is not a regular file (a character device) and cannot keep what the run writes to read it back' ;;
    nowhere) ln -s no/such/folder/"$file" "$file" && why='I/O error 2: No such file or directory' ;;
  esac || fail "$what: cannot make it"
  if [ -n "$par" ]; then echo "$par" > DECAY.PAR; fi
  # A run blocked on a pipe uses no processor time: its guard is wall time,
  # over a hundred times what the refusal takes.
  timeout 120 "$prog" > ../out.txt 2> ../err.txt < /dev/null
  rc=$?
  [ -e "$scratch/run/$file" ] || [ -L "$scratch/run/$file" ] || fail "$what: removed"
  cd "$scratch" || exit 1
  expect_exit 1 "$what"
  joined | grep -qF -- "$named" || fail "$what: no text '$named'"
  joined | grep -qF -- "$why" || fail "$what: no text '$why'"
  # Each box without its numbered first row.
  twice=$(awk '/\| MESSAGE/ { box = ""; inside = 1; next } inside && /^@-+$/ { print box; inside = 0 }
    inside { box = box $0 }' out.txt | sort | uniq -d)
  [ -z "$twice" ] || fail "$what: a box shown twice: $twice"
  if grep -q 'HDF5' err.txt; then fail "$what: HDF5's own errors on standard error"; fi
done <<'TABLE'
pipe|DECAY.acd||ACD file name: DECAY.acd
pipe|DECAYSTART.TMD||TMD file name: DECAYSTART.TMD
pipe|DECAY.MON||File name = "DECAY.MON"
pipe|DECAY.TRA||File name = "DECAY.TRA"
pipe|DECAY.DMP||File name = "DECAY.DMP"
pipe|DECAY.TMD||Failed to open file DECAY.TMD
pipe|DECAY_PAR.csv|$PARAMETERS, CSV_ENTITIES=(T1)|File name = "DECAY_PAR.csv"
pipe|DECAY_PAR0000_ORIGINAL.GFF|$PARAMETERS, GFF_ENTITIES='NODES'|File name = "DECAY_PAR0000_ORIGINAL.GFF"
pipe|DECAY_PAR0000_ORIGINAL.TMD|$PARAMETERS, TMD_ENTITIES='NODES'|DECAY_PAR0000_ORIGINAL.TMD
folder|DECAY.MDB||File name = "DECAY.MDB"
folder|DECAY.PAR||File name = "DECAY.PAR"
folder|DECAY.acd||ACD file name: DECAY.acd
folder|DECAYSTART.TMD||TMD file name: DECAYSTART.TMD
folder|DECAY.TRA||File name = "DECAY.TRA"
folder|DECAY.TMD||Failed to open file DECAY.TMD
folder|DECAY_PAR0000_ORIGINAL.GFF|$PARAMETERS, GFF_ENTITIES='NODES'|File name = "DECAY_PAR0000_ORIGINAL.GFF"
folder|DECAY_PAR0000_ORIGINAL.TMD|$PARAMETERS, TMD_ENTITIES='NODES'|DECAY_PAR0000_ORIGINAL.TMD
socket|DECAY.acd||ACD file name: DECAY.acd
null|DECAY.COM|$PARAMETERS, CSV_ENTITIES=(T1)|File name = "DECAY.COM"
nowhere|DECAY.TMD||Failed to open file DECAY.TMD
TABLE
