# A whole FLTNTF run of one AIRW node without links (PHI 1 at 20 C, 101325
# Pa) on a wall at 10 C (TABS = PABS = 0): vapour condenses on the wall until
# the node holds saturated air at the wall's temperature, w = 0.6221 ps / (P -
# ps) with ps = 1228.18 Pa at 283.15 K (IAPWS-IF97), 0.0076333, within 0.5 %;
# the node cools to the wall and ends saturated. Sourced by
# tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags humidwall

value() { grep "^ $1" out.txt | tail -1 | awk -v k="$2" '{ for (i = 1; i < NF; ++i) if ($i == k) { print $(i + 1); exit } }'; }
within() { awk -v a="$1" -v b="$2" -v r="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= r * (b < 0 ? -b : b)) }'; }

fresh
acd HUMIDWALL
mdb humidwall HUMIDWALL
run
expect_exit 0 "condensing node"
expect_line ' END   30.000' "condensing node: the solution reaches TIMEND"
within "$(value TIME W)" 0.0076333 0.005 || fail "humidity ratio $(value TIME W), expected 0.0076333"
within "$(value TIME PHI)" 1 0.005 || fail "relative humidity $(value TIME PHI)"
within "$(value TIME T)" 283.15 1e-6 || fail "temperature $(value TIME T)"
