# Whole runs of the minimal model program: start-up, close and exit codes.
# Sourced by tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags minimal

# No model data base: the set-up failure text, exit code 1, and a line on
# standard error naming the file and why.
fresh
acd MINIMAL
run
expect_exit 1 "missing MDB"
expect_line ' *** PROGRAM FAILS TO FIND OR LOAD FROM DATABASE ***' "missing MDB"
expect_line '       *** CONTACT VARNOK CENTRAL SUPPORT ***' "missing MDB"
expect_no_file MINIMAL.MON "missing MDB"
[ "$(cat err.txt)" = 'Model data base MINIMAL.MDB cannot be opened: No such file or directory' ] ||
  fail "missing MDB: error output $(cat err.txt)"

# A run that reaches its end: exit code 0, scratch file deleted, monitor
# closed, and the trace of an earlier run gone from the trace file, which
# this run leaves empty (it traces nothing).
fresh
acd MINIMAL
mdb minimal MINIMAL
echo 'a message box of an earlier run' > MINIMAL.TRA
run
expect_exit 0 "normal run"
expect_no_file MINIMAL.DMP "normal run"
expect_file MINIMAL.TRA "normal run"
[ ! -s MINIMAL.TRA ] || fail "normal run: the trace file keeps an earlier run's text"
head -1 MINIMAL.MON | grep -q '^RealTime,Status,MODULE,SOLVER,' || fail "normal run: monitor header"
tail -1 MINIMAL.MON | grep -Eq '^[0-9]{2}:[0-9]{2}:[0-9]{2},  EXIT$' || fail "normal run: monitor EXIT row"

# The kill file ends the run at the first VARIABLES1 with exit code 1 and a
# line on standard error naming it: a file left from an earlier run is seen
# for what it is.
fresh
acd MINIMAL
mdb minimal MINIMAL
touch MINIMAL.kill
run
expect_exit 1 "kill file"
[ "$(cat err.txt)" = 'Run stopped by the kill file MINIMAL.kill' ] || fail "kill file: error output $(cat err.txt)"
expect_no_file MINIMAL.DMP "kill file"
tail -1 MINIMAL.MON | grep -q ',  EXIT$' || fail "kill file: monitor EXIT row"

# No ACD file: the fatal box, exit code 1, the close sequence done.
fresh
mdb minimal MINIMAL
run
expect_exit 1 "missing ACD"
expect_text 'FATAL ERROR' "missing ACD"
expect_text 'Cannot open ACD file' "missing ACD"
expect_text 'MINIMAL.acd' "missing ACD"
expect_no_file MINIMAL.DMP "missing ACD"
tail -1 MINIMAL.MON | grep -q ',  EXIT$' || fail "missing ACD: monitor EXIT row"

# A lock file that cannot be opened (a link to itself) or is not a regular
# file, which is not opened (a socket, a folder, a named pipe): the run goes
# on unlocked to its normal end, after a warning line saying why and that it
# is not protected against a second run.
for lock in socket loop folder fifo; do
  fresh
  acd MINIMAL
  mdb minimal MINIMAL
  case $lock in
    socket)
      /usr/bin/python3 -c 'import socket; socket.socket(socket.AF_UNIX).bind("MINIMAL.lock")' || fail "socket"
      why='a socket, not a regular file' ;;
    loop) ln -s MINIMAL.lock MINIMAL.lock; why='.+' ;;
    folder) mkdir MINIMAL.lock; why='a directory, not a regular file' ;;
    fifo) mkfifo MINIMAL.lock; why='a named pipe, not a regular file' ;;
  esac
  run
  expect_exit 0 "lock $lock"
  grep -qE "^WARNING: cannot lock MINIMAL.lock \\($why\\): this run is not protected against a second run of model MINIMAL in this folder\$" \
    err.txt || fail "lock $lock: error output $(cat err.txt)"
  [ "$(wc -l < err.txt)" -eq 1 ] || fail "lock $lock: error output $(cat err.txt)"
  tail -1 MINIMAL.MON | grep -q ',  EXIT$' || fail "lock $lock: monitor EXIT row"
done

# Nothing can be written when the run starts (a full disk, a file-size limit
# of 0): the progress monitor's header is refused first, and the run ends,
# exit code 1, with the one lost-output box naming the monitor. When the
# printed output is on that disk too, the box is lost with it: standard
# error says so, in one line.
# one_monitor_box WHAT REASON: out.txt holds that box alone, error output none.
one_monitor_box() {
  expect_exit 1 "$1"
  [ "$(grep -c '| MESSAGE' out.txt)" -eq 1 ] || fail "$1: not one box"
  expect_line '@     Problem............: Output lost: cannot write to MINIMAL.MON' "$1"
  expect_line "@     Info...............: $2" "$1"
  [ ! -s err.txt ] || fail "$1: error output $(cat err.txt)"
}
# standard_output_lost WHAT REASON FOLDER: the printed output in FOLDER is
# empty and standard error has the one line.
standard_output_lost() {
  expect_exit 1 "$1"
  [ "$(cat err.txt)" = "Output lost: cannot write to standard output: Ending the run: $2" ] ||
    fail "$1: error output $(cat err.txt)"
  [ ! -s "$3/out.txt" ] || fail "$1: printed output written"
  [ ! -s "$3/MINIMAL.MON" ] || fail "$1: monitor written"
}
limit_reason='I/O error 27: File too large' full_reason='I/O error 28: No space left on device'
# Under the limit standard error and, in the first run, standard output pass
# through pipes, which the limit spares.
fresh
acd MINIMAL
mdb minimal MINIMAL
( ( ulimit -f 0; exec env --default-signal=XFSZ "$prog" ) | cat > out.txt; echo "${PIPESTATUS[0]}" > rc.txt ) 2>&1 |
  cat > err.txt
rc=$(cat rc.txt)
one_monitor_box "monitor past the limit" "$limit_reason"
( ( ulimit -f 0; exec env --default-signal=XFSZ "$prog" > out.txt ); echo $? > rc.txt ) 2>&1 | cat > err.txt
rc=$(cat rc.txt)
standard_output_lost "printed output past the limit" "$limit_reason" .
# A tmpfs filled before the run, where one can be mounted.
disk="$scratch.disk"
mkdir -p "$disk" || fail "folders"
if tmpfs_folder "$disk" 64; then
  fresh
  cd "$disk" || fail "tmpfs"
  acd MINIMAL
  mdb minimal MINIMAL
  fallocate -l "$(df -B1 --output=avail . | tail -1)" filler || fail "full disk: filler"
  "$prog" > out.txt 2> "$scratch/err.txt"
  rc=$?
  cd "$scratch" || exit 1
  standard_output_lost "printed output on a full disk" "$full_reason" "$disk"
  cd "$disk" && rm -f out.txt MINIMAL.MON || fail "tmpfs"
  "$prog" > "$scratch/out.txt" 2> "$scratch/err.txt"
  rc=$?
  cd "$scratch" || exit 1
  one_monitor_box "monitor on a full disk" "$full_reason"
  unmount_all
else
  echo "minimal: no tmpfs could be mounted; the full-disk runs are left out"
fi
rmdir "$disk"
