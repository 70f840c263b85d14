# Whole runs of a humid channel at 1 bar (AIRW, PHI 0.5, dew point 288.6 K)
# whose nodes 4 to 6 lose heat to an arithmetic wall (from 290 K) held by a
# boundary at 283 K, in 20 s steps without DTPMAX: nothing in the model is
# colder than 283 K, but a 20 s step is long against a node's 11 s of
# residence, and the first step leaves nodes 4 to 6 at 276.29, 274.31 and
# 274.14 K under FLTNTS (node 6 at 279.33 K under FLTMTS), the wall at
# 281.13 K, with no vapour condensed (the wall starts above the dew point):
# node 4 lies below its wall and its upstream node alike.
# Such a step is kept, but one WARNING per solution names the first node it
# left outside the temperatures it exchanges heat with, the range and the
# remedies (DTPMAX, shorter steps). The hydraulic loop (RELXMA 1e-8) ends
# some steps just above RELXMA with its flows settled: the WARNING alone, so
# the exit code is 0.
# Sourced by tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags humidcold

for solution in FLTNTS FLTMTS; do
  fresh
  acd HUMIDCOLD
  if [ "$solution" = FLTNTS ]; then mdb humidcold HUMIDCOLD; else mdb humidcold_fltmts HUMIDCOLD; fi
  run
  expect_exit 0 "$solution"
  expect_text "RELXMA exceeded" "$solution: the hydraulic loop's WARNING"
  expect_line ' END  160.000' "$solution: the solution reaches TIMEND"
  stream=$(joined)
  case "$solution" in
    FLTNTS) node=4 T='2.76292E+02' range='2.81134E+02 to 3.00000E+02' ;;
    *) node=4 T='2.81047E+02' range='2.86923E+02 to 3.00000E+02' ;;
  esac
  case "$stream" in
    *"$solution: Fluid node left outside the temperatures it exchanges heat with"*"ends with the node at T = $T, outside $range"*"DTPMAX"*"Model=HUMIDCOLD, Node=$node"*) ;;
    *) fail "$solution: no WARNING naming node $node below the temperatures it exchanges heat with" ;;
  esac
  [ "$(grep -c 'Fluid node left outside' out.txt)" -eq 1 ] || fail "$solution: the WARNING not once"
done
