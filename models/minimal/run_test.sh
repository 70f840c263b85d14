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
