# Whole runs of FLTMTS, FLTNTS and FLTNTF on a WATER channel R (80 C) -> F ->
# F -> J (1e5 Pa) at about 1e-3 kg/s (TABS = PABS = 0). Heated by 200 W and
# 500 W the liquid reaches its saturation temperature, about 372.8 K at the
# channel's pressure, within the first steps: each solution, being
# single-phase, stops there with a FATAL message naming itself, the node and
# both temperatures, exit code 1, and prints no state past saturation.
# Heated by 20 W and 50 W the water stays liquid and each solution ends at
# 60 s with the temperatures, enthalpies and flows it has always given. With
# node 2 started as vapour the hydraulic passes never settle and each step
# stops at NLOOP passes, NLOOPH being undefined: the vapour reaches saturation
# and the run stops in a fraction of a second, as above.
# Sourced by tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags waterchan_fltnts

for solution in FLTMTS FLTNTS FLTNTF; do
  lower=$(echo "$solution" | tr 'A-Z' 'a-z')
  fresh
  acd WATERCHAN
  mdb "waterchan_$lower" WATERCHAN
  run
  expect_exit 1 "$solution boiling"
  expect_text "FATAL ERROR" "$solution boiling"
  expect_text "($solution,  22)" "$solution boiling"
  stream=$(grep '^@' out.txt | cut -c28- | tr -d '\n' | tr -s ' ')
  case "$stream" in
    *"$solution: Fluid node reached saturation: two-phase flow is solved by FGENFI"*"Liquid at T = "*" above its saturation temperature 3.7279"*"E+02 at P = "*" : Model=WATERCHAN, Node=3"*) ;;
    *) fail "$solution boiling: no saturation stop naming node 3 and its temperatures" ;;
  esac
  if grep -q '^ END' out.txt; then fail "$solution boiling: the solution returned"; fi
  # Every printed fluid state is liquid: below the saturation temperature.
  awk '$1 == "FLUID" && $4 > 372.8 { bad = 1 } END { exit bad }' out.txt ||
    fail "$solution boiling: a printed liquid temperature above saturation"
done

# Node 2 turned to vapour at 380 K, unheated, with NLOOPH and NLOOPT
# undefined: the hydraulic passes that do not settle stop at NLOOP each, and
# the vapour cools to its saturation temperature within the first steps. Each
# solution stops there with its FATAL message naming node 2, exit code 1,
# whether the state comes from a parameter case or from the data base.
for solution in FLTMTS FLTNTS FLTNTF; do
  lower=$(echo "$solution" | tr 'A-Z' 'a-z')
  for source in case base; do
    fresh
    acd WATERCHAN
    if [ "$source" = case ]; then
      mdb "waterchan_$lower" WATERCHAN
      printf '%s\n' '$PARAMETERS,PARMONLY' "!INITIAL = 'Vapour'" 'CHANGE T2 = 380' 'CHANGE FQ2 = 0' 'CHANGE FQ3 = 0' \
        > WATERCHA.PAR
    else
      mdb "waterchan_vapour_$lower" WATERCHAN
    fi
    guarded 60 "$solution vapour ($source)"
    expect_exit 1 "$solution vapour ($source)"
    expect_text "($solution,  22)" "$solution vapour ($source)"
    stream=$(grep '^@' out.txt | cut -c28- | tr -d '\n' | tr -s ' ')
    case "$stream" in
      *"$solution: Fluid node reached saturation"*"Vapour at T = "*" at or below its saturation temperature 3.7282"*"E+02 at P = "*" : Model=WATERCHAN, Node=2"*) ;;
      *) fail "$solution vapour ($source): no saturation stop naming node 2" ;;
    esac
    expect_line " FLUID  2  T   3.800000000000000E+02  FE   2.691163630907037E+06" "$solution vapour ($source)"
  done
done

# The liquid channel: the state at 60 s, digit for digit (standard input).
cool() {
  local expected
  expected=$(cat)
  fresh
  acd WATERCHAN
  mdb "waterchan_cool_$1" WATERCHAN
  run
  expect_exit 0 "$1 liquid"
  if grep -q 'MESSAGE' out.txt; then fail "$1 liquid: a message box"; fi
  printf '%s\n' "$expected" > expected.txt
  sed -n '/^ TIME   60.000/,$p' out.txt > end.txt
  diff -u expected.txt end.txt > diff.txt || fail "$1 liquid: $(cat diff.txt)"
}

cool fltmts <<'END'
 TIME   60.000  STEPCT   120
 FLUID  1  T   3.531500000000000E+02  FE   3.345440513725876E+05
 FLUID  2  T   3.578885077971666E+02  FE   3.545302812086936E+05
 FLUID  3  T   3.696571442268924E+02  FE   4.042356312955704E+05
 FLUID  4  T   3.693257700940717E+02  FE   4.027787732933155E+05
 LINK  1  M   9.984813334643734E-04
 LINK  2  M   9.984813334643528E-04
 LINK  3  M   9.984813334642849E-04
 END   60.000
END

cool fltnts <<'END'
 TIME   60.000  STEPCT    60
 FLUID  1  T   3.531500000000000E+02  FE   3.345440513725876E+05
 FLUID  2  T   3.578885431319677E+02  FE   3.545280963274578E+05
 FLUID  3  T   3.696573882694620E+02  FE   4.042171048665232E+05
 FLUID  4  T   3.693264159314888E+02  FE   4.027044589075682E+05
 LINK  1  M   9.984819332035507E-04
 LINK  2  M   9.984819332033634E-04
 LINK  3  M   9.984819332034137E-04
 END   60.000
END

cool fltntf <<'END'
 TIME   60.000  STEPCT    60
 FLUID  1  T   3.531500000000000E+02  FE   3.345440513725876E+05
 FLUID  2  T   3.578913872255174E+02  FE   3.545412078332338E+05
 FLUID  3  T   3.696794052038125E+02  FE   4.043175439712523E+05
 FLUID  4  T   3.694035743507604E+02  FE   4.030504546542143E+05
 LINK  1  M   9.984786515067614E-04
 LINK  2  M   9.984786515070559E-04
 LINK  3  M   9.984786515067224E-04
 END   60.000
END
