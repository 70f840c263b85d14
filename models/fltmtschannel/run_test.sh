# A whole FLTMTS run of a heated AIR channel R (100400 Pa, 300 K) - F - F - F
# - J (1e5 Pa), each F node joined by GL 1 W/K to a wall of C 0.1 J/K heated
# by QI 1 W (TABS = PABS = 0, FINITS in INITIAL). After 5 s the channel is
# steady: every wall is 1 K above its fluid node within 1e-6 K, and the three
# links into the F nodes carry off the walls' heat, the sum of link
# conductance x (T_down - T_up) equal to 3 W within 1e-5 W; the air warms by
# about 1.95 K at about 1.52e-3 kg/s. Sourced by
# tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags fltmtschannel

fresh
acd FLTMTSCHANNEL
mdb fltmtschannel FLTMTSCHANNEL
run
expect_exit 0 "heated channel"
expect_line ' TIME   5.00  STEPCT  320' "heated channel: 80 thermal steps of 4 sub-steps"
expect_line ' END   5.00   5.00   5.00' "heated channel"
if grep -q 'MESSAGE' out.txt; then fail "heated channel: a message box"; fi

# The values of the output at 5 s.
sed -n '/^ TIME   5.00/,$p' out.txt > end.txt
awk '
  $1 == "WALL" { wall[$2] = $3 }
  $1 == "FLUID" { fluid[$2] = $3 }
  $1 == "LINK" { G[$2] = $4; M[$2] = $6 }
  END {
    bad = 0
    for (k = 1; k <= 3; ++k) {
      gap = wall[k] - fluid[10 + k + 1]
      if ((gap - 1) ^ 2 > 1e-12) { printf "wall %d: %.12f K above its fluid node\n", k, gap; bad = 1 }
    }
    heat = 0
    for (j = 1; j <= 3; ++j) heat += G[j] * (fluid[11 + j] - fluid[10 + j])
    if ((heat - 3) ^ 2 > 1e-10) { printf "links carry %.12f W\n", heat; bad = 1 }
    rise = fluid[14] - fluid[11]
    if (rise < 1.93 || rise > 1.98) { printf "rise %.6f K\n", rise; bad = 1 }
    for (j = 1; j <= 4; ++j) if (M[j] < 1.50e-3 || M[j] > 1.54e-3) { printf "link %d: M %g\n", j, M[j]; bad = 1 }
    exit bad
  }' end.txt > balance.txt || fail "heated channel: $(cat balance.txt)"
