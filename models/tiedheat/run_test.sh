# Whole runs of a thermostat measuring a tied node. SUB 7 is tied to SUB 5,
# which is tied to main 10, so measuring SUB 7 must give what measuring main
# 10 gives: under SLGEAR and under SLCRNC the two runs agree at every output
# to 1e-9 K in every temperature and in the heater's measured temperature,
# and exactly in its on flag, power, switch-on count, on time and duty cycle.
# At time 0 the heater reports the temperature printed for SUB 7 (its master's
# 0, not its own data-base 10). A heater powering SUB 7 is refused with a
# message naming the tie (exit code 1), and a statement naming SUB's own
# conductor through SUB 7 or SUB 5, whose master lies outside SUB, is told
# that only (*) of a submodel holding both ends reaches it.
# Sourced by tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags tiedheat

fresh
acd TIEDHEAT
mdb tiedheat TIEDHEAT
run
expect_exit 0 "measuring the tied node"
if grep -q 'MESSAGE' out.txt; then fail "measuring the tied node: a message box"; fi
outputs() { awk -v s="$1" -v l="$2" '$1 == s && $2 == l && $3 == "TIME"' out.txt; }
for solution in SLGEAR SLCRNC; do
  for label in SUB7 MAIN10; do
    [ "$(outputs $solution $label | wc -l)" -eq 31 ] || fail "$solution measuring $label: 31 outputs"
  done
  paste -d' ' <(outputs $solution SUB7) <(outputs $solution MAIN10) | awk -v s="$solution" '
    function off(a, b) { d = a - b; if (d < 0) d = -d; return d > 1e-9 }
    {
      # Fields 4 time, 6-10 T of main 10, main 20, SUB 5, SUB 7, SUB 8,
      # 12 measured, 13 on, 14 power, 15 switch-ons, 16 on time, 17 duty;
      # the MAIN10 line follows from field 18.
      if ($4 != $21) { print s ": times " $4 " and " $21; bad = 1 }
      for (k = 6; k <= 12; ++k) if (k != 11 && off($k, $(k + 17))) { print s " at " $4 ": field " k " " $k " against " $(k + 17); bad = 1 }
      for (k = 13; k <= 17; ++k) if ($k != $(k + 17)) { print s " at " $4 ": heater field " k " " $k " against " $(k + 17); bad = 1 }
      if ($8 != $6 || $9 != $6) { print s " at " $4 ": SUB 5 " $8 " and SUB 7 " $9 " against main 10 " $6; bad = 1 }
      if ($4 == 0 && ($12 != $9 || $9 != 0 || $13 != 1)) { print s " at 0: measured " $12 ", T(SUB 7) " $9 ", on " $13; bad = 1 }
      switched = $15
    }
    END { if (switched < 3) { print s ": the heater switched on " switched " times"; bad = 1 } exit bad }' ||
    fail "$solution: measuring SUB 7 differs from measuring main 10"
done

# Powering the tied node is refused, naming the node and its master.
fresh
acd TIEDHEAT
mdb tiedheat TIEDHEAT
printf '%s\n' '$PARAMETERS, PARMONLY' "!INITIAL = 'Power the tied node'" 'CHANGE POWER = 1' > TIEDHEAT.PAR
run
expect_exit 1 "powering the tied node"
joined | grep -qF "Heat load application nodes cannot be tied nodes" || fail "powering the tied node: no message"
joined | grep -qF "Node 7 in model SUB (TIEDHEAT:SUB) is tied to Node 10 in main model, its master" ||
  fail "powering the tied node: the tie not named"
[ -z "$(outputs SLGEAR SUB7)" ] || fail "powering the tied node: a solution ran"

# SUB's own conductors GL(5,8) and GL(7,8) are listed at main 10, outside
# SUB: a reference from SUB that names one of them, by its ends, its
# sequence number or a * list, is told that only (*) of a submodel holding
# both ends reaches it, naming the tied end; GL(*) of the main model does.
# Where the reference names no conductor (SUB has only one from 7 to 8, one
# from 5 to 8) the text is the plain one, although through master 10 both
# would be selected. One case a statement; the last one passes.
statements=(
  'GL:SUB:(7,8) 7' 'GL:SUB:(8,7) 7' 'GL:SUB:(5,8) 5' 'GL:SUB:(7,8,1) 7' 'GL:SUB:(5,8,1) 5'
  'GL:SUB:(7,8,2) -' 'GL:SUB:(5,8,2) -' 'GL:SUB:(7,*) 7' 'GL:SUB:(*,7) 7' 'GL:SUB:(5,*) 5' 'GL:SUB:(*,8) 5'
)
fresh
acd TIEDHEAT
mdb tiedheat TIEDHEAT
{
  echo '$PARAMETERS, CHECK'
  for statement in "${statements[@]}"; do printf '%s\n' '!INITIAL' "SCALE ${statement% *} * 2"; done
  printf '%s\n' '!INITIAL' 'SCALE GL(*) * 2'
} > TIEDHEAT.PAR
run
expect_exit 2 "conductors of the tied nodes from SUB"
star=", which lies outside the reference submodel's subtree: only (*) of a submodel whose subtree holds the conductor's owner and both its ends reaches the conductor"
# Each statement with what its box says: the tied node the text names, or -.
got=$(joined | awk -v star="$star" '
  $1 == "SCALE" { reference = $2; sub(/\*2$/, "", reference) }
  /Problem\.*: No matching conductors found/ {
    named = "-"
    if (index($0, star) && match($0, /found Node [0-9]+ in model SUB \(TIEDHEAT:SUB\) is tied to Node 10 in main model, its master, which/)) {
      named = substr($0, RSTART + 11); sub(/ .*/, "", named)
    } else if (index($0, "tied")) named = "?"
    print reference " " named
  }')
[ "$got" = "$(printf '%s\n' "${statements[@]}")" ] ||
  fail "conductors of the tied nodes from SUB: $(diff <(printf '%s\n' "${statements[@]}") <(echo "$got") | tr '\n' ' ')"
[ "$(grep -c 'FAILURE' out.txt)" -eq ${#statements[@]} ] || fail "conductors of the tied nodes from SUB: FAILUREs"

# The advice names the master only where the master's number reaches the
# conductor named. From main, GL(20,SUB:5) names SUB's conductor, which
# main's lists never reach; through master 10 they would select main's own
# GL(10,20): the message is the plain one. GL(SUB:5,SUB:8) names main's
# inactive conductor, which GL(10,SUB:8) selects: the advice is given, and
# that statement, in the last case, passes.
fresh
acd TIEDHEAT
mdb tiedheat TIEDHEAT
printf '%s\n' '$PARAMETERS, CHECK' '!INITIAL' 'SCALE GL(20,SUB:5) * 2' '!INITIAL' 'SCALE GL(SUB:5,SUB:8) * 2' \
  '!INITIAL' 'SCALE GL(10,SUB:8) * 2' > TIEDHEAT.PAR
run
expect_exit 2 "conductors through the tied node"
[ "$(joined | grep -c 'No matching conductors found')" -eq 2 ] || fail "conductors through the tied node: two messages"
[ "$(joined | grep -c "master's number")" -eq 1 ] || fail "conductors through the tied node: advice not once"
joined | grep -qF "Node 5 in model SUB (TIEDHEAT:SUB) is tied to Node 10 in main model, its master: a tied node's conductors are named by its master's number" ||
  fail "conductors through the tied node: the advice"
[ "$(grep -c 'FAILURE' out.txt)" -eq 2 ] || fail "conductors through the tied node: two FAILUREs"
# The first box is the plain one: it says nothing of the tie.
if joined | awk '/No matching conductors found/ { print; exit }' | grep -q 'tied'; then
  fail "conductors through the tied node: advice for SUB's conductor"
fi
