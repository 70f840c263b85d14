# Whole runs of a heated air pipe beside a static air column under FGENFI.
# With FRLXCA 1e-12 and DTMIN 0 the run reaches 10 s with pipe node 3 at
# 354.69404 K, the value FRLXCA 1e-6 gives; the column carries no flow. The
# pipe's friction leaves its flows the rounding of its pressures, which moves
# the heated node's energy balance by far more than 1e-12 K a pass: the run
# still takes its 40 steps of 0.25 s (it was halving them about 40 times
# over, 1,545 steps, the passes' enthalpy changes never all below FRLXCA).
# Sourced by tests/support/tools/run_model_test.sh.
check_flags fgheatcol

for frlxca in 1e-12 1e-6; do
  fresh
  acd FGHEATCOL
  mdb fgheatcol FGHEATCOL
  printf '%s\n' '$PARAMETERS,PARMONLY' "!INITIAL = 'Criterion'" "CHANGE FRLXCA = $frlxca" > FGHEATCO.PAR
  run
  expect_exit 0 "FRLXCA $frlxca"
  if grep -q 'MESSAGE' out.txt; then fail "FRLXCA $frlxca: a message box"; fi
  awk '$1 == "PIPE3" { d = $2 - 354.69404; if (d < 0) d = -d; f = 0
                       for (k = 3; k <= 5; ++k) if ($k + 0 != 0) f = 1
                       exit !(d < 5e-6 && !f) }' out.txt || fail "FRLXCA $frlxca: pipe node 3 or column flows"
  expect_text ' TIME  10.000' "FRLXCA $frlxca"
  awk '$1 == "PIPE3" { exit !($6 + 0 <= 40) }' out.txt || fail "FRLXCA $frlxca: more steps than the 40 planned"
done
