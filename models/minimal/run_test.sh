#!/usr/bin/env bash
# Whole runs of the minimal model program: start-up, close and exit codes.
# Arguments: the model program, a scratch folder, the fixture writer.
set -u
prog=$1 scratch=$2 fixture=$3
fail() { echo "FAIL: $*"; exit 1; }
fresh() { rm -rf "$scratch"; mkdir -p "$scratch"; cd "$scratch" || exit 1; }

# No model data base: the set-up failure text, exit code 1.
fresh
"$fixture" acd MINIMAL.acd || fail "fixture"
"$prog" > out.txt 2>&1; rc=$?
[ $rc -eq 1 ] || fail "missing MDB: exit code $rc"
grep -qx ' \*\*\* PROGRAM FAILS TO FIND OR LOAD FROM DATABASE \*\*\*' out.txt || fail "missing MDB: no status text"
grep -qx '       \*\*\* CONTACT VARNOK CENTRAL SUPPORT \*\*\*' out.txt || fail "missing MDB: no second line"
[ ! -e MINIMAL.MON ] || fail "missing MDB: monitor file written"

# A run that reaches its end: exit code 0, scratch file deleted, monitor closed.
fresh
"$fixture" acd MINIMAL.acd && "$fixture" mdb MINIMAL.MDB || fail "fixture"
"$prog" > out.txt 2>&1; rc=$?
[ $rc -eq 0 ] || { cat out.txt; fail "normal run: exit code $rc"; }
[ ! -e MINIMAL.DMP ] || fail "normal run: .DMP left behind"
[ -e MINIMAL.TRA ] || fail "normal run: no .TRA"
head -1 MINIMAL.MON | grep -q '^RealTime,Status,MODULE,SOLVER,' || fail "normal run: monitor header"
tail -1 MINIMAL.MON | grep -Eq '^[0-9]{2}:[0-9]{2}:[0-9]{2},  EXIT$' || fail "normal run: monitor EXIT row"

# The kill file ends the run at the first VARIABLES1 with exit code 1.
fresh
"$fixture" acd MINIMAL.acd && "$fixture" mdb MINIMAL.MDB || fail "fixture"
touch MINIMAL.kill
"$prog" > out.txt 2>&1; rc=$?
[ $rc -eq 1 ] || fail "kill file: exit code $rc"
[ ! -e MINIMAL.DMP ] || fail "kill file: .DMP left behind"
tail -1 MINIMAL.MON | grep -q ',  EXIT$' || fail "kill file: monitor EXIT row"

# No ACD file: fatal, exit code 1.
fresh
"$fixture" mdb MINIMAL.MDB || fail "fixture"
"$prog" > out.txt 2>&1; rc=$?
[ $rc -eq 1 ] || fail "missing ACD: exit code $rc"
grep -q 'Cannot open ACD file' out.txt || fail "missing ACD: no message"

echo "minimal model: all runs as expected"
