# Whole runs of the warm panel (the description "warmpanel": a 23-node panel
# and a lone battery with blankets without capacitance that radiate to
# space, TABS 0) under SLGEAR and SLGRDJ from 300, 400 and 1000 K, SLCRNC,
# SLFWBK and SLMODE from 1000 K and SLCRNC from 400 K. Every printed
# temperature is above absolute zero, and at 2,000 s and 20,000 s each of
# the 24 temperatures is within 0.5 K of a stiff reference (SLMODE, whose
# modes linearise the radiation, is only held above zero). The reference
# (reference.py in this folder): the network integrated by the trapezoidal
# rule in fixed steps of 2 s and 1 s, every step's implicit balance solved
# by Newton's method with the full Jacobian, the blankets at their balance
# at every time level, the two runs combined by Richardson extrapolation
# (they agree within 1e-5 K). Sourced by tests/support/tools/run_model_test.sh.
check_flags warmpanel

fresh
acd WARMPANEL
mdb warmpanel WARMPANEL
run
expect_exit 0 "warm panel"
if grep -q 'MESSAGE' out.txt; then fail "warm panel: a message box"; fi
[ "$(grep -c '^ END ' out.txt)" -eq 10 ] || fail "warm panel: not every run ended"
# Start temperature, time, then the 24 temperatures in the order of the node
# list: box, card, battery, box blanket, battery blanket, bracket, the
# radiator's 16 nodes row by row, the lone battery and its blanket.
reference='
300 2000 349.8501 390.9603 268.8719 127.1982 125.9913 298.7950 260.6487 264.1801 264.3984 261.2375 262.2332 273.1636 273.4613 263.2397 258.1987 261.3791 262.1465 260.3846 255.5619 257.0370 258.4351 260.4558 283.8652 128.6263
300 20000 368.3764 418.3694 245.1863 129.4601 121.5228 303.3174 255.3872 259.8517 259.8285 255.3246 256.9550 270.8045 270.7725 256.8466 250.8518 254.4953 254.4111 250.6160 246.7262 247.8589 247.7050 246.1783 241.9806 120.8932
400 2000 419.4281 468.7900 314.3270 135.2040 133.6121 349.9402 297.3049 302.1307 302.4879 298.2708 299.5613 314.5613 315.0716 301.2469 294.2342 298.6742 299.9783 297.9677 290.7936 292.9782 295.4022 299.2838 341.0273 137.6172
400 20000 369.8122 419.9699 246.1117 129.6311 121.7049 304.4114 256.2141 260.7025 260.6816 256.1574 257.7939 271.7186 271.6892 257.6959 251.6690 255.3321 255.2560 251.4511 247.5278 248.6691 248.5283 247.0276 246.0469 121.6922
1000 2000 710.4949 823.8312 388.5858 159.5344 144.0990 515.8678 369.3682 381.9930 382.5094 370.7806 375.4575 416.0112 416.7579 377.9732 360.9984 372.2087 374.1950 366.7438 351.6500 356.3617 360.1007 364.8658 436.7575 149.9590
1000 20000 372.8237 423.3354 248.0097 129.9878 122.0765 306.6911 257.9229 262.4626 262.4460 257.8780 259.5282 273.6136 273.5912 259.4544 253.3521 257.0642 257.0049 253.1749 249.1737 250.3422 250.2246 248.7657 249.5223 122.3747'
awk -v ref="$reference" '
  BEGIN {
    n = split(ref, rows, "\n")
    for (r = 1; r <= n; r++) {
      if (split(rows[r], f, " ") < 26) continue
      for (k = 3; k <= 26; k++) T[f[1] " " f[2], k - 2] = f[k]
    }
  }
  $1 ~ /^SL[A-Z]+-[0-9]+$/ {
    for (k = 3; k <= 26; k++) if (!($k > 0)) { print $1 " at " $2 " s: temperature " k - 2 " at " $k; bad = 1 }
    split($1, p, "-")
    key = p[2] " " ($2 + 0)
    if (p[1] == "SLMODE" || !((key, 1) in T)) next
    seen[$1]++
    for (k = 1; k <= 24; k++) {
      d = $(k + 2) - T[key, k]
      if (d < -0.5 || d > 0.5) { print $1 " at " $2 " s: temperature " k " at " $(k + 2) ", reference " T[key, k]; bad = 1 }
    }
  }
  END {
    for (run in seen) if (seen[run] != 2) { print run ": " seen[run] " outputs compared"; bad = 1 }
    if (length(seen) != 9) { print length(seen) " runs compared"; bad = 1 }
    exit bad
  }' out.txt || fail "warm panel: temperatures"
