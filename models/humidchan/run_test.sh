# Whole runs of FLTNTS and FLTNTF on an AIRW channel R (PHI 1 at 293.15 K) ->
# F -> J whose F node has GL 1 W/K to a wall at 283.15 K, below its dew point
# (TABS = PABS = 0). At the steady state at 60 s water and dry air are
# conserved: M_in x_in - M_out x_out, x = w / (w + 1), and M_in - M_out both
# equal the F node's condensation rate (pv - ps(wall)) GL / (P cp) within
# 1e-6 relative, and the wall receives the latent heat at the node's vapour
# pressure with it; the F node's vapour quality holds its humidity ratio.
# Sourced by tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags humidchan

# The value after KEY on the last line that begins with PREFIX.
value() { grep "^ $1" out.txt | tail -1 | awk -v k="$2" '{ for (i = 1; i < NF; ++i) if ($i == k) { print $(i + 1); exit } }'; }
within() { awk -v a="$1" -v b="$2" -v r="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= r * (b < 0 ? -b : b)) }'; }

balances() {
  expect_exit 0 "$1"
  expect_line ' END   60.000' "$1: the solution reaches TIMEND"
  local min mout win wout rate heat latent
  min=$(value TIME MIN) mout=$(value TIME MOUT)
  win=$(value WIN WIN) wout=$(value WIN WOUT) rate=$(value WIN RATE)
  heat=$(value HEAT HEAT) latent=$(value HEAT LATENT)
  awk -v r="$rate" 'BEGIN { exit !(r > 1e-6) }' || fail "$1: condensation rate $rate"
  within "$latent" 2.45e6 0.01 || fail "$1: latent heat $latent"
  water=$(awk -v a="$min" -v b="$mout" -v x="$win" -v y="$wout" 'BEGIN { printf "%.15e", a * x / (x + 1) - b * y / (y + 1) }')
  within "$water" "$rate" 1e-6 || fail "$1: water in - out $water, condensing $rate"
  air=$(awk -v a="$min" -v b="$mout" 'BEGIN { printf "%.15e", a - b }')
  within "$air" "$rate" 1e-6 || fail "$1: mass in - out $air, condensing $rate"
  [ "$(value HEAT VQ)" = "$(value WIN WOUT)" ] || fail "$1: VQ $(value HEAT VQ) is not the humidity ratio $wout"
  within "$heat" "$(awk -v h="$latent" -v r="$rate" 'BEGIN { printf "%.15e", h * r }')" 1e-6 ||
    fail "$1: wall heat $heat, latent heat $latent times $rate"
}

fresh
acd HUMIDCHAN
mdb humidchan HUMIDCHAN
run
balances FLTNTS

fresh
acd HUMIDCHAN
mdb humidchan_ntf HUMIDCHAN
run
balances FLTNTF

# Parameter cases of the FLTNTS channel. CHANGE VQ12 = 0.005 sets neither the
# state nor the humidity of an AIRW node (PHI does): the case prints what the
# unchanged case prints. CHANGE T12 = 400 puts node 12's vapour pressure, PHI
# 1 times 2.455 bar, above the total pressure: the case ends with a FATAL
# message naming the node, exit code 1, and prints no state.
fresh
acd HUMIDCHAN
mdb humidchan HUMIDCHAN
printf '%s\n' '$PARAMETERS,PARMONLY' "!INITIAL = 'Unchanged'" > HUMIDCHA.PAR
run
expect_exit 0 "unchanged case"
cp out.txt unchanged.txt
printf '%s\n' '$PARAMETERS,PARMONLY' "!INITIAL = 'VQ'" 'CHANGE VQ12 = 0.005' > HUMIDCHA.PAR
run
expect_exit 0 "CHANGE VQ12"
outputs() { grep -E '^ (TIME|WIN|HEAT|END)' "$1"; }
[ -n "$(outputs unchanged.txt)" ] && [ "$(outputs unchanged.txt)" = "$(outputs out.txt)" ] ||
  fail "CHANGE VQ12: outputs differ from the unchanged case"
printf '%s\n' '$PARAMETERS,PARMONLY' "!INITIAL = 'Hot'" 'CHANGE T12 = 400' > HUMIDCHA.PAR
run
expect_exit 1 "CHANGE T12"
joined | grep -qF 'Humid-air state not valid: vapour pressure not below the total pressure PHI = 1.00000E+00 at T = 4.00000E+02 gives the vapour pressure 2.45521E+05 (absolute), which humid air at P = 1.00010E+05 (absolute) cannot hold; lower T or PHI, or raise P : Model=HUMIDCHAN, Node=12' ||
  fail "CHANGE T12: no FATAL message naming node 12"
if grep -qE '^ (TIME|WIN|HEAT)' out.txt; then fail "CHANGE T12: a state printed"; fi
