# Whole run of TMD records whose later calls select other nodes or other
# entities in the same number: each such record is refused with a FAILURE
# and the run ends with exit code 2; the files hold the first selection's
# values only (TS.TMD node 1's 50 at times 0 and 2, never node 2's 20, so
# that LOADT at time 1 gives T1 50; TC.TMD temperatures only), and a
# basename whose calls agree keeps every record. Sourced by
# tests/support/tools/run_model_test.sh.
check_flags twonode

fresh
acd TWONODE
mdb twonode TWONODE
run
expect_exit 2 "changed selections"
[ "$(grep -c '(DmptmdReal,   7)' out.txt)" -eq 2 ] || fail "changed selections: not two refusals"
joined | grep -qF 'Record does not fit file TS.TMD' || fail "changed selections: TS.TMD not refused"
joined | grep -qF 'Record does not fit file TC.TMD' || fail "changed selections: TC.TMD not refused"
expect_line 'T1   5.0000E+01' "LOADT of TS.TMD"
/usr/bin/python3 - <<'PY' || fail "changed selections: the TMD files read back"
import h5py, sys
ok = True
for name, times, columns, rows in (("TS.TMD", [0, 2], ["Temperature"], [[[50.0]], [[50.0]]]),
                                   ("TC.TMD", [0, 2], ["Temperature"], [[[50.0], [20.0]]] * 2),
                                   ("TT.TMD", [0, 1, 2], ["Temperature", "Capacitance"],
                                    [[[50.0, 400.0], [20.0, 0.0]]] * 3)):
    f = h5py.File(name, "r")
    got = (list(f["AnalysisSet1/DataGroup1/times"][()]),
           [c.decode().rstrip() for c in f["AnalysisSet1/thermalNodesRealAttributes"][()]],
           f["AnalysisSet1/DataGroup1/thermalNodesRealData"][()].tolist())
    if got != (times, columns, rows):
        print(name, got)
        ok = False
sys.exit(0 if ok else 1)
PY
