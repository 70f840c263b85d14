#!/usr/bin/env bash
# Whole runs of one model program: runs models/<name>/run_test.sh with the
# helpers below. Each run happens in a fresh scratch folder holding the input
# files the test asks for; the helpers check the exit code, the printed output
# and the files left behind.
# Arguments: the model folder, the model program, a scratch folder, the fixture writer.
set -u
model_dir=$1 prog=$2 scratch=$3 fixture=$4
model=$(basename "$model_dir")

# The fixture writer through a store of the files it wrote: each data base
# or analysis-case file is written once, by the same arguments, into the
# store, and copied from there wherever it is asked for again. A start of
# the sanitized writer costs the better part of a second, and the tests ask
# for the same files again and again (hundreds of times in all). Sizes
# (flags) and failures come from the writer itself every time.
store="$scratch.fixture"
rm -rf "$store" && mkdir -p "$store" || { echo "FAIL ($model): no folder $store"; exit 1; }
{
  echo '#!/usr/bin/env bash'
  printf 'writer=%q store=%q\n' "$fixture" "$store"
  cat << 'WRAPPER'
# tna_fixture acd FILE [DESCRIPTION] | mdb DESCRIPTION FILE [LIST N] | flags DESCRIPTION
case "${1:-}" in
  acd) at=2 ;;
  mdb) at=3 ;;
  *) exec "$writer" "$@" ;;
esac
[ $# -ge "$at" ] || exec "$writer" "$@"
file=${!at}
args=("$@")
args[at - 1]=${file##*/}
# The folder of these arguments in the store: the arguments joined, a slash
# written as %.
printf -v key '%s|' "${args[@]}"
key=${key//\//%}
if [ ! -d "$store/$key" ]; then
  rm -rf "$store/$key.new" && mkdir "$store/$key.new" || exit 1
  (cd "$store/$key.new" && exec "$writer" "${args[@]}") || { rc=$?; rm -rf "$store/$key.new"; exit "$rc"; }
  mv "$store/$key.new" "$store/$key" || exit 1
fi
cp -- "$store/$key/${args[at - 1]}" "$file"
WRAPPER
} > "$store/tna_fixture" && chmod +x "$store/tna_fixture" || { echo "FAIL ($model): no $store/tna_fixture"; exit 1; }
fixture="$store/tna_fixture"

fail() {
  echo "FAIL ($model): $*"
  if [ -f "$scratch/out.txt" ]; then sed 's/^/  | /' "$scratch/out.txt"; fi
  exit 1
}
# A new empty scratch folder as the working directory.
fresh() { rm -rf "$scratch" && mkdir -p "$scratch" && cd "$scratch" || exit 1; }
# acd NAME [DESCRIPTION]: the analysis-case file NAME.acd, of type 0 or of a
# bundled description.
acd() { "$fixture" acd "$1.acd" ${2:+"$2"} || fail "fixture: $1.acd"; }
# mdb DESCRIPTION NAME [LIST N]: the model data base of a bundled description,
# named from the first 8 characters of the model name; with LIST and N, list
# LIST of the main model's block is written N values short.
mdb() { "$fixture" mdb "$1" "${2:0:8}.MDB" "${@:3}" || fail "fixture: $2 data base"; }
# guarded SECONDS LABEL: runs the model program; printed output in out.txt,
# exit code in rc. A run that has used SECONDS of processor time is stopped
# and fails the test as caught in an endless loop. The limit is processor
# time, not wall time, so a run that only takes longer because the machine
# is busy or slow is not stopped. With TNA_GUARD_LOG naming a file, each run
# appends its model, label, limit and processor time (user and system) to it:
# the measure the limits are set from, ten times the sanitizer build's time
# or more.
guarded() {
  local limit=$1 label=$2 spent
  # The soft limit sends SIGXCPU; the hard one, a little later, SIGKILL.
  spent=$(
    (ulimit -S -t "$limit" && ulimit -H -t $((limit + 5)) && exec "$prog") > out.txt 2> err.txt
    status=$?
    times
    exit $status
  )
  rc=$?
  spent=${spent##*$'\n'}
  [ -z "${TNA_GUARD_LOG:-}" ] || echo "$model | $label | $limit | $spent" >> "$TNA_GUARD_LOG"
  if [ "$rc" -eq 152 ] || [ "$rc" -eq 137 ]; then fail "$label: still running after $limit s of processor time"; fi
}
# run: the model program, guarded by 600 s of processor time (no run of the
# tests takes a twentieth of that).
run() { guarded 600 run; }
expect_exit() { [ "$rc" -eq "$1" ] || fail "$2: exit code $rc, expected $1"; }
expect_line() { grep -qxF -- "$1" out.txt || fail "$2: no line '$1'"; }
expect_text() { grep -qF -- "$1" out.txt || fail "$2: no text '$1'"; }
expect_file() { [ -e "$1" ] || fail "$2: no $1"; }
# joined: out.txt with each message box's continuation lines joined to the
# line before, so that a message text can be searched as one line.
joined() { sed -E ':a;N;$!ba;s/ *\n@ {26}/ /g' out.txt; }
expect_no_file() { [ ! -e "$1" ] || fail "$2: $1 left behind"; }
# case_outputs CASE [FILE]: the NODE and LINK lines printed during parameter
# case CASE of FILE (default out.txt; case 0 is the base case, or the whole
# run without a .PAR file).
case_outputs() {
  awk -v c="$1" '/# Parameter Case No\.:/ { n = $5 } ($1 == "NODE" || $1 == "LINK") && n + 0 == c' "${2:-out.txt}"
}
# expect_same_outputs A B LABEL: texts of NODE lines (time, node, T, P, FE)
# and LINK lines (time, link, M) agree line by line: the same times, nodes
# and links, T within 1e-4 K, P within 1e-3 Pa, FE within 0.1 J/kg, M within
# 1e-10 kg/s.
expect_same_outputs() {
  [ -n "$1" ] || fail "$3: no outputs"
  [ "$(wc -l <<< "$1")" -eq "$(wc -l <<< "$2")" ] || fail "$3: not as many outputs"
  paste -d' ' <(printf '%s\n' "$1") <(printf '%s\n' "$2") | awk -v label="$3" '
    function off(a, b, tol) { d = a - b; if (d < 0) d = -d; return d > tol }
    {
      h = NF / 2
      if (NF % 2 != 0 || $1 != $(h + 1) || $2 != $(h + 2) || $3 != $(h + 3)) { print label ": line " NR " differs in kind"; bad = 1; exit }
      if ($1 == "NODE" && (off($4, $10, 1e-4) || off($5, $11, 1e-3) || off($6, $12, 0.1))) { print label ": " $0; bad = 1 }
      if ($1 == "LINK" && off($4, $8, 1e-10)) { print label ": " $0; bad = 1 }
    }
    END { exit bad }' || fail "$3: outputs differ from those of the data-base change"
}
# check_flags DESCRIPTION: the model program states the sizes its description gives.
check_flags() {
  local words
  words=$("$fixture" flags "$1") || fail "fixture: flags of $1"
  grep -qF "flags[41] = {$words};" "$model_dir/main.cpp" || fail "FLAGS of main.cpp differ from description $1: {$words}"
}

# File systems mounted for the runs (tmpfs_folder, ext4_folder), unmounted
# when the test ends.
mounted=()
unmount_all() {
  local m
  for m in "${mounted[@]}"; do umount "$m" 2>/dev/null; done
  mounted=()
}
trap 'cd / && unmount_all' EXIT
# tmpfs_folder DIR KIB: DIR as an empty disk of KIB KiB (a tmpfs); false
# where none can be mounted.
tmpfs_folder() {
  mkdir -p "$1" && mount -t tmpfs -o size="$2k" tmpfs "$1" 2>/dev/null || return 1
  mounted+=("$1")
}
# ext4_disk DIR MIB: DIR as an empty ext4 disk of MIB MiB, none of it kept
# for root (a loop-mounted image); false where none can be mounted.
ext4_disk() {
  mkdir -p "$1" || return 1
  { truncate -s "$2M" "$1.img" && mkfs.ext4 -q -F -m 0 "$1.img" && mount -o loop "$1.img" "$1"; } >/dev/null 2>&1 ||
    return 1
  mounted+=("$1")
}
# ext4_folder DIR: DIR as a folder on ext4: on the scratch folder's own
# file system when that is ext4, else on a disk of its own; false where
# neither can be had.
ext4_folder() {
  mkdir -p "$1" || return 1
  [ "$(findmnt -n -o FSTYPE -T "$1" 2>/dev/null)" = ext4 ] || ext4_disk "$1" 32
}
# expect_tmd_on_disk LABEL: no TMD file of the working directory takes more
# on disk than its size rounded up to a block, and one block (an extent
# block, or a block of the last write still being placed).
expect_tmd_on_disk() {
  local f size blocks unit block
  block=$(stat -f -c %S .)
  for f in *.TMD*; do
    [ -e "$f" ] || fail "$1: no TMD file"
    read -r size blocks unit <<< "$(stat -c '%s %b %B' "$f")"
    ((blocks * unit <= ((size + block - 1) / block + 1) * block)) ||
      fail "$1: $f of $size bytes takes $((blocks * unit)) bytes on disk"
  done
}

# shellcheck source=/dev/null
source "$model_dir/run_test.sh"
echo "$model: all runs as expected"
