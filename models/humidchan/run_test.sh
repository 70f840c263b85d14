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
