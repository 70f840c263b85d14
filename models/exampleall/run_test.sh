# The bundled example's data base (written by models/example/prepare.sh) under
# every transient solution: the steady state, then one orbit from it under
# SLCRNC in fixed steps of 2 s at RELXCA 1e-8 (the reference), and under
# SLCRNC, SLFRWD, SLFWBK, SLGEAR, SLGRDJ and SLMODE at the example's DTIMEI
# 10 s and RELXCA 0.01 (SLMODE, whose steps are bound to 0.95 CSGMIN, over
# the first 600 s alone). Each reaches the end of its run with its outputs
# every 600 s and no message, every node within 1.5 K of the reference at every
# output but those at 1200 and 1800 s, where the transmitter's load steps by
# 5 W and a solution's output reads it where its own step places TIMEM (the
# largest differences elsewhere, 0.13 to 0.99 K, follow the times at which
# each solution switches the card-edge thermostat). SLGEAR once stopped at
# its first step, its corrector's passes switching the thermostat on and off
# until NLOOP. Sourced by tests/support/tools/run_model_test.sh, which gives
# the helpers.

# The example's FLAGS but for the dynamic core (word 28): 400,000 words.
words=$("$fixture" flags example | sed 's/, 100000, /, 400000, /') || fail "fixture: flags of example"
grep -qF "flags[41] = {$words};" "$model_dir/main.cpp" || fail "FLAGS of main.cpp differ from the example's: {$words}"

fresh
bash "$model_dir/../example/prepare.sh" "$scratch" "$fixture" || fail "prepare.sh"
run
expect_exit 0 "six transients"
if grep -q 'MESSAGE' out.txt; then fail "six transients: a message box"; fi
for solution in REF SLCRNC SLFRWD SLFWBK SLGEAR SLGRDJ SLMODE; do
  times=$(awk -v s="$solution" '$1 == s { print $2 }' out.txt | uniq | tr '\n' ' ')
  expected="0.0 600.0 1200.0 1800.0 2400.0 3000.0 3600.0 4200.0 4800.0 5400.0 "
  [ "$solution" = SLMODE ] && expected="0.0 600.0 "
  [ "$times" = "$expected" ] || fail "$solution: outputs at $times"
done
awk '
  $1 == "REF" { reference[$2 " " $3] = $4; next }
  $2 != "1200.0" && $2 != "1800.0" {
    d = $4 - reference[$2 " " $3]; if (d < 0) d = -d
    if (d > 1.5) { print $1 " at " $2 ": node " $3 " " $4 " against " reference[$2 " " $3]; bad = 1 }
  }
  END { exit bad }' out.txt || fail "six transients: outputs against the reference"
