"""Writes TMD files for the start-temperature tests with h5py, from the file
layout alone: LOADT.TMD holds the sample model's nodes (its main model named
OTHER) with temperatures at times 0 and 10, the real columns in the order
Capacitance, Temperature; NOTEMP.TMD has no temperature column.
Thermal node of internal index i: T = 100 + i at 0, 200 + i at 10;
fluid node i: T = 50 + i at 0, 60 + i at 10. Variants: DESCENDING.TMD lists
the two PANEL nodes in descending order, LOWER.TMD names PANEL "panel",
NOFLUID.TMD has no fluid nodes, NODATA.TMD no thermalNodesRealData.
SELFPARENT.TMD and CYCLEPARENT.TMD give PANEL itself, or PANEL and CARD each
other, as parent; NANTIMES.TMD and FLATTIMES.TMD have times (0, NaN) and
(10, 10). DECAYSTART.TMD is for the decay model (MASS 1, SINK 2): T of MASS 40
at 0, 60 at 10; of SINK 0. REORDERED.TMD and MODELORDER.TMD are for a model
MAIN with submodels SUB, SUB:INNER and OTHER: one time, 0, and thermal nodes
only, T = 10 x (file row of the submodel) + user number; REORDERED lists the
submodels ROOT, OTHER, SUB, INNER with nodes ROOT 1, OTHER 1, SUB 1, SUB 4,
INNER 7; MODELORDER lists them ROOT, SUB, INNER, OTHER with nodes ROOT 1,
SUB 4, SUB 1, INNER 7, OTHER 1. Argument: the output folder.
"""
import os
import sys

import h5py
import numpy as np


ROW = np.dtype({"names": ["modelName", "parentId", "modelPath"], "formats": ["S24", "<i4", "S2474"],
                "offsets": [0, 24, 28], "itemsize": 2502})


def write(path, columns, order=None, panel=b"PANEL", fluid_nodes=True, data=True, parents=(0, 1, 2),
          times=(0.0, 10.0)):
    f = h5py.File(path, "w")
    a = f.create_group("AnalysisSet1")
    d = a.create_group("DataGroup1")
    a["models"] = np.array([(b"OTHER", parents[0], b"OTHER"), (panel, parents[1], b"OTHER:" + panel),
                            (b"CARD", parents[2], b"OTHER:" + panel + b":CARD")], dtype=ROW)
    order = order or list(range(8))
    nodes = np.array([[1, 1], [2, 1], [3, 1], [4, 1], [5, 1], [1, 2], [2, 2], [1, 3]], dtype="<i4")
    a["thermalNodes"] = nodes[order]
    if fluid_nodes:
        a["fluidNodes"] = np.array([[10, 1], [11, 1], [20, 2]], dtype="<i4")
    names = np.array([c.ljust(32).encode() for c in columns])
    a["thermalNodesRealAttributes"] = names
    a["fluidNodesRealAttributes"] = names
    d["times"] = np.array(times)
    thermal = np.arange(1, 9, dtype=float)[order]
    fluid = np.arange(9, 12, dtype=float)
    planes_t = np.zeros((2, 8, len(columns)))
    planes_f = np.zeros((2, 3, len(columns)))
    for k, c in enumerate(columns):
        if c == "Temperature":
            planes_t[0, :, k], planes_t[1, :, k] = 100 + thermal, 200 + thermal
            planes_f[0, :, k], planes_f[1, :, k] = 50 + fluid, 60 + fluid
        else:
            planes_t[:, :, k] = planes_f[:, :, k] = 9999.0
    if data:
        d["thermalNodesRealData"] = planes_t
    if fluid_nodes:
        d["fluidNodesRealData"] = planes_f
    f.close()


out = sys.argv[1]
write(os.path.join(out, "LOADT.TMD"), ["Capacitance", "Temperature"])
write(os.path.join(out, "NOTEMP.TMD"), ["Capacitance"])
write(os.path.join(out, "DESCENDING.TMD"), ["Temperature"], order=[0, 1, 2, 3, 4, 6, 5, 7])
write(os.path.join(out, "LOWER.TMD"), ["Temperature"], panel=b"panel")
write(os.path.join(out, "NOFLUID.TMD"), ["Temperature"], fluid_nodes=False)
write(os.path.join(out, "NODATA.TMD"), ["Temperature"], data=False)
write(os.path.join(out, "SELFPARENT.TMD"), ["Temperature"], parents=(0, 2, 2))
write(os.path.join(out, "CYCLEPARENT.TMD"), ["Temperature"], parents=(0, 3, 2))
write(os.path.join(out, "NANTIMES.TMD"), ["Temperature"], times=(0.0, float("nan")))
write(os.path.join(out, "FLATTIMES.TMD"), ["Temperature"], times=(10.0, 10.0))


def write_submodels(path, models, nodes):
    """models: (name, parent row, path); nodes: (user number, file row)."""
    f = h5py.File(path, "w")
    a = f.create_group("AnalysisSet1")
    d = a.create_group("DataGroup1")
    a["models"] = np.array(models, dtype=ROW)
    a["thermalNodes"] = np.array(nodes, dtype="<i4")
    a["thermalNodesRealAttributes"] = np.array([b"Temperature".ljust(32)])
    d["times"] = np.array([0.0])
    d["thermalNodesRealData"] = np.array([[[10.0 * row + number] for number, row in nodes]])
    f.close()


write_submodels(os.path.join(out, "REORDERED.TMD"),
                [(b"ROOT", 0, b"ROOT"), (b"OTHER", 1, b"ROOT:OTHER"), (b"SUB", 1, b"ROOT:SUB"),
                 (b"INNER", 3, b"ROOT:SUB:INNER")],
                [(1, 1), (1, 2), (1, 3), (4, 3), (7, 4)])
write_submodels(os.path.join(out, "MODELORDER.TMD"),
                [(b"ROOT", 0, b"ROOT"), (b"SUB", 1, b"ROOT:SUB"), (b"INNER", 2, b"ROOT:SUB:INNER"),
                 (b"OTHER", 1, b"ROOT:OTHER")],
                [(1, 1), (4, 2), (1, 2), (7, 3), (1, 4)])

f = h5py.File(os.path.join(out, "DECAYSTART.TMD"), "w")
a = f.create_group("AnalysisSet1")
d = a.create_group("DataGroup1")
a["models"] = np.array([(b"DECAY", 0, b"DECAY")], dtype=ROW)
a["thermalNodes"] = np.array([[1, 1], [2, 1]], dtype="<i4")
a["thermalNodesRealAttributes"] = np.array([b"Temperature".ljust(32)])
d["times"] = np.array([0.0, 10.0])
d["thermalNodesRealData"] = np.array([[[40.0], [0.0]], [[60.0], [0.0]]])
f.close()
