# Whole runs of three radiation networks that start at absolute zero, each
# solution against the networks' exact balances (solved in closed form:
# sigma T^4 of the ring's nodes is 300, 250, 200 and 250 W per unit GR with
# STEFAN 5.670374419e-8, of the heated node and its receiver 20 and 10): the
# chain reaches its boundary's 300 K, the ring 269.697785 / 257.680805 /
# 243.699459 / 257.680805 K and the heated node 137.042277 / 115.238359 K,
# within 1e-6 K, with no message. "coldstart_dark" starts with nothing warm
# (the chain's boundary at 0 K too, its balance 0 K), where no node has a
# time constant at the start: SLFRWD, whose step is 0.95 CSGMIN, takes a step
# again shorter where it reaches temperatures whose limit is less than half of
# it, and leaves DTIMEI at 0.95 CSGMIN of the balance: 0.95 x C / the
# derivatives 4 sigma GR T^3 of the ring's cooled node's radiated flows, each
# at its warmer end, 0.95 / (4 sigma (2 T12^3 + 0.5 T13^3)) = 0.1010325906 s
# (sigma T12^4 = 250, sigma T13^4 = 200). Sourced by
# tests/support/tools/run_model_test.sh.
check_flags coldstart

check_balances() {  # description, chain's balance, solutions
  local description=$1 chain=$2 solution line
  shift 2
  for solution in "$@"; do
    line=$(grep -E "^ +$solution " out.txt) || fail "$description: no $solution line"
    awk -v s="$solution" -v c="$chain" '{
        split(c " " c " " c " 269.6977849205 257.6808046758 243.6994588233 257.6808046758 137.0422766229 115.2383591504", x, " ")
        for (k = 1; k <= 9; k++) {
          d = $(k + 1) - x[k]
          if (d < -1e-6 || d > 1e-6) { print s ": temperature " k " at " $(k + 1) ", balance " x[k]; bad = 1 }
        }
      } END { exit bad }' <<< "$line" || fail "$description: $solution"
  done
}

fresh
acd COLDSTART
mdb coldstart COLDSTART
run
expect_exit 0 "chain from 300 K"
check_balances "chain from 300 K" 300 SLCRNC SLFWBK SLFRWD SLGEAR SLGRDJ SLMODE
if grep -q 'MESSAGE' out.txt; then fail "chain from 300 K: a message box"; fi

fresh
acd COLDSTART
mdb coldstart_dark COLDSTART
run
expect_exit 0 "nothing warm"
check_balances "nothing warm" 0 SLCRNC SLFWBK SLFRWD SLGEAR SLGRDJ SLMODE
awk '/^ DTIMEI / { d = $2 / 0.10103259062204253 - 1; ok = d > -1e-6 && d < 1e-6 } END { exit !ok }' out.txt ||
  fail "nothing warm: SLFRWD leaves DTIMEI $(grep '^ DTIMEI' out.txt)"
if grep -q 'MESSAGE' out.txt; then fail "nothing warm: a message box"; fi
