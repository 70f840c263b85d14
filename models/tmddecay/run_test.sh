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
