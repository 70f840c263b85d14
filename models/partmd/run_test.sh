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

# The first case's TMD file cannot grow past 12 KiB (a file-size limit, the
# signal ignored, as on a full disk): a FATAL ERROR naming the file, exit code
# 1, and the run closes without crashing in the HDF5 library or leaking from
# it. Standard output and error pass through pipes, which the limit spares.
fresh
acd HEATPIPE
mdb heatpipe HEATPIPE
printf '%s\n' "\$PARAMETERS, TMD_ENTITIES = 'NODES'" "!FINAL = 'Cold case'" > HEATPIPE.PAR
( ( ( trap '' XFSZ; ulimit -f 12; exec "$prog" ); echo $? > rc.txt ) 2>&1 1>&3 | cat > err.txt ) 3>&1 | cat > out.txt
rc=$(cat rc.txt)
expect_exit 1 "TMD on a full disk"
expect_text '@@@@  FATAL ERROR' "TMD on a full disk"
expect_text 'Reference..........: (ParTmdBase,   4)' "TMD on a full disk"
if grep -q 'Sanitizer' err.txt; then fail "TMD on a full disk: $(grep -m1 Sanitizer err.txt)"; fi
expect_no_file HEATPIPE.COM "TMD on a full disk"
