"""Reads the records DMPTMD wrote for the sample model (see tmd_dump_test.cpp)
and checks every value against the rule the test set the model arrays by:
at time t, thermal node i has T = 100 + i + t, C = 2 i, QI = 0.5 i, user real
HEATFLUX = 7 i, user integer ZONE = i, MATERIAL "M" + i; fluid node i (internal
index) T = 50 + i + t, P = 1e5 + i, FE = 1000 i; GL k = k + t / 100, GL 3 inactive;
GR k = 0.5 k; GF k = 0.1 k; link k flow rate 0.01 k + t.
Arguments: the file, then the expected times.
"""
import sys

import h5py
import numpy as np

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def raw(ds):
    data = np.empty(ds.shape, dtype=ds.dtype)
    ds.id.read(h5py.h5s.ALL, h5py.h5s.ALL, data, mtype=ds.id.get_type())
    return data


def main(path, times):
    f = h5py.File(path, "r")
    d = f["AnalysisSet1/DataGroup1"]
    check(list(d["times"][()]) == times, f"times {d['times'][()]}")
    for name, ds in d.items():
        check(ds.shape[0] == len(times), f"{name}: {ds.shape[0]} records")
    thermal = np.arange(1, 9)
    fluid = np.arange(9, 12)
    statuses = [b"D", b"D", b"B", b"C", b"X", b"D", b"D", b"D"]
    labels = [b"PLATE ONE", b"PLATE TWO", b"SINK", b"TIED", b"X", b"", b"", b"CHIP"]
    treal = d["thermalNodesRealData"][()]
    tstr = raw(d["thermalNodesStringData"])
    tint = d["thermalNodesIntegerData"][()]
    freal = d["fluidNodesRealData"][()]
    fstr = raw(d["fluidNodesStringData"])
    for r, t in enumerate(times):
        expected = np.stack([100 + thermal + t, 2.0 * thermal, 0.5 * thermal, 7.0 * thermal], axis=1)
        check(np.array_equal(treal[r], expected), f"thermal reals at {t}:\n{treal[r]}")
        check(np.array_equal(tint[r][:, 0], thermal), f"thermal integers at {t}")
        for n in range(8):
            row = [s.decode() for s in tstr[r][n]]
            check(row == [statuses[n].decode().ljust(24), labels[n].decode().ljust(24),
                          ("M%d" % (n + 1)).ljust(24)], f"thermal strings {row}")
        expected = np.stack([50 + fluid + t, 1e5 + fluid, 1000.0 * fluid, 7.0 * fluid], axis=1)
        check(np.array_equal(freal[r], expected), f"fluid reals at {t}:\n{freal[r]}")
        check([s.decode() for s in fstr[r][0]] == ["F".ljust(24), "INLET".ljust(24), "WATER".ljust(24),
                                                   "M9".ljust(24)], f"fluid strings {fstr[r][0]}")
        # GL rows: GL1, GL2, GL3 (inactive), GL6, GL7, GL4 (from the fluid node).
        gl = d["conductorDataGL"][r]
        check(np.array_equal(gl[:, 0], np.array([1, 2, 3, 6, 7, 4]) + t / 100), f"GL values {gl[:, 0]}")
        check(list(gl[:, 1]) == [1.0, 1.0, -2.0, 1.0, 1.0, 1.0], f"GL statuses {gl[:, 1]}")
        check(np.array_equal(d["conductorDataGR"][r], [[0.5, 1.0], [1.0, 1.0]]), "GR rows")
        # GF1 listed where it acts, GF2 and GF3 where they do not: negated.
        check(np.array_equal(d["conductorDataGF"][r], [[0.1, 1.0], [-0.2, 1.0], [-0.30000000000000004, 1.0]]),
              f"GF rows {d['conductorDataGF'][r]}")
        check(np.array_equal(d["conductorDataM"][r], [[0.01 + t, 1.0], [0.02 + t, 1.0]]),
              f"M rows {d['conductorDataM'][r]}")
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], [float(t) for t in sys.argv[2:]]))
