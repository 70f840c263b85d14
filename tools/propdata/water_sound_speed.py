#!/usr/bin/python3
"""Writes the speed-of-sound table of hot liquid water (src/fluidprops) and the
IAPWS-95 compressed-liquid points that the tests compare with.

The liquid-water density correction is rho = rho_s + 1.01 (P - Psat) / c^2,
with c the speed-of-sound polynomial at the saturation pressure. The
polynomial follows IAPWS-95 to 0.5 % up to T0 (about 397.6 K) and then falls
away (it turns negative near 545 K). From T0 up the correction takes c from
this table instead: along the saturated liquid of IAPWS-95 (python3-iapws),
the c for which the correction gives IAPWS-95's isothermal slope,
c^2 = 1.01 / (d rho / dP)_T. At T0 the polynomial lies 6.9 % above that c;
the table starts at the polynomial's value and goes over to IAPWS-95 within
25 K by the factor 1 + r0 (1 - s)^2, s = (T - T0) / 25 K, so the two join
without a step and the table's slope is that of IAPWS-95 from T0 + 25 K on.
The table ends with the saturated-liquid density table, at 623.45 K.

The test points are IAPWS-95 densities and isothermal compressibilities of
the compressed liquid from 300 to 600 K: 0.1, 1 and 2 MPa above the
saturation pressure and at 5, 10 and 20 MPa.

Run by hand with Debian's python3 and python3-iapws, python3-scipy:
    /usr/bin/python3 tools/propdata/water_sound_speed.py          # rewrite the data files
    /usr/bin/python3 tools/propdata/water_sound_speed.py --check  # compare with them only
"""

import math
import pathlib
import sys
import warnings

import numpy as np
from scipy.optimize import brentq

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import saturation_temperature as st  # noqa: E402

warnings.filterwarnings("ignore")
from iapws import IAPWS95  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
TABLE = ROOT / "src" / "fluidprops" / "water_sound_speed_data.h"
POINTS = ROOT / "tests" / "fluidprops" / "compressed_water_points.h"

END = 623.45         # last temperature of the saturated-liquid density table (K)
BLEND = 25.0         # width of the join to the polynomial (K)
STEP = 1.0           # nominal table step (K)

# The speed-of-sound polynomial, b(i, j), with b(2, 0) in single precision.
B = [
    [1402.859, 0.01050469, 1.633786e-07, -3.889257e-12],
    [float(np.float32(5.023859)), 6.138077e-05, -1.080177e-08, 2.477679e-13],
    [-0.05690577, -1.071154e-06, 2.215786e-10, -5.088886e-15],
    [0.0002884942, 1.582394e-08, -2.420956e-12, 5.086237e-17],
    [-8.238863e-07, -6.83954e-11, 9.711687e-15, -1.845198e-19],
]


def polynomial(p_abs, t_abs):
    p = p_abs * 0.000145
    t = t_abs - 273.15
    a = [b[0] + (b[1] + (b[2] + b[3] * p) * p) * p for b in B]
    return a[0] + (a[1] + (a[2] + (a[3] + a[4] * t) * t) * t) * t


def saturated_liquid(t):
    return IAPWS95(T=t, x=0.0)


def correction_speed(t):
    """c with 1.01 / c^2 = (d rho / dP)_T of the saturated liquid (m/s)."""
    slope = saturated_liquid(t).Liquid.drhodP_T * 1e-6  # kg/m3 per Pa
    return math.sqrt(1.01 / slope)


def start_temperature():
    """Where the polynomial at the saturation pressure falls 0.5 % below the
    IAPWS-95 speed of sound of the saturated liquid, to 0.01 K."""
    def gap(t):
        return polynomial(st.psat_water(t), t) / saturated_liquid(t).Liquid.w - 0.995
    return round(brentq(gap, 370.0, 430.0, xtol=1e-9), 2)


def table():
    t0 = start_temperature()
    n = int(round((END - t0) / STEP)) + 1
    h = (END - t0) / (n - 1)
    r0 = polynomial(st.psat_water(t0), t0) / correction_speed(t0) - 1.0
    values = []
    for i in range(n):
        t = t0 + i * h
        s = min((t - t0) / BLEND, 1.0)
        values.append(correction_speed(t) * (1.0 + r0 * (1.0 - s) ** 2))
    values[0] = polynomial(st.psat_water(t0), t0)
    for v in values:
        if not (math.isfinite(v) and v > 0.0):
            raise SystemExit("water_sound_speed: a table value is not a positive number")
    return t0, values


def render_table():
    t0, values = table()
    lines = [
        "// Speed of sound (m/s) of the liquid-water density correction over absolute",
        "// temperature in K, from the temperature where the polynomial leaves",
        "// IAPWS-95 to the end of the saturated-liquid density table: c^2 = 1.01 /",
        "// (d rho/dP)_T of the IAPWS-95 saturated liquid, joined to the polynomial.",
        "// Written by tools/propdata/water_sound_speed.py; rewrite it with it, not by hand.",
        "#pragma once",
        "",
        "#include \"fluidprops/lookup_forms.h\"",
        "",
        "namespace tna::water_sound_speed_data {",
        "",
        f"inline constexpr double kStart = {t0!r};",
        f"inline constexpr double kEnd = {END!r};",
        "",
        f"inline constexpr double kValues[{len(values)}] = {{",
    ]
    for i in range(0, len(values), 6):
        lines.append("    " + " ".join(f"{v!r}," for v in values[i:i + 6]))
    lines += [
        "};",
        "",
        f"inline constexpr QuadraticSegment<double> kSegments[1] = {{{{kStart, kEnd, {len(values)}, kValues}}}};",
        "",
        "}  // namespace tna::water_sound_speed_data",
        "",
    ]
    return "\n".join(lines)


def points():
    rows = []
    for t in [300.0, 350.0, 380.0, 395.0, 400.0, 420.0, 450.0, 480.0, 500.0, 520.0, 535.1, 540.0,
              550.0, 560.0, 570.0, 580.0, 590.0, 600.0]:
        psat = saturated_liquid(t).P * 1e6
        near = [psat + 1e5, psat + 1e6, psat + 2e6]
        for p in near + [p for p in (5e6, 10e6, 20e6) if p > psat + 2e6]:
            state = IAPWS95(T=t, P=p / 1e6)
            rows.append((t, p, psat, state.rho, state.kappa * 1e-6))
    return rows


def render_points():
    lines = [
        "// IAPWS-95 (python3-iapws) states of compressed liquid water: temperature",
        "// (K), pressure and saturation pressure (Pa), density (kg/m3) and isothermal",
        "// compressibility (1/Pa). Written by tools/propdata/water_sound_speed.py.",
        "#pragma once",
        "",
        "namespace tna::testing {",
        "",
        "struct CompressedWaterPoint {",
        "  double T, P, Psat, rho, kappa;",
        "};",
        "",
        "inline constexpr CompressedWaterPoint kCompressedWater[] = {",
    ]
    for t, p, psat, rho, kappa in points():
        lines.append(f"    {{{t!r}, {p!r}, {psat!r}, {rho!r}, {kappa!r}}},")
    lines += ["};", "", "}  // namespace tna::testing", ""]
    return "\n".join(lines)


def main():
    outputs = {TABLE: render_table(), POINTS: render_points()}
    if "--check" in sys.argv[1:]:
        stale = [str(path) for path, text in outputs.items() if path.read_text() != text]
        if stale:
            print("differ: " + ", ".join(stale))
            return 1
        print("up to date")
        return 0
    for path, text in outputs.items():
        path.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
