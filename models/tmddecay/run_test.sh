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

# A named pipe in place of any file the run opens is refused before it is
# opened (an open of a pipe waits for ever), with a box naming the file and
# why: exit code 1, at once. One line a file: the pipe, the .PAR line that
# makes the run open it (none: no .PAR file), the text naming it. Each line
# runs in a folder of its own with copies of the inputs.
fresh
acd DECAY
mdb decay DECAY
/usr/bin/python3 "$model_dir/../../tests/output/tmd_loadt_fixture.py" . || fail "fixture TMD files"
mkdir inputs && mv DECAY.acd DECAY.MDB DECAYSTART.TMD inputs/ || fail "inputs"
while IFS='|' read -r pipe par named; do
  rm -rf "$scratch/run" && cp -r "$scratch/inputs" "$scratch/run" && cd "$scratch/run" || fail "folder for $pipe"
  rm -f "$pipe" && mkfifo "$pipe"
  if [ -n "$par" ]; then echo "$par" > DECAY.PAR; fi
  timeout 20 "$prog" > ../out.txt 2> ../err.txt < /dev/null
  rc=$?
  cd "$scratch" || exit 1
  expect_exit 1 "pipe $pipe"
  expect_text "$named" "pipe $pipe"
  expect_text 'The file is not a regular file' "pipe $pipe"
done <<'TABLE'
DECAY.acd||ACD file name: DECAY.acd
DECAYSTART.TMD||TMD file name: DECAYSTART.TMD
DECAY.MON||File name = "DECAY.MON"
DECAY.TRA||File name = "DECAY.TRA"
DECAY.DMP||File name = "DECAY.DMP"
DECAY.TMD||Failed to open file DECAY.TMD
DECAY_PAR.csv|$PARAMETERS, CSV_ENTITIES=(T1)|File name = "DECAY_PAR.csv"
DECAY_PAR0000_ORIGINAL.GFF|$PARAMETERS, GFF_ENTITIES='NODES'|File name = "DECAY_PAR0000_ORIGINAL.GFF"
DECAY_PAR0000_ORIGINAL.TMD|$PARAMETERS, TMD_ENTITIES='NODES'|DECAY_PAR0000_ORIGINAL.TMD
TABLE
