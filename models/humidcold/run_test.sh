# Whole runs of a humid channel at 1 bar (AIRW, PHI 0.5, dew point 288.6 K)
# whose nodes 4 to 6 lose heat to an arithmetic wall (from 290 K) held by a
# boundary at 283 K, in 20 s steps without DTPMAX: nothing in the model is
# colder than 283 K, but a 20 s step is long against a node's 11 s of
# residence. With the air drier (PHI 0.25, dew point 278.3 K, so that the
# wall takes no vapour until the source opens) the first step under FLTNTS
# once left nodes 4 to 6 near 276.28, 274.3 and 274.1 K, the wall at 281.13
# K (node 4 below its wall and its upstream node alike), and under FLTMTS
# node 4 at 281.04 K, below the wall's 286.92 K: a step's start half took
# each node at its start temperature, which the node leaves within the
# first seconds, and the step turned its departure from balance round. A
# node whose conductances outweigh its capacitance over the step is now
# taken there at the balance it turns to, and no node or wall is printed
# below 283 K, nor named by the WARNING "Fluid node left outside the
# temperatures it exchanges heat with". The hydraulic loop (RELXMA 1e-8)
# ends some steps on changes within the rounding of the links' equations at
# 1 bar, above RELXMA: the WARNING alone, so the exit code is 0.
# At PHI 0.5 the wall without capacitance lies below the dew point from the
# first step on (281.13 K by the end of a 20 s step under FLTNTS, 283.25 K
# at 20 s under FLTMTS): under both solutions it condenses at the
# temperature its step (or sub-step) gives it, the first steps are taken
# again shorter, and no node is left outside its range (the wall was once
# taken at its 290 K start, above the dew point, and condensed nothing; under
# FLTMTS node 4 then ended the first step at 281.05 K, below the wall).
# Sourced by tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags humidcold

for solution in FLTNTS FLTMTS; do
  fresh
  acd HUMIDCOLD
  if [ "$solution" = FLTNTS ]; then mdb humidcold HUMIDCOLD; else mdb humidcold_fltmts HUMIDCOLD; fi
  printf '%s\n' '$PARAMETERS,PARMONLY' "!INITIAL = 'Drier'" 'CHANGE PHI:* = 0.25' 'CHANGE FW1 = 0.005549' \
    > HUMIDCOL.PAR
  run
  expect_exit 0 "$solution"
  expect_text "RELXMA exceeded" "$solution: the hydraulic loop's WARNING"
  expect_line ' END  160.000' "$solution: the solution reaches TIMEND"
  if grep -q 'Fluid node left outside' out.txt; then fail "$solution: a node left outside its range"; fi
  awk '($1 == "NODE" || $1 == "WALL") && !($4 >= 283.0) { print; bad = 1 } END { exit bad }' out.txt ||
    fail "$solution: a node or the wall below 283 K"
done

# PHI 0.5: the wall condenses from the first step on, which is taken again
# shorter; no node leaves its range, and until the source opens at 40 s none
# holds more vapour than at the start (PHI 0.5 at 300 K).
for solution in FLTNTS FLTMTS; do
  fresh
  acd HUMIDCOLD
  if [ "$solution" = FLTNTS ]; then mdb humidcold HUMIDCOLD; else mdb humidcold_fltmts HUMIDCOLD; fi
  run
  expect_exit 0 "$solution PHI 0.5"
  expect_line ' END  160.000' "$solution PHI 0.5: the solution reaches TIMEND"
  if grep -q 'Fluid node left outside' out.txt; then fail "$solution PHI 0.5: a node left outside its range"; fi
  joined | grep -q "$solution: Steps taken again shorter" || fail "$solution PHI 0.5: no step taken again"
  awk '$1 == "NODE" && $2 + 0 <= 40 && !($5 <= 0.0111946838 * (1 + 1e-7)) { print; bad = 1 } END { exit bad }' out.txt ||
    fail "$solution PHI 0.5: a node with more vapour than flows in"
done

# A dry stream (FW 0, 330 K) through nodes 1 to 3, which have no wall, the
# channel dry at the start, a humid source opening at node 3 at 40 s; 2 s
# steps, DAMPM 1 and 0.1. Air without vapour has no dew point and nothing to
# condense: no saturation-temperature WARNING (once 1,671 at DAMPM 1, 4.3
# MB at DAMPM 0.1, one per pass and node), and nodes 1 and 2 stay dry.
for dampm in 1 0.1; do
  fresh
  acd HUMIDCOLD
  mdb humidcold HUMIDCOLD
  printf '%s\n' '$PARAMETERS,PARMONLY' "!INITIAL = 'Dry'" 'CHANGE FW1 = 0' 'CHANGE FR1 = 330' 'CHANGE PHI:* = 0' \
    "CHANGE DAMPM = $dampm" 'CHANGE DTIMEI = 2' 'CHANGE DTMAX = 2' 'CHANGE TIMEND = 60' > HUMIDCOL.PAR
  run
  expect_exit 0 "dry stream, DAMPM $dampm"
  expect_line ' END   60.000' "dry stream, DAMPM $dampm: the solution reaches TIMEND"
  if joined | grep -q 'saturation temperature'; then fail "dry stream, DAMPM $dampm: saturation-temperature WARNING"; fi
  awk '$1 == "NODE" && ($3 == 1 || $3 == 2) && $5 != 0 { print; bad = 1 } END { exit bad }' out.txt ||
    fail "dry stream, DAMPM $dampm: vapour in the dry nodes"
  [ "$(stat -c %s out.txt)" -lt 100000 ] || fail "dry stream, DAMPM $dampm: $(stat -c %s out.txt) bytes printed"
done
