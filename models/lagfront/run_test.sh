# Whole runs of an AIR chain without walls, R 1 -> F 2 -> F 3 -> F 4 -> J 5,
# each F node holding 1.0 s of its flow (D = mass / flow), the inlet raised
# from 300 K to 320 K for the steps that start at 2.03 s or later (2.1 s in
# steps of 0.1 s). With TIMELA "YES" the front passes the chain as plug flow,
# one residence time a node, under FLTNTF, FLTNTS and FLTMTS alike: F node k
# holds 300 K until 2.1 s + k D and has 320 K from then on (within a step).
# So it does when the inlet rises within the first residence time (from 0.6
# s): what drove the nodes before the start is taken as their start state.
# With steps of 5 ms the 100 records span 0.5 s, less than D: each solution
# names the first F node in one WARNING and steps it without lag. Sourced by
# tests/support/tools/run_model_test.sh, which gives the helpers.
check_flags lagfront

fresh
acd LAGFRONT
mdb lagfront LAGFRONT
run
expect_exit 0 "lagged front"
expect_line ' END' "lagged front: every solution reaches its end"
D=$(awk '$1 == "FLTNTF_YES" && $2 + 0 == 0 { print $7 / $6 }' out.txt)
[ -n "$D" ] || fail "lagged front: no output at 0 s"
awk -v D="$D" 'BEGIN { exit !(D > 0.95 && D < 1.05) }' || fail "lagged front: residence time $D s"
for run in FLTNTF_YES:2.1:13 FLTNTS_YES:2.1:13 FLTMTS_YES:2.1:13 EARLYNTF_YES:0.6:21 EARLYNTS_YES:0.6:21 \
  EARLYMTS_YES:0.6:21; do
  IFS=: read -r r rise outputs <<< "$run"
  awk -v r="$r" -v rise="$rise" -v outputs="$outputs" -v D="$D" '
    $1 == r {
      t = $2 + 0; ++n
      for (k = 3; k <= 5; ++k) {
        front = rise + (k - 2) * D
        if (t < front - 0.1 && ($k - 300) ^ 2 > 1e-6) { print r " at " t ": node " k - 1 " " $k " K before the front"; bad = 1 }
        if (t > front + 0.1 && ($k - 320) ^ 2 > 1e-6) { print r " at " t ": node " k - 1 " " $k " K after the front"; bad = 1 }
      }
    }
    END { if (n != outputs) print r ": " n " outputs"; exit bad || n != outputs }' out.txt > front.txt ||
    fail "$(cat front.txt)"
done
# One box in each run of short steps, none elsewhere.
boxes_of() { awk -v r="$1" '$1 == "RUN" { on = $2 == r } on && /MESSAGE/' out.txt; }
for r in FLTNTF_NO FLTNTF_YES FLTNTS_NO FLTNTS_YES FLTMTS_NO FLTMTS_YES EARLYNTF_YES EARLYNTS_YES EARLYMTS_YES; do
  [ -z "$(boxes_of $r)" ] || fail "$r: a message box"
done
for s in FLTNTF FLTNTS FLTMTS; do
  r=SHORT${s#FLT}_YES
  [ "$(boxes_of $r | wc -l)" -eq 1 ] || fail "$s, steps of 5 ms: not one message box"
  text=$(joined | awk -v r="$r" '$1 == "RUN" { on = $2 == r } on')
  grep -qF "$s: Time lag not applied to a fluid node" <<< "$text" || fail "$s, steps of 5 ms: no WARNING"
  grep -qF "Node=2" <<< "$text" || fail "$s, steps of 5 ms: the WARNING names no node 2"
done
