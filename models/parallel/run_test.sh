# Whole runs of the parallel-conductor model: two GL conductors between the
# same nodes with another conductor of the same node listed between them,
# owned by the main model (1-P:1 20, 1-P:2 24, 1-P:1 25) and by submodel P
# (P:1-Q:1 11, P:1-PX:1 18, P:1-Q:1 21). Every conductor column has a heading
# of its own, and the reference a heading names changes that conductor
# alone. Sourced by tests/support/tools/run_model_test.sh.
check_flags parallel

fresh
acd PARALLEL
mdb parallel PARALLEL
printf '%s\n' '$PARAMETERS, CSV_ENTITIES=(T1,GL(*))' "!FINAL = 'Main'" 'CHANGE GL(1,P:1,2) = 99' \
  "!FINAL = 'Deep'" 'CHANGE GL:P:(1,HDEEP:Q:1,2) = 77' > PARALLEL.PAR
run
expect_exit 0 "parallel conductors"
if grep -q 'MESSAGE' out.txt; then fail "parallel conductors: a message box"; fi
# The GL cells exactly; T1 against the steady state of the two diffusion
# nodes: (G1 + 24) T1 - G1 TP = 10 + 24 * 20 and G1 (T1 - TP) = G2 TP, G1
# the plate's conductance to the strap and G2 the strap's to the sinks at 0.
/usr/bin/python3 - <<'PY' || fail "parallel conductors: PARALLEL_PAR.csv is
$(cat PARALLEL_PAR.csv)"
import csv, sys
rows = list(csv.reader(open("PARALLEL_PAR.csv")))
header = ["Parameter case number", "Parameter case name", "Time", "T1", "GL(1,P:1)", "GL(1,P:2)",
          "GL(1,P:1,2)", "GL:P:(1,HDEEP:Q:1)", "GL:P:(1,PX:1)", "GL:P:(1,HDEEP:Q:1,2)"]
cases = [("0", "ORIGINAL", [20, 24, 25, 11, 18, 21]),
         ("1", "Main", [20, 24, 99, 11, 18, 21]),
         ("2", "Deep", [20, 24, 99, 11, 18, 77])]
ok = rows[2] == header and len(rows) == 3 + len(cases)
for row, (number, title, g) in zip(rows[3:], cases):
    g1, g2 = g[0] + g[2], g[3] + g[4] + g[5]
    t1 = (10 + 24 * 20) / (g1 + 24 - g1 * g1 / (g1 + g2))
    ok &= row[:2] == [number, title] and row[4:] == [" %.6E" % v for v in g]
    ok &= abs(float(row[3]) - t1) <= 1e-6 * t1
sys.exit(0 if ok else 1)
PY
