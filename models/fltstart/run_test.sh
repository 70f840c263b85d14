# Whole runs of FLTMTS's start on three AIR networks (TABS = PABS = 0, FINITS
# in INITIAL), flows starting at half their answers: OUTPUTS at the start time
# records the step-start hydraulic solution. The laminar pipe carries its
# Hagen-Poiseuille flow (about 7.89e-5 kg/s) within 1e-3, the channel of four
# fitting losses M = FLA sqrt(2 GP rho dP / 4) (about 1.524e-3 kg/s) within
# 2e-3, both from the library's density and viscosity; the static column's
# top settles at 99886.18 Pa within 0.01 Pa, and above 1e5 Pa with GRAVZ
# -9.80665. FLTMTS then runs to TIMEND (10 s) and the run ends with exit code
# 0 after the second output. Sourced by tests/support/tools/run_model_test.sh,
# which gives the helpers.
check_flags fltstart

# The value after KEY on the line that begins with PREFIX.
value() { grep "^ $1" out.txt | head -1 | awk -v k="$2" '{ for (i = 1; i < NF; ++i) if ($i == k) { print $(i + 1); exit } }'; }
within() { awk -v a="$1" -v b="$2" -v r="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= r * (b < 0 ? -b : b)) }'; }
runs_to_the_end() {
  expect_exit 0 "$1"
  [ "$(grep -c '^ TIME' out.txt)" -eq 2 ] || fail "$1: two outputs, at the start and the end time"
  expect_line ' TIME    0.0' "$1"
  expect_line ' TIME   10.0' "$1"
  expect_line ' END   10.0   10.0   10.0' "$1"
  if grep -q 'MESSAGE' out.txt; then fail "$1: a message box"; fi
}

fresh
acd FLTSTART
mdb fltstart FLTSTART
run
runs_to_the_end "gravity down"
pipe=$(value EXPECTED PIPE) channel=$(value EXPECTED CHANNEL)
within "$pipe" 7.89e-5 0.005 || fail "pipe: Hagen-Poiseuille flow $pipe"
within "$channel" 1.524e-3 0.002 || fail "channel: fitting-loss flow $channel"
for j in 1 2 3 4 5; do
  m=$(value "LINK  $j " M)
  within "$m" "$pipe" 1e-3 || fail "pipe link $j: M $m, expected $pipe"
done
for j in 6 7 8 9; do
  m=$(value "LINK  $j " M)
  within "$m" "$channel" 2e-3 || fail "channel link $j: M $m, expected $channel"
done
expect_line ' LINK 10  M  0.00000000E+00' "column: no flow"
top=$(value "NODE 22 " P)
within "$top" 99886.18 1e-7 || fail "column: top at $top Pa"
expect_line ' NODE 21  P   100000.0000' "column: the bottom holds its pressure"

fresh
acd FLTSTART
mdb fltstart_gravz_neg FLTSTART
run
runs_to_the_end "gravity up"
top=$(value "NODE 22 " P)
awk -v p="$top" 'BEGIN { exit !(p > 100100 && p < 100120) }' || fail "column, GRAVZ -9.80665: top at $top Pa"
