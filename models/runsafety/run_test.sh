# Whole runs of the decay model with parameter cases, stopped from outside:
# SIGTERM and SIGINT in the middle of a run of 5000 cases end it at its next
# VARIABLES1 with exit code 1 and a line naming the signal, every CSV row, GFF
# record and TMD file written whole, the scratch files deleted; the same
# signal a second time ends it at once, even while it is blocked writing to a
# reader that stopped reading, and leaves no CSV row or GFF record in part; a
# closed output pipe ends it through its close; a second run of the model in
# the folder ends at once without touching the first one's files; a run after
# a killed run starts normally. Sourced by tests/support/tools/run_model_test.sh.
check_flags decay

# par N: the .PAR file of N !INITIAL cases writing CSV rows of T1, a TMD file
# and a GFF file each; every case repeats the base case.
par() {
  {
    echo "\$PARAMETERS,CSV_ENTITIES=(T1),TMD_ENTITIES='NODES',GFF_ENTITIES=''"
    for ((i = 0; i < $1; i++)); do echo '!INITIAL'; done
  } > DECAY.PAR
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
# start NAME [OUTPUT]: the model program in the background with its stop
# signals and SIGPIPE at their defaults (a script's background job would
# ignore SIGINT), output in OUTPUT (else NAME.out) and NAME.err; its process
# id in pid and, once it has ended, its exit code in the file NAME.rc.
start() {
  rm -f "$1.pid" "$1.rc"
  (
    env --default-signal=HUP,INT,TERM,PIPE "$prog" > "${2:-$1.out}" 2> "$1.err" &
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
# check_results WHAT [CASES [PART]]: the CSV file holds the header and whole
# rows only, each case's rows those of the base case, every case before the
# last complete (and CASES cases when given); every GFF file is empty or holds
# its header and whole time records, those of the base case. Each case's GFF
# and TMD file holds one record per CSV row of the case, the TMD with the
# temperatures of those rows. PART: a run ended at once, with no close: the
# last case's GFF file may hold the record whose CSV row was not yet written,
# the next case's GFF file its first record, and the TMD files are not read.
check_results() {
  CASES=${2:-} PART=${3:-} /usr/bin/python3 - <<'PY' || fail "$1: results"
import glob, h5py, numpy as np, os, re, sys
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
# The GFF time records of the base case: node MASS, node SINK, conductor GL.
zeros = " 0.0" * 14
gff_records = [['1 %s 1 1 1 "MASS" %s 1000.00%s' % (t, T, zeros), '1 %s 1 2 2 "SINK" 0.0 0.0%s' % (t, zeros),
                "2 %s 1 1 1 1 1 2 1 10.0000 1" % t]
               for t, T in [("0.00000", "100.000"), ("100.000", "36.7573"), ("200.000", "13.5110"),
                            ("300.000", "4.96626"), ("400.000", "1.82546"), ("500.000", "0.670989")]]
part = os.environ["PART"] != ""
for name in sorted(glob.glob("DECAY_PAR*.GFF")):
    k = int(name[9:13])
    text = open(name).read()
    head, end, body = text.partition("End_Header\n")
    if text == "" and part:
        continue
    if not head.startswith("Description: GFF output") or not end or (body and not body.endswith("\n")):
        sys.exit("%s: header or last line cut: %r" % (name, text[-80:]))
    got = body.split("\n")[:-1]
    n = len(got) // 3
    if len(got) % 3 != 0 or n > 6 or got != sum(gff_records[:n], []):
        sys.exit("%s: records not whole: %r" % (name, body[-200:]))
    csv_rows = len(rows.get(k, []))
    if not (n == csv_rows or (part and k in (cases[-1], cases[-1] + 1) and n == csv_rows + 1)):
        sys.exit("%s: %d records, %d CSV rows" % (name, n, csv_rows))
for k in cases:
    if part:
        break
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

# A burst of SIGTERM as fast as the shell sends them, from a moment anywhere
# in the fourth case on: the second signal that the run takes ends it at
# once, wherever it is (mostly before its next VARIABLES1), and no CSV row or
# GFF record is left in part.
for try in 1 2 3 4; do
  inputs 5000
  start burst
  wait_until "burst $try: fourth case" test -e DECAY_PAR0003.TMD
  sleep "0.00$((RANDOM % 10))"
  while kill -s TERM "$pid" 2> /dev/null && [ ! -s burst.rc ]; do :; done
  finish burst
  expect_exit 1 "burst $try"
  grep -qxE 'Run (stopped by SIGTERM|ended at once by a second SIGTERM)' burst.err ||
    fail "burst $try: error output $(cat burst.err)"
  check_results "burst $try" "" part
done

# sigterm_taken: the SIGTERM sent last is no longer pending: the run has
# taken it, and another is a second one.
sigterm_taken() {
  local key mask
  while read -r key mask; do
    case $key in SigPnd: | ShdPnd:) (((0x$mask & 0x4000) != 0)) && return 1 ;; esac
  done < "/proc/$pid/status"
  return 0
}
# A reader that has stopped reading: the run fills the pipe and waits in its
# write. Two SIGTERMs end it at once, not when the reader ends.
inputs 5000
mkfifo stdout.pipe
sleep 120 < stdout.pipe &
reader=$!
start blocked stdout.pipe
# Blocked in a pipe write, as the kernel tells, or else as the CSV file
# tells: no new row for a second.
csv_size="" still=0
blocked_in_write() {
  grep -q pipe_write "/proc/$pid/wchan" 2> /dev/null && return 0
  local size
  size=$(stat -c %s DECAY_PAR.csv 2> /dev/null)
  if [ "$size" = "$csv_size" ]; then ((++still >= 20)) && return 0; else still=0; fi
  csv_size=$size
  return 1
}
wait_until "blocked run: its write" blocked_in_write
kill -s TERM "$pid"
wait_until "blocked run: the first SIGTERM" sigterm_taken
kill -s TERM "$pid"
for ((i = 0; i < 200; i++)); do
  [ -s blocked.rc ] && break
  sleep 0.05
done
kill "$reader"
[ -s blocked.rc ] || { kill -s KILL "$pid"; fail "blocked run: still running 10 s after the second SIGTERM"; }
finish blocked
expect_exit 1 "blocked run"
[ "$(tail -1 blocked.err)" = "Run ended at once by a second SIGTERM" ] ||
  fail "blocked run: error output $(cat blocked.err)"
check_results "blocked run" "" part

# Standard output read by a reader that ends (head): the run's next write
# fails and it ends as for any output lost, through its close, exit code 1.
inputs 5000
env --default-signal=PIPE "$prog" 2> err.txt | head -1 > /dev/null
rc=${PIPESTATUS[0]}
expect_exit 1 "closed pipe"
grep -qxF 'Output lost: cannot write to standard output: Ending the run: I/O error 32: Broken pipe' err.txt ||
  fail "closed pipe: error output $(cat err.txt)"
check_results "closed pipe"
expect_no_file DECAY.COM "closed pipe"
expect_no_file DECAY.DMP "closed pipe"
tail -1 DECAY.MON | grep -q ',  EXIT$' || fail "closed pipe: monitor EXIT row"

# Ctrl-C on a run whose output goes through tee: SIGINT reaches both, tee
# ends, and the run, held in an output of its fourth case or later until tee
# has gone, stops at its next VARIABLES1 and finds its output pipe closed
# when it writes the printed output it still holds (or, held in the last
# output of a case, when the next case's heading fills its buffer).
inputs 5000
rm -f tee.pid group.pid tee.rc
setsid bash -c 'echo $$ > group.pid
  env --default-signal=INT,PIPE "$0" 2> tee.err | { echo $BASHPID > tee.pid; exec env --default-signal=INT tee tee.out > /dev/null; }
  echo "${PIPESTATUS[0]}" > tee.rc' "$prog" &
wait_until "Ctrl-C: fourth case" test -e DECAY_PAR0003.TMD
touch PAUSE
wait_until "Ctrl-C: output held" test -e PAUSED
wait_until "Ctrl-C: tee" test -s tee.pid
kill -s INT -- "-$(cat group.pid)"
wait_until "Ctrl-C: tee ended" eval '! kill -0 "$(cat tee.pid)" 2> /dev/null'
rm PAUSE
wait_until "Ctrl-C: end" test -s tee.rc
rc=$(cat tee.rc)
expect_exit 1 "Ctrl-C"
grep -qxE 'Run stopped by SIGINT|Output lost: cannot write to standard output.*' <(head -1 tee.err) ||
  fail "Ctrl-C: error output $(cat tee.err)"
check_results "Ctrl-C"
expect_no_file DECAY.COM "Ctrl-C"
tail -1 DECAY.MON | grep -q ',  EXIT$' || fail "Ctrl-C: monitor EXIT row"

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
# A file-size limit (ulimit -f) fails the write that would pass it instead of
# killing the run: the run ends through its close, exit code 1, with the
# lost-output box naming the file. The CSV rows, four cells each, outgrow the
# monitor, so the CSV file meets the limit first, in the middle of a row: it
# is cut back to its last whole row.
inputs 0
echo "\$PARAMETERS,CSV_ENTITIES=(T1,C1,T2,C2)" > DECAY.PAR
for ((i = 0; i < 5000; i++)); do echo '!INITIAL'; done >> DECAY.PAR
bash -c 'ulimit -f 32; exec env --default-signal=XFSZ "$0"' "$prog" 2> err.txt | cat > out.txt
rc=${PIPESTATUS[0]}
expect_exit 1 "file-size limit"
expect_line '@     Problem............: Output lost: cannot write to DECAY_PAR.csv' "file-size limit"
expect_line '@     Info...............: I/O error 27: File too large' "file-size limit"
[ ! -s err.txt ] || fail "file-size limit: error output $(cat err.txt)"
/usr/bin/python3 - <<'PY' || fail "file-size limit: CSV rows"
import re, sys
text = open("DECAY_PAR.csv").read()
lines = text.split("\n")
cell = r" -?[0-9]\.[0-9]{6}E[+-][0-9]{2}"
rows = [l for l in lines[3:-1] if re.fullmatch(r"\d+,(ORIGINAL|), [0-9.E+-]{10}" + 4 * ("," + cell), l)]
if not text.endswith("\n") or len(rows) != len(lines) - 4 or len(rows) < 6 or len(text) > 32 * 1024:
    sys.exit("%d rows, %d bytes, last line %r" % (len(rows), len(text), text[-80:]))
PY
expect_no_file DECAY.COM "file-size limit"
expect_no_file DECAY.DMP "file-size limit"
tail -1 DECAY.MON | grep -q ',  EXIT$' || fail "file-size limit: monitor EXIT row"

# A run started without one of its standard streams has /dev/null in its
# place: no file of the run takes that slot, the lock file stays empty and
# the model data base as it was, and the run ends as it would otherwise.
for closed in '>&-' '2>&-' '<&-' '<&- >&- 2>&-'; do
  inputs 1
  md5sum DECAY.MDB > mdb.md5
  eval "\"\$prog\" > out.txt 2> err.txt $closed"
  rc=$?
  expect_exit 0 "$closed"
  [ ! -s DECAY.lock ] || fail "$closed: the lock file holds $(head -c 200 DECAY.lock)"
  md5sum -c --quiet mdb.md5 || fail "$closed: the model data base changed"
  case $closed in
    '2>&-' | '<&-') expect_text '# Type: !INITIAL' "$closed" ;;
    *) [ ! -s out.txt ] || fail "$closed: printed output reached out.txt" ;;
  esac
  check_results "$closed" 2
  expect_no_file DECAY.DMP "$closed"
done
rm -rf "$saved"
