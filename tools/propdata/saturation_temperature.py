#!/usr/bin/python3
"""Writes the saturation-temperature tables of src/fluidprops as C++ data.

Every entry is the temperature, in degrees Celsius, at which the fluid's own
saturation-pressure equation (src/fluidprops/saturation_pressure.cpp, written
out again below in the same double arithmetic) gives the entry's absolute
pressure: ammonia and the refrigerants rounded to 4 decimals (the
refrigerants without the clamp at the critical temperature, so their tables
reach a little above it), water to 3 decimals. A few entries are set by
hand, each named below with its reason. The values at the segment joints are
checked against the values the tables are known to hold before anything is
written.

Run by hand with Debian's python3 and python3-scipy:
    /usr/bin/python3 tools/propdata/saturation_temperature.py          # rewrite the data file
    /usr/bin/python3 tools/propdata/saturation_temperature.py --check  # compare with it only
"""

import math
import pathlib
import sys

from scipy.optimize import brentq

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUTPUT = ROOT / "src" / "fluidprops" / "saturation_temperature_data.h"


# ---------------------------------------------------------------------------
# The saturation-pressure equations, absolute Pa from absolute K.

def psat_ammonia(t):
    tc, pc = 405.4, 11333000.0
    a1, a2, a3, a4 = -7.22986, 1.28909, -2.45958, -1.37809
    tr = t / tc
    tau = 1.0 - tr
    tau3 = tau * tau * tau
    return pc * math.exp((a1 * tau + a2 * math.pow(tau, 1.5) + a3 * tau3 + a4 * (tau3 * tau3)) / tr)


def psat_water(t):
    tc, pc = 647.25, 22093000.0
    b1, b2, b3, b4, b5 = -7.863889, 1.898527, -2.364891, -9.911414, 9.982952
    tr = t / tc
    tau = 1.0 - tr
    tau2 = tau * tau
    tau5 = tau2 * tau2 * tau
    return pc * math.exp(tau / tr * (math.sqrt(tau) * (b2 + b3 * tau + (b5 * tau + b4) * tau5) + b1))


def refrigerant(a, b, c, d, e, f):
    def psat(t):
        tr = 1.8 * t
        log_p = a + b / tr + c * math.log10(tr) + d * tr + e * ((f - tr) / tr) * math.log10(abs(f - tr))
        return math.pow(10.0, log_p) * 100000.0 / 14.5
    return psat


# ---------------------------------------------------------------------------
# The members: name, fluid, equation, decimals, segments (start, end, points)
# in absolute Pa, and the values the tables are known to hold at their first
# point, every joint and their last point.

REFRIGERANT_SEGMENTS = [(610, 59416, 100), (59416, 199416, 101), (199416, 999416, 101)]


def refrigerant_segments(top):
    return REFRIGERANT_SEGMENTS + [(999416, top, 101)]


MEMBERS = [
    ("PTS16", "ammonia", psat_ammonia, 4,
     [(10000, 60000, 101), (60000, 200000, 101), (200000, 1000000, 101), (1000000, 3300000, 101),
      (3300000, 8400000, 103), (8400000, 11100000, 55)],
     [-71.2144, -43.2795, -18.8506, 24.9043, 69.8546, 115.5540, 131.0773]),
    ("PTS02", "water", psat_water, 3,
     [(610, 20810, 102), (20810, 110810, 101), (110810, 2090810, 100), (2090810, 20090810, 91)],
     [0.188, 60.932, 102.527, 214.671, 366.168]),
    ("PTS04", "R11", refrigerant(42.14703, -4344.344, -12.84595, 0.004008372, 0.03136, 862.07), 4,
     refrigerant_segments(4499416), [-69.3256, 9.5097, 44.5157, 109.5821, 199.4085]),
    ("PTS06", "R12", refrigerant(39.88382, -3436.632, -12.47152, 0.004730442, 0.0, 0.0), 4,
     refrigerant_segments(4199416), [-106.6473, -41.6156, -12.6014, 41.6210, 113.2004]),
    ("PTS08", "R21", refrigerant(42.7908, -4261.34, -13.0295, 0.0039851, 0.0, 0.0), 4,
     refrigerant_segments(5199416), [-76.6071, -4.1393, 27.6371, 86.5959, 179.3439]),
    ("PTS10", "R22", refrigerant(29.35754, -3845.193, -7.861031, 0.002190939, 0.445747, 686.1), 4,
     refrigerant_segments(4999416), [-112.2852, -51.5465, -25.1882, 23.3973, 96.2427]),
    ("PTS12", "R114", refrigerant(27.07131, -5113.702, -6.308676, 0.0006913003, 0.781421, 768.35), 4,
     refrigerant_segments(3299416), [-82.7465, -9.4259, 22.9077, 83.5047, 146.3150]),
    ("PTS14", "R502", refrigerant(10.64495, -3671.154, -0.369835, -0.001746352, 0.816114, 654.0), 4,
     refrigerant_segments(4199416), [-117.5434, -56.2588, -29.8122, 19.2399, 83.6214]),
]

# Entries set by hand. The known ammonia table lies 0.0001 below the rounded
# root at these pressures (Pa):
AMMONIA_LOWERED = {92200, 93600, 107600, 110400, 880000}
# The water equation's root is -0.035 C at 610 Pa and 60.933 C at 20,810 Pa;
# the known water table holds 0.188 and 60.932 there.
WATER_SET = {610: 0.188, 20810: 60.932}

# The upper end of each root's bracket, K: above the table's top temperature
# and, for the refrigerant form, below the pole of its last term (F/1.8).
BRACKET_TOP = {"PTS16": 405.4, "PTS02": 647.25, "PTS04": 478.0, "PTS06": 420.0, "PTS08": 480.0,
               "PTS10": 381.0, "PTS12": 426.0, "PTS14": 363.0}
BRACKET_BOTTOM = 100.0


def saturation_celsius(psat, p, decimals, top):
    t = brentq(lambda x: psat(x) - p, BRACKET_BOTTOM, top, xtol=1e-13, rtol=1e-15, maxiter=500)
    return round(t - 273.15, decimals)


def entry(name, psat, decimals, p):
    v = saturation_celsius(psat, p, decimals, BRACKET_TOP[name])
    if name == "PTS16" and p in AMMONIA_LOWERED:
        v = round(v - 0.0001, 4)
    if name == "PTS02" and p in WATER_SET:
        v = WATER_SET[p]
    return 0.0 if v == 0.0 else v  # no negative zero


def member_values(name, psat, decimals, segments):
    tables = []
    for start, end, points in segments:
        step = (end - start) // (points - 1)
        assert start + (points - 1) * step == end, (name, start, end, points)
        tables.append([entry(name, psat, decimals, start + j * step) for j in range(points)])
    return tables


def check_joints(name, decimals, tables, known):
    got = [tables[0][0]] + [t[-1] for t in tables]
    for k in range(len(tables) - 1):
        if tables[k][-1] != tables[k + 1][0]:
            sys.exit(f"{name}: segments {k + 1} and {k + 2} disagree at their joint")
    if [round(v, decimals) for v in got] != [round(v, decimals) for v in known]:
        sys.exit(f"{name}: joint values {got} differ from the known {known}")


def literal(v, decimals):
    return f"{v:.{decimals}f}f"


def render():
    out = []
    out.append("// Saturation-temperature tables, degrees Celsius over absolute pressure in Pa:")
    out.append("// one table per segment, held in single precision. Written by")
    out.append("// tools/propdata/saturation_temperature.py from the saturation-pressure")
    out.append("// equations; rewrite them with it, not by hand.")
    out.append("#pragma once")
    out.append("")
    out.append('#include "fluidprops/lookup_forms.h"')
    out.append("")
    out.append("namespace tna::saturation_temperature_data {")
    count = 0
    for name, fluid, psat, decimals, segments, known in MEMBERS:
        tables = member_values(name, psat, decimals, segments)
        check_joints(name, decimals, tables, known)
        cname = name.capitalize()
        out.append("")
        out.append(f"// {name}, {fluid}.")
        for k, ((start, end, points), values) in enumerate(zip(segments, tables), start=1):
            count += len(values)
            out.append(f"inline constexpr float k{cname}Segment{k}[{points}] = {{  // {start} to {end} Pa")
            for i in range(0, len(values), 8):
                out.append("    " + ", ".join(literal(v, decimals) for v in values[i:i + 8]) + ",")
            out.append("};")
        out.append(f"inline constexpr QuadraticSegment<float> k{cname}[] = {{")
        for k, (start, end, points) in enumerate(segments, start=1):
            out.append(f"    {{{start}.0, {end}.0, {points}, k{cname}Segment{k}}},")
        out.append("};")
    out.append("")
    out.append("}  // namespace tna::saturation_temperature_data")
    assert count == 3374, count
    return "\n".join(out) + "\n"


def main():
    text = render()
    if sys.argv[1:] == ["--check"]:
        if OUTPUT.read_text() != text:
            sys.exit(f"{OUTPUT} differs from what the generator writes")
        print(f"{OUTPUT} is what the generator writes")
        return
    OUTPUT.write_text(text)
    print(f"wrote {OUTPUT}")


if __name__ == "__main__":
    main()
