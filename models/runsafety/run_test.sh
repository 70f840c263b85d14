# Whole runs of the decay model with parameter cases, stopped from outside:
# SIGTERM and SIGINT in the middle of a run of 5000 cases end it at its next
# VARIABLES1 with exit code 1 and a line naming the signal, every CSV row and
# every TMD file written whole, the scratch files deleted; a second run of the
# model in the folder ends at once without touching the first one's files;
# a run after a killed run starts normally. Sourced by
# tests/support/tools/run_model_test.sh.
check_flags decay

# par N: the .PAR file of N !INITIAL cases writing CSV rows of T1 and a TMD
# file each; every case repeats the base case.
par() {
  { echo "\$PARAMETERS,CSV_ENTITIES=(T1),TMD_ENTITIES='NODES'"; for ((i = 0; i < $1; i++)); do echo '!INITIAL'; done; } \
    > DECAY.PAR
}
# inputs N: a fresh folder with the model's files, written once, and par N.
saved="$scratch.inputs"
rm -rf "$saved" && mkdir -p "$saved" && (cd "$saved" && acd DECAY && mdb decay DECAY) || fail "inputs"
inputs() { fresh; cp "$saved"/DECAY.* . || fail "inputs"; par "$1"; }
# wait_until WHAT COMMAND...: until COMMAND succeeds, at most a minute.
wait_until() {
  local what=$1 i
  shift
  for ((i = 0; i < 1200; i++)); do
    "$@" && return 0
    sleep 0.05
  done
  [ -n "${pid:-}" ] && kill -KILL "$pid" 2> /dev/null
  fail "$what: waited a minute"
}
# start NAME: the model program in the background with its stop signals at
# their defaults (a script's background job would ignore SIGINT), output in
# NAME.out and NAME.err; its process id in pid and, once it has ended, its exit
# code in the file NAME.rc.
start() {
  rm -f "$1.pid" "$1.rc"
  (
    env --default-signal=HUP,INT,TERM "$prog" > "$1.out" 2> "$1.err" &
    echo $! > "$1.pid"
    wait $!
    echo $? > "$1.rc"
  ) &
  wait_until "$1: start" test -s "$1.pid"
  pid=$(cat "$1.pid")
}
# finish NAME: waits for the run started as NAME; its exit code in rc.
finish() {
  wait_until "$1: end" test -s "$1.rc"
  rc=$(cat "$1.rc")
  pid=""
}
# check_results WHAT [CASES]: the CSV file holds the header and whole rows
# only, each case's rows those of the base case, every case before the last
# complete (and CASES cases when given); each case's TMD file opens and holds
# one record per CSV row of the case, with the temperatures of those rows.
check_results() {
  CASES=${2:-} /usr/bin/python3 - <<'PY' || fail "$1: results"
import h5py, numpy as np, os, re, sys
text = open("DECAY_PAR.csv").read()
lines = text.split("\n")
if not text.endswith("\n") or lines[1:3] != ["", "Parameter case number,Parameter case name,Time,T1"]:
    sys.exit("CSV head or last line cut: %r" % text[-80:])
times = [" 0.0000E+00", " 1.0000E+02", " 2.0000E+02", " 3.0000E+02", " 4.0000E+02", " 5.0000E+02"]
values = [" 1.000000E+02", " 3.675725E+01", " 1.351096E+01", " 4.966257E+00", " 1.825460E+00", " 6.709889E-01"]
rows = {}
for line in lines[3:-1]:
    m = re.fullmatch(r"(\d+),(ORIGINAL|),( [0-9.E+-]{10}),( [0-9.E+-]{12})", line)
    if not m or (m.group(1) == "0") != (m.group(2) == "ORIGINAL"):
        sys.exit("CSV row not whole: %r" % line)
    rows.setdefault(int(m.group(1)), []).append((m.group(3), m.group(4)))
cases = sorted(rows)
if cases != list(range(len(cases))) or (os.environ["CASES"] and len(cases) != int(os.environ["CASES"])):
    sys.exit("CSV cases %s" % cases)
for k in cases:
    n = len(rows[k])
    if rows[k] != list(zip(times, values))[:n] or (k != cases[-1] and n != 6):
        sys.exit("CSV rows of case %d: %s" % (k, rows[k]))
    name = "DECAY_PAR%04d%s.TMD" % (k, "_ORIGINAL" if k == 0 else "")
    with h5py.File(name, "r") as f:
        d = f["AnalysisSet1/DataGroup1"]
        columns = [c.decode().rstrip() for c in f["AnalysisSet1/thermalNodesRealAttributes"][()]]
        T = d["thermalNodesRealData"][:, 0, columns.index("Temperature")]
        if list(d["times"][()]) != [float(t) for t, _ in rows[k]] or \
                not np.allclose(T, [float(v) for _, v in rows[k]], rtol=1e-6, atol=0):
            sys.exit("%s: times %s, T %s" % (name, d["times"][()], T))
PY
}

# A stop signal once the fourth case has begun: the run ends at its next
# VARIABLES1 as for the kill file.
for signal in TERM INT; do
  inputs 5000
  start stopped
  wait_until "SIG$signal: fourth case" test -e DECAY_PAR0003.TMD
  kill -s "$signal" "$pid"
  finish stopped
  expect_exit 1 "SIG$signal"
  [ "$(cat stopped.err)" = "Run stopped by SIG$signal" ] || fail "SIG$signal: error output $(cat stopped.err)"
  check_results "SIG$signal"
  expect_no_file DECAY.COM "SIG$signal"
  expect_no_file DECAY.DMP "SIG$signal"
  expect_no_file DECAY_PAR4999.TMD "SIG$signal"
  tail -1 DECAY.MON | grep -q ',  EXIT$' || fail "SIG$signal: monitor EXIT row"
done

# folder: the names, sizes, times and contents of the model's files.
folder() { ls -l --time-style=full-iso DECAY*; md5sum DECAY*; }

# A second run while the first is held in its base case's first output: it
# ends at once, and the first goes on to its end with all its rows.
inputs 3
touch PAUSE
start first
wait_until "second run: first run's output" test -e PAUSED
folder > before.lst
run
expect_exit 1 "second run"
grep -qxF 'The files of model DECAY are in use by another run in this folder (it holds DECAY.lock): this run ends without touching them' \
  err.txt || fail "second run: error output $(cat err.txt)"
[ ! -s out.txt ] || fail "second run: printed output"
folder > after.lst
cmp -s before.lst after.lst || fail "second run: the first run's files changed: $(diff before.lst after.lst)"
rm PAUSE
finish first
expect_exit 0 "first run"
check_results "first run" 4

# A run killed in its base case leaves its scratch files and no lock: the next
# run starts and ends normally.
inputs 3
touch PAUSE
start killed
wait_until "killed run: output" test -e PAUSED
kill -s KILL "$pid"
finish killed
rm PAUSE PAUSED
expect_file DECAY.COM "killed run"
run
expect_exit 0 "run after a killed run"
check_results "run after a killed run" 4
expect_no_file DECAY.COM "run after a killed run"
expect_no_file DECAY.DMP "run after a killed run"
rm -rf "$saved"
