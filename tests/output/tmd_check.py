"""Reads the sample TMD file back with h5py and checks it against the file
layout: groups, attributes (blank-padded strings on [1], doubles scalar),
the model table, node lists, column lists, conductor lists with their TMD
node ids and sequence numbers, and the empty record datasets with their
storage settings. Exit status 0 when everything holds.

The sample model: SAMPLE (thermal 1 D, 2 D, 3 B, 4 C, 5 X; fluid 10, 11),
SAMPLE:PANEL (thermal 1, 2; fluid 20), SAMPLE:PANEL:CARD (thermal 1), written
with NODES(T, C, QI, FE, P, L, FT, HEATFLUX, ZONE, MATERIAL),
CONDUCTORS(GL, GR, GF, M).
"""
import sys

import h5py
import numpy as np

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def padded(text, n):
    return text.ljust(n).encode("ascii")


def check_text_attribute(obj, name, value, n):
    attr = obj.attrs.get_id(name)
    t = attr.get_type()
    check(isinstance(t, h5py.h5t.TypeStringID) and t.get_size() == n, f"{name}: string({n})")
    check(t.get_strpad() == h5py.h5t.STR_SPACEPAD, f"{name}: blank padded")
    check(t.get_cset() == h5py.h5t.CSET_ASCII, f"{name}: ASCII")
    check(attr.shape == (1,), f"{name}: simple dataspace [1], got {attr.shape}")
    raw = np.zeros((1,), dtype=f"S{n}")
    attr.read(raw, mtype=t)
    # numpy drops trailing NULs only: blanks must all be there
    check(raw[0] == padded(value, n), f"{name}: value {raw[0]!r}")


def check_double_attribute(obj, name, value):
    attr = obj.attrs.get_id(name)
    check(attr.shape == (), f"{name}: scalar")
    check(attr.dtype == np.float64, f"{name}: double")
    check(abs(obj.attrs[name] - value) <= 1e-12 * abs(value), f"{name}: value")


def check_storage(ds, chunk):
    check(ds.chunks == chunk, f"{ds.name}: chunk {ds.chunks} != {chunk}")
    check(ds.compression == "gzip" and ds.compression_opts == 1, f"{ds.name}: deflate level 1")
    check(ds.id.get_create_plist().get_fill_time() == h5py.h5d.FILL_TIME_ALLOC, f"{ds.name}: fill time alloc")


def raw(ds):
    """The elements as stored: strings read through the file's own blank-padded
    type, so no conversion drops the blanks."""
    data = np.empty(ds.shape, dtype=ds.dtype)
    ds.id.read(h5py.h5s.ALL, h5py.h5s.ALL, data, mtype=ds.id.get_type())
    return data


def check_fixed(ds, rows, chunk=None):
    """A dataset written once: shape = maximum shape, chunk [min(N,1000)]..."""
    rows = np.asarray(rows)
    check(ds.shape == rows.shape and ds.maxshape == rows.shape, f"{ds.name}: shape {ds.shape}")
    check_storage(ds, chunk if chunk else (min(rows.shape[0], 1000),) + rows.shape[1:])
    check(np.array_equal(raw(ds), rows), f"{ds.name}: rows\n{raw(ds)}\n!=\n{rows}")


def check_columns(ds, names):
    t = ds.id.get_type()
    check(t.get_size() == 32 and t.get_strpad() == h5py.h5t.STR_SPACEPAD, f"{ds.name}: string(32) blank padded")
    check_fixed(ds, np.array([padded(n, 32) for n in names]), (len(names),))


def check_record(ds, n, k, dtype):
    check(ds.shape == (0, n, k), f"{ds.name}: shape {ds.shape}")
    check(ds.maxshape == (None, n, k), f"{ds.name}: maximum shape {ds.maxshape}")
    check(ds.dtype == dtype, f"{ds.name}: type {ds.dtype}")
    check_storage(ds, (10, min(n, 1000), k))


def main(path):
    f = h5py.File(path, "r")
    check_text_attribute(f, "Description", "SAMPLE", 24)
    check_text_attribute(f, "FileVersion", "01.00", 5)
    a = f["AnalysisSet1"]
    check_double_attribute(a, "StefanBoltzmann", 5.6704e-8)
    check_double_attribute(a, "TAbs", 273.15)
    check_text_attribute(a, "Description", "SAMPLE", 24)
    check_text_attribute(a, "Date", "13-DEC-2026", 17)
    d = a["DataGroup1"]
    check_text_attribute(d, "Description", "Solution number 1", 100)
    check_text_attribute(d, "VARNOK_version", "2018 sp1", 20)
    check_text_attribute(d, "Time", "19:30:00", 8)
    check(sorted(f.attrs) == ["Description", "FileVersion"], "root attributes")
    check(sorted(a.attrs) == ["Date", "Description", "StefanBoltzmann", "TAbs"], "AnalysisSet1 attributes")
    check(sorted(d.attrs) == ["Description", "Time", "VARNOK_version"], "DataGroup1 attributes")

    # The model table: a 2502-byte compound.
    models = a["models"]
    t = models.dtype
    check(t.itemsize == 2502, f"model row of {t.itemsize} bytes")
    check(t.names == ("modelName", "parentId", "modelPath"), f"model members {t.names}")
    check([t.fields[m][1] for m in t.names] == [0, 24, 28], "model member offsets")
    check(t["modelName"] == np.dtype("S24") and t["parentId"] == np.dtype("<i4") and t["modelPath"] == np.dtype("S2474"),
          "model member types")
    rows = [("SAMPLE", 0, "SAMPLE"), ("PANEL", 1, "SAMPLE:PANEL"), ("CARD", 2, "SAMPLE:PANEL:CARD")]
    expected = np.array([(padded(n, 24), p, padded(q, 2474)) for n, p, q in rows], dtype=t)
    check_fixed(models, expected)

    # Node lists: user number, model row; thermal ids are rows, fluid ids minus rows.
    thermal = [[1, 1], [2, 1], [3, 1], [4, 1], [5, 1], [1, 2], [2, 2], [1, 3]]
    fluid = [[10, 1], [11, 1], [20, 2]]
    check_fixed(a["thermalNodes"], thermal)
    check_fixed(a["fluidNodes"], fluid)
    check_columns(a["thermalNodesRealAttributes"], ["Temperature", "Capacitance", "Total_Internal_Heat_Source", "HEATFLUX"])
    check_columns(a["fluidNodesRealAttributes"], ["Temperature", "Static_Pressure", "Specific_Enthalpy", "HEATFLUX"])
    check_columns(a["thermalNodesStringAttributes"], ["Type", "Label", "MATERIAL"])
    check_columns(a["fluidNodesStringAttributes"], ["Type", "Label", "Fluid_Type", "MATERIAL"])
    check_columns(a["thermalNodesIntegerAttributes"], ["ZONE"])
    check_columns(a["fluidNodesIntegerAttributes"], ["ZONE"])

    # Conductor lists: listing end, other end, sequence number, model row.
    conductors = {
        "GL": [[1, 2, 1, 1], [1, 2, 2, 1], [2, 6, 1, 1], [6, 7, 1, 2], [7, 8, 1, 3], [-1, 1, 1, 1]],
        "GR": [[1, 2, 1, 1], [5, 6, 1, 1]],
        "GF": [[1, 3, 1, 1], [6, 7, 1, 2], [-3, 7, 1, 2]],
        "M_GP": [[-1, -2, 1, 1], [-3, -1, 1, 2]],
    }
    for kind, listed in conductors.items():
        ds = a["conductors" + kind]
        check(ds.dtype == np.dtype("<i4"), f"{ds.name}: int")
        check_fixed(ds, listed)
        for r in listed:
            for node in r[:2]:
                check(node != 0 and -len(fluid) <= node <= len(thermal), f"{ds.name}: node id {node}")

    # Record datasets, empty before the first record.
    check(d["times"].shape == (0,) and d["times"].maxshape == (None,), "times: [0] of [unlimited]")
    check(d["times"].dtype == np.float64, "times: double")
    check_storage(d["times"], (10,))
    check_record(d["thermalNodesRealData"], 8, 4, np.float64)
    check_record(d["thermalNodesStringData"], 8, 3, np.dtype("S24"))
    check_record(d["thermalNodesIntegerData"], 8, 1, np.dtype("<i4"))
    check_record(d["fluidNodesRealData"], 3, 4, np.float64)
    check_record(d["fluidNodesStringData"], 3, 4, np.dtype("S24"))
    check_record(d["fluidNodesIntegerData"], 3, 1, np.dtype("<i4"))
    for kind, rows_ in [("GL", 6), ("GR", 2), ("GF", 3), ("M", 2)]:
        check_record(d["conductorData" + kind], rows_, 2, np.float64)
    check(d["thermalNodesStringData"].id.get_type().get_strpad() == h5py.h5t.STR_SPACEPAD, "string data blank padded")

    # Nothing else: no GV list, no GP data (M only requested).
    names = []
    f.visit(names.append)
    expected_names = ["AnalysisSet1", "AnalysisSet1/DataGroup1", "AnalysisSet1/models", "AnalysisSet1/thermalNodes",
                      "AnalysisSet1/fluidNodes"]
    expected_names += ["AnalysisSet1/" + k + s for k in ("thermalNodes", "fluidNodes")
                       for s in ("RealAttributes", "StringAttributes", "IntegerAttributes")]
    expected_names += ["AnalysisSet1/conductors" + k for k in conductors]
    expected_names += ["AnalysisSet1/DataGroup1/times"]
    expected_names += ["AnalysisSet1/DataGroup1/" + k + s for k in ("thermalNodes", "fluidNodes")
                       for s in ("RealData", "StringData", "IntegerData")]
    expected_names += ["AnalysisSet1/DataGroup1/conductorData" + k for k in ("GL", "GR", "GF", "M")]
    check(sorted(names) == sorted(expected_names), f"objects {sorted(set(names) ^ set(expected_names))}")

    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
