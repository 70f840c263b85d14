# Whole runs of radiating nodes under SLFRWD, one data base per case, against
# balances solved independently (Newton's method in 40-digit decimals, or in
# closed form: sigma T^4 = 10 W for the heated node; T2^4 = 300^4 - 1 / sigma,
# T1^4 = T2^4 - 1 / sigma for the node without capacitance and its partner;
# 50 + 0.1 (293 - T) = sigma (T^4 - 3^4) for the radiator; STEFAN
# 5.670374419e-8) and the exact cooling of the sink case (C dT/dt = -sigma
# (T^4 - 3^4) solved in closed form, t = C / sigma (F(300) - F(T)) with F(T)
# = (ln((T - 3) / (T + 3)) - 2 atan(T / 3)) / 108, inverted by bisection:
# 104.0548 K at 500 s, 30.8504 K at 20,000 s). The step of 0.95 C / the
# secant sum was up to 1.9 times the forward difference's limit on these
# nodes. Sourced by tests/support/tools/run_model_test.sh.
check_flags fwdrad_radiator

# column of the case's free node in the TIME lines: 3 radiator, 4 heated,
# 5 cooled, 6 and 7 the node without capacitance and its partner
outputs() { awk -v k="$1" '$1 == "TIME" { print $2, $k }' out.txt; }
# every output at or above absolute zero, and from time `from` on within
# `tol` of `balance`; the last output at TIMEND
expect_settled() {  # label, column, balance, tolerance, from, end time
  outputs "$2" | awk -v b="$3" -v tol="$4" -v from="$5" -v end="$6" -v label="$1" '
      { if ($2 < 0) { print label ": " $2 " K at " $1; bad = 1 }
        d = $2 - b; if (d < 0) d = -d
        if ($1 >= from && d > tol) { print label ": " $2 " K at " $1 ", balance " b; bad = 1 }
        last = $1 }
      END { if (last != end) { print label ": last output at " last; bad = 1 }; exit bad }' || fail "$1"
}

run_case() {  # data base
  fresh
  acd FWDRAD
  mdb "$1" FWDRAD
  run
}

run_case fwdrad_radiator
expect_exit 0 "radiator"
expect_settled "radiator" 3 181.2354501284 1e-6 500 20000.00
if grep -q 'MESSAGE' out.txt; then fail "radiator: a message box"; fi

for start in heated heated_cold; do
  run_case fwdrad_$start
  expect_exit 0 "$start"
  expect_settled "$start" 4 115.2383591504 1e-6 50 50.00
  if grep -q 'MESSAGE' out.txt; then fail "$start: a message box"; fi
done

# the sink case: above the sink, never above the exact cooling, 0.74 K below
# it at the end (first order in steps at the limit)
run_case fwdrad_sink
expect_exit 0 "sink"
outputs 5 | awk '$1 == 500 && !($2 > 3 && $2 <= 104.0548) { exit 1 } $2 <= 3 { exit 1 }
    $1 == 20000 { d = $2 - 30.8504; if (d > 0 || d < -1) exit 1; ok = 1 } END { exit !ok }' ||
  fail "sink: $(outputs 5 | tr '\n' ' ')"
if grep -q 'MESSAGE' out.txt; then fail "sink: a message box"; fi

# The node without capacitance loses 1 W, which its partner brings only
# from 64.8 K on: the first steps from absolute zero, within the limit of
# the partner's radiation from the 300 K boundary, end before that; node 31
# is held at absolute zero meanwhile, with one WARNING, and the run reaches
# the balance (outputs every 2 s, and every 0.05 s).
for case in arith arith_dense; do
  run_case fwdrad_$case
  expect_exit 0 "$case"
  [ "$(grep -c 'MESSAGE' out.txt)" -eq 1 ] && joined | grep -qF 'SLFRWD: Node without capacitance held at absolute zero' &&
    joined | grep -qF 'It loses more heat than its conductors bring to it there, so no temperature balances it' &&
    grep -qF 'Info...............:  Node 31 in main model' out.txt || fail "$case: one WARNING naming node 31"
  expect_settled "$case, node without capacitance" 6 299.6728816579 1e-8 10 20.00
  expect_settled "$case, its partner" 7 299.8365746598 1e-8 10 20.00
done
