#!/usr/bin/env bash
# The installed package as a user meets it: installs this build into a folder
# of its own, configures and builds the consumer project (tests/consumer)
# against it with find_package(tna), and runs its model program on the
# two-node data base: it reaches its end (exit code 0) at the steady state.
# The consumer enables C++ alone, so the package must not need a C compiler.
# Arguments: this build's folder, the consumer project, a scratch folder, the
# fixture writer, the C++ compiler, the build type.
set -u
build=$1 project=$2 scratch=$3 fixture=$4 cxx=$5 type=${6:-}

fail() {
  echo "FAIL (consumer): $*"
  exit 1
}
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
cmake --install "$build" --prefix "$scratch/install" > "$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log"; fail "install"; }
compgen -G "$scratch/install/lib*/libtna.a" > /dev/null || fail "install: no libtna.a"
[ -f "$scratch/install/include/tna/tna.h" ] || fail "install: no include/tna/tna.h"
# The consumer's own build, with no launcher and no caches of this build.
env -u CMAKE_CXX_COMPILER_LAUNCHER \
  cmake -S "$project" -B "$scratch/build" -DCMAKE_PREFIX_PATH="$scratch/install" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_BUILD_TYPE="$type" > "$scratch/configure.log" 2>&1 ||
  { cat "$scratch/configure.log"; fail "configure"; }
cmake --build "$scratch/build" > "$scratch/build.log" 2>&1 || { cat "$scratch/build.log"; fail "build"; }

mkdir -p "$scratch/run" && cd "$scratch/run" || exit 1
"$fixture" acd TWONODE.acd > /dev/null || fail "fixture: TWONODE.acd"
"$fixture" mdb twonode TWONODE.MDB > /dev/null || fail "fixture: TWONODE.MDB"
"$scratch/build/model_twonode" > out.txt 2> err.txt < /dev/null
rc=$?
[ "$rc" -eq 0 ] || { cat out.txt err.txt; fail "model program: exit code $rc"; }
grep -qxF ' STEADY  25.000' out.txt || { cat out.txt; fail "model program: no steady state at 25 C"; }
echo "consumer: built against the installed package and ran"
