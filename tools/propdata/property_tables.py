#!/usr/bin/python3
"""Writes the tabulated property correlations of src/fluidprops as C++ data:
conductivity, viscosity, specific heat, saturated enthalpy and saturated
densities, one data header per family.

Every member is one smooth curve over its whole range, sampled on the
member's grid:

* water and ammonia: the saturated states of IAPWS-95 and of the ammonia
  reference equation with their transport properties (Debian's python3-iapws),
  extrapolated quadratically below their triple points;
* refrigerant saturated-vapour densities: the system's own Martin-Hou density
  (the secant iteration on the English-unit constant sets) at the pressure and
  the saturation temperature of the system's saturation-pressure equation;
* refrigerant saturated enthalpies: the vapour enthalpy of the Martin-Hou
  equation with the SI constant sets of the specific-heat correlation (ideal-gas
  part from their cv0), the latent heat by Clapeyron's equation from the
  saturation-pressure slope and the two densities, the liquid enthalpy as their
  difference; R21, which has no cv0, takes a liquid enthalpy rising by
  1000 J/(kg K) and adds the latent heat;
* refrigerant conductivity, viscosity, liquid specific heat and liquid density
  and the R21 vapour specific heat: a generalised corresponding-states form per
  property, scaled by the forcing below.

Each curve is then forced through the stated table values (first and last
values, segment joints, the inner values and extremes) by one smooth
correction over the member's range: a monotone cubic (PCHIP) through the
differences between the stated values and the curve, added to the curve (or
to its logarithm for properties that span decades); a stated extreme also
fixes the curve one grid step either side of it. Stated values are written as
stated. README.md gives the sources, the forcing and the measured agreement. The generator checks the point counts, the stated values,
the shape of every table and the slope change at every joint before it writes.

Run by hand with Debian's python3 and python3-iapws, python3-scipy:
    /usr/bin/python3 tools/propdata/property_tables.py          # rewrite the data files
    /usr/bin/python3 tools/propdata/property_tables.py --check  # compare with them only
    /usr/bin/python3 tools/propdata/property_tables.py --report # measured agreement
"""

import math
import pathlib
import sys
import warnings

import numpy as np
from scipy.interpolate import CubicSpline, PchipInterpolator
from scipy.optimize import brentq

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import saturation_temperature as st  # noqa: E402

warnings.filterwarnings("ignore")
from iapws import IAPWS95  # noqa: E402
from iapws.ammonia import NH3  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
DATA = ROOT / "src" / "fluidprops"


# ---------------------------------------------------------------------------
# Water and ammonia from python3-iapws.

_cache = {}


def _state(fluid, t):
    key = (fluid, t)
    if key not in _cache:
        cls = IAPWS95 if fluid == "water" else NH3
        _cache[key] = cls(T=t, x=0.5)
    return _cache[key]


TRIPLE = {"water": 273.16, "ammonia": 195.495}
CRITICAL = {"water": 647.096, "ammonia": 405.40}


def saturated(fluid, phase, prop):
    """prop(T) in SI of the saturated liquid ('L') or vapour ('G'), below the
    triple point the quadratic through the values 0, 0.5 and 1 K above it."""
    scale = {"rho": 1.0, "k": 1.0, "mu": 1.0, "cp": 1000.0, "h": 1000.0}[prop]

    def raw(t):
        s = _state(fluid, t)
        return getattr(s.Liquid if phase == "L" else s.Gas, prop) * scale

    def f(t):
        t0 = TRIPLE[fluid]
        if t >= t0:
            return raw(t)
        y0, y1, y2 = raw(t0), raw(t0 + 0.5), raw(t0 + 1.0)
        u = (t - t0) / 0.5
        return y0 + u * (y1 - y0) + u * (u - 1) / 2 * (y2 - 2 * y1 + y0)
    return f


def saturation_temperature_of(fluid, p):
    """The saturation temperature (K) of the reference equation at p (Pa),
    below the triple point extrapolated from the system's equation."""
    system = st.psat_water if fluid == "water" else st.psat_ammonia
    guess = brentq(lambda t: system(t) - p, 150.0, CRITICAL[fluid] - 0.01, xtol=1e-12)
    if guess < TRIPLE[fluid] + 0.05:
        return guess
    if fluid == "water":
        return IAPWS95(P=p / 1e6, x=0.5).T
    return brentq(lambda t: _state(fluid, t).P * 1e6 - p, max(guess - 1.5, TRIPLE[fluid]),
                  min(guess + 1.5, CRITICAL[fluid] - 0.001), xtol=1e-10)


def saturated_at_pressure(fluid, phase, prop):
    f = saturated(fluid, phase, prop)
    return lambda p: f(saturation_temperature_of(fluid, p))


# ---------------------------------------------------------------------------
# The refrigerants: the system's saturation-pressure equations and Martin-Hou
# constants.

def f32(x):
    return float(np.float32(x))


PSAT = {"R11": st.MEMBERS[2][2], "R12": st.MEMBERS[3][2], "R21": st.MEMBERS[4][2],
        "R22": st.MEMBERS[5][2], "R114": st.MEMBERS[6][2], "R502": st.MEMBERS[7][2]}
BRACKET = {"R11": "PTS04", "R12": "PTS06", "R21": "PTS08", "R22": "PTS10", "R114": "PTS12", "R502": "PTS14"}


def tsat(fluid, p):
    return brentq(lambda t: PSAT[fluid](t) - p, st.BRACKET_BOTTOM, st.BRACKET_TOP[BRACKET[fluid]],
                  xtol=1e-12, rtol=1e-15)


def dpsat_dt(fluid, t):
    d = 1e-4
    return (PSAT[fluid](t + d) - PSAT[fluid](t - d)) / (2 * d)


# English-unit sets of the superheated-vapour density: R, b, K, Tc (R), A, B, C.
ENGLISH = {
    "R11": (0.078117, 0.0019, 4.5, 848.07, [-3.126759, -0.025341, 0.001687277, -2.35893e-05],
            [0.001318523, 4.875121e-05, -1.805062e-06, 2.448303e-08], [-35.76999, 1.220367, 0, -0.0001478379]),
    "R12": (0.088734, 0.006509389, 5.475, 693.3, [-3.409727, 0.060239445, -0.000548737, 0],
            [0.0015943485, -1.8796185e-05, 0, 3.468834e-09], [-56.762768, 1.3113991, 0, -2.5439067e-05]),
    "R21": (0.10427, 0.0, 0.0, 812.9, [-7.316, -0.20382376, 0, 0], [0.0046421, 0.0003593, 0, 0], [0, 0, 0, 0]),
    "R22": (0.124098, 0.002, 4.2, 664.5, [-4.353547, -0.017464, 0.002310142, -3.724044e-05],
            [0.002407252, 7.62789e-05, -3.605723e-06, 5.355465e-08], [-44.066868, 1.483763, 0, -0.0001845051]),
    "R114": (0.062780805, 0.005914907, 3.0, 753.95, [-2.3856704, 0.034055687, -0.0003857481, 1.6017659e-06],
             [0.0010801207, -5.3336494e-06, 0, 6.263241e-10], [-6.564365, 0.16366057, 0, -1.0165314e-05]),
    "R502": (0.096125, 0.00167, 4.2, 639.56, [-3.2613344, 0.034866747, -0.00085765676, 8.836897e-06],
             [0.0020576287, -8.6791315e-06, 7.024055e-07, -7.916809e-09],
             [-24.24879, 0.3327478, 0.022412367, -0.0003716723]),
}


def _english(fluid):
    r, b, k, tc, a, bb, c = ENGLISH[fluid]
    if fluid == "R21":
        return r, b, k, tc, a, bb, c
    return f32(r), f32(b), f32(k), f32(tc), [f32(x) for x in a], [f32(x) for x in bb], [f32(x) for x in c]


def peos(fluid, t, v):
    r, b, k, tc, a, bb, c = _english(fluid)
    d = v - b
    e = math.exp(-k * t / tc)
    p = r * t / d
    dn = d
    for i in range(4):
        dn = dn * d
        p += (a[i] + bb[i] * t + c[i] * e) / dn
    return p


def pfrhov(fluid, p, t):
    """The system's Martin-Hou density (kg/m3) at p (Pa), t (K)."""
    r, b = _english(fluid)[0], _english(fluid)[1]
    tr = f32(1.8) * t
    target = f32(0.000145) * p
    va = b + r * tr / target
    pa = peos(fluid, tr, va)
    vb = va * pa / target
    pb = peos(fluid, tr, vb)
    for _ in range(1000):
        vc = va + (target - pa) * (vb - va) / (pb - pa)
        pc = peos(fluid, tr, vc)
        va, pa, vb, pb = vb, pb, vc, pc
        if abs(pb / target - 1.0) < f32(1e-5):
            break
    return (1.0 / vb) / f32(0.06243)


# SI sets of the specific-heat correlation: A2-A5, B2-B5, C2-C5, D0-D3, Dm2, b, K, R, Tc.
SI = {
    "R11": ([-84.016821, -0.042508422, 0.00017669205, -1.5421446e-07],
            [0.063772295, 0.00014720045, -3.4024774e-07, 2.8810295e-10], [-961.14885, 2.0471124, 0, -9.6648659e-07],
            [99.708642, 2.1092601, -0.0028808944, 1.4648052e-06], -4.3522952e-05, 0.0001186132, 4.5, 60.522467,
            471.15),
    "R12": ([-91.620247, 0.10104904, -5.746387e-05, 0], [0.077112999, -5.6753601e-05, 0, 4.08193e-11],
            [-1525.2302, 2.1998148, 0, -1.66307e-07], [33.890053, 2.5070206, -0.0032745059, 1.6417367e-06], 0,
            0.0004063681, 5.475, 68.748167, 385.16667),
    "R22": ([-116.98093, -0.029295098, 0.0002419186, -2.43458e-07],
            [0.11643027, 0.00023031815, -6.796659e-07, 6.30201e-10], [-1184.0881, 2.4889477, 0, -1.20619e-06],
            [117.76799, 1.6997295, -0.00088304328, 0], 3.3254175e-05, 0.000124856, 4.2, 96.147024, 369.16667),
    "R114": ([-64.103579, 0.05712693, -4.0395633e-05, 1.0471504e-08], [0.052241618, -1.6104535e-05, 0, 7.3703325e-12],
             [-176.38617, 0.27453347, 0, -6.6455487e-08], [73.269, 2.6301477, -0.0022653937, 0], 0, 0.00036925538, 3,
             48.640487, 418.68111),
    "R502": ([-87.632897, 0.058487449, -8.981402e-05, 5.77709e-08],
             [0.099520224, -2.6205955e-05, 1.3240093e-07, 9.31606e-11], [-651.57124, 0.5581699, 0.002347028, -2.42979e-06],
             [85.490269, 2.2584618, -0.0019113995, 5.3983513e-07], 0, 0.00010425476, 4.2, 74.47447, 355.3111),
}


def martin_hou_enthalpy(fluid, p, t, v):
    """Specific enthalpy (J/kg, arbitrary origin) at (p, t, v) from the SI set."""
    a, _, c, d, dm2, b, k, _, tc = SI[fluid]
    u = d[0] * t + d[1] * t ** 2 / 2 + d[2] * t ** 3 / 3 + d[3] * t ** 4 / 4 - dm2 / t
    e = math.exp(-k * t / tc)
    w = v - b
    for i in range(4):
        u += (a[i] + c[i] * e * (1 + k * t / tc)) / ((i + 1) * w ** (i + 1))
    return u + p * v


# Critical temperatures of the refrigerants, K.
TC = {"R11": 471.15, "R12": 385.16667, "R21": 812.9 / 1.8, "R22": 369.16667, "R114": 418.68111, "R502": 355.3111}


# ---------------------------------------------------------------------------
# Generalised forms of the refrigerant properties with no source in reach, in
# reduced temperature against a pole Tp above the table's end.

def liquid_conductivity(tp):
    return lambda t: (1 - t / tp) ** 0.38 / (t / tp) ** (1 / 6)


def vapour_conductivity(tp):
    return lambda t: (t / tp) ** 1.5 * (1 + 0.02 / (1 - t / tp) ** 0.7)


def liquid_viscosity(tp):
    return lambda t: math.exp(2.5 * (tp / t - 1)) * (1 - t / tp) ** 0.25


def vapour_viscosity(tp):
    return lambda t: (t / tp) ** 0.9 * (1 + 0.05 / (1 - t / tp) ** 0.5)


def liquid_specific_heat(tp):
    return lambda t: 1 + 0.02 / (1 - t / tp)


def vapour_specific_heat(tp):
    return lambda t: 1 + 0.05 / (1 - t / tp) ** 0.8


def liquid_density(tp):
    def f(t):
        tau = 1 - t / tp
        return 1 + 1.75 * tau ** (1 / 3) + 0.75 * tau
    return f


# ---------------------------------------------------------------------------
# Members.

class Member:
    """A table: name, form (1 or 2), segments [(start, end, points)] as
    stated (strings), precision ('float' or 'double'), stated values at the
    first start, each segment end (form 1: the joint and the end) and the
    inner stated values [(x, value, extreme)], the base curve, whether the
    correction works on the logarithm, and whether the argument is a pressure
    (then the correction is a polynomial in its logarithm)."""

    def __init__(self, name, form, segments, values, base, log=True, pressure=False, precision="float",
                 inner=(), extremes=0):
        self.name, self.form, self.segments, self.values = name, form, segments, values
        self.base, self.log, self.pressure, self.precision = base, log, pressure, precision
        self.inner = list(inner)
        self.extremes = extremes  # turning points allowed in the table
        self.family = None  # (generalised form, critical temperature) when the base is one
        self.margin = None


def linear(name, s1, n1, s2, n2, e, v1, v2, ve, **kw):
    return Member(name, 1, [(s1, s2, n1), (s2, e, n2)], [v1, v2, ve], **kw)


def quadratic(name, bounds, points, values, **kw):
    segments = [(bounds[k], bounds[k + 1], points[k]) for k in range(len(points))]
    return Member(name, 2, segments, values, **kw)


def grid(segment):
    s, e, n = float(segment[0]), float(segment[1]), segment[2]
    h = (e - s) / (n - 1)
    return [s + j * h for j in range(n)]


W, A = "water", "ammonia"
REFRIGERANT_SET = {"03": "R11", "04": "R11", "05": "R12", "06": "R12", "07": "R21", "08": "R21", "09": "R22",
                   "10": "R22", "11": "R114", "12": "R114", "13": "R502", "14": "R502"}


def transport_rows(table):
    return [row.split() for row in table.strip().splitlines()]


CONDUCTIVITY = transport_rows("""
01 273.16 98 447.76 99 624.16 0.5683 0.6792 0.4375
02 273.16 100 471.16 110 623.76 0.0173 0.0397 0.1362
03 199.95 97 372.75 99 470.75 0.1149 0.0662 0.0246
04 288.71 106 372.71 111 471.71 0.01018 0.0111 0.02235
05 177.6 77 299.2 87 385.2 0.1131 0.0686 0.0242
06 244.26 87 347.46 63 384.66 0.00701 0.01287 0.02088
07 188.15 87 342.95 110 451.95 0.1438 0.085 0.0294
08 288.15 84 412.65 66 451.65 0.00843 0.01423 0.02569
09 199.85 59 304.25 82 369.05 0.1364 0.0843 0.0331
10 233.15 74 342.65 89 369.05 0.00699 0.01429 0.02922
11 199.85 63 311.45 90 418.25 0.0902 0.0611 0.0224
12 277.15 83 342.75 96 418.75 0.00918 0.01295 0.01768
13 199.15 72 312.75 72 355.35 0.103 0.0583 0.0251
14 221.15 116 313.15 85 355.15 0.01298 0.01283 0.02366
15 195.45 60 278.05 62 363.45 0.6312 0.5097 0.3292
16 195.45 77 332.25 78 363.05 0.01526 0.03916 0.0635
""")

VISCOSITY = transport_rows("""
01 273.16 93 447.96 94 624.66 1.793e-3 1.55e-4 6.497e-5 float
02 273.16 101 475 101 623.15 9.226e-6 1.577e-5 2.382e-5 double
03 199.95 94 372 91 471 1.654e-3 2.376e-4 4.216e-5 float
04 288.71 89 372.31 91 471.31 1.08e-5 1.337e-5 3.243e-5 float
05 177.6 91 299.1 88 386.1 1.007e-3 2.115e-4 3.648e-5 float
06 244.26 87 347.46 92 385.68 1.032e-5 1.641e-5 2.987e-5 float
07 188.15 92 342.85 92 452.05 1.314e-3 2.259e-4 4.25e-5 float
08 288.15 90 412.75 94 451.81 1.128e-5 1.762e-5 2.992e-5 float
09 199.85 88 304.25 95 370.05 4.755e-4 1.896e-4 3.422e-5 float
10 233.15 92 342.35 91 369.35 1.013e-5 1.633e-5 2.952e-5 float
11 199.85 88 312.95 90 419.75 1.795e-3 2.877e-4 3.578e-5 double
12 277.15 89 343.15 91 419.65 1.009e-5 1.289e-5 2.983e-5 float
13 199.15 88 312.25 88 355.75 5.701e-4 1.503e-4 3.331e-5 float
14 221.15 84 312.45 87 355.45 9.578e-6 1.478e-5 3.037e-5 float
15 195.45 93 278.25 87 364.25 6.899e-4 1.736e-4 7.6e-5 double
16 195.45 92 331.95 91 363.45 6.573e-6 1.189e-5 1.351e-5 double
""")

SPECIFIC_HEAT = transport_rows("""
01 273.16 93 447.96 94 624.66 4198.12 4385.72 10680.53
02 273.16 87 470.96 94 624.41 1868.07 2846.68 16944.59
03 199.95 94 372 91 471 816.76 965.79 1256.88
05 177.6 91 299.1 88 386.1 832.42 975.45 1897.43
07 188.15 92 342.85 92 452.05 563.15 654.78 5416.11
08 288.15 90 412.75 94 451.81 322.3 564.35 914.99
09 199.85 88 304.25 95 370.05 1067.64 1276.7 2112.85
11 199.85 88 312.95 90 419.75 786.86 1046.27 1294.3
13 199.15 88 312.25 88 355.75 566.76 718.75 825.5
15 195.45 93 278.25 87 364.25 4841.28 4649.18 6275.14
16 195.45 92 331.95 91 363.45 1986.81 4168.26 6436.2
""")

# Stated minima of the transport and specific-heat tables: (value, where the
# curve takes it, as a fraction of the first segment).
MINIMA = {"PCND04": ("0.00791", 0.35), "PCND14": ("0.00791", 0.35), "PCP07": ("544.07", 0.25),
          "PCP15": ("4343.71", None), "PCP01": ("4182.14", None)}


def transport_member(prefix, row, source, precision="float"):
    number, s1, n1, s2, n2, e, v1, v2, ve = row[:9]
    name = prefix + number
    odd = int(number) % 2 == 1
    if number in ("01", "02", "15", "16"):
        fluid = W if number in ("01", "02") else A
        base = saturated(fluid, "L" if odd else "G", source)
    else:
        fluid = REFRIGERANT_SET[number]
        family = (GENERAL[source][odd], max(TC[fluid], float(e)))
        base = family[0](family[1] + 1.0)  # replaced by the pole distance chosen in force()
    extremes = 0
    inner = []
    if name in MINIMA:
        value, where = MINIMA[name]
        inner.append((where, value, True))
        extremes = 1
    if name == "PCND01":
        extremes = 1  # the liquid conductivity's maximum
    m = linear(name, s1, int(n1), s2, int(n2), e, v1, v2, ve, base=base, precision=precision, inner=inner,
               extremes=extremes)
    if number not in ("01", "02", "15", "16"):
        m.family = family
    return m


GENERAL = {"k": {True: liquid_conductivity, False: vapour_conductivity},
           "mu": {True: liquid_viscosity, False: vapour_viscosity},
           "cp": {True: liquid_specific_heat, False: vapour_specific_heat}}


def conductivity_members():
    return [transport_member("PCND", row, "k") for row in CONDUCTIVITY]


def viscosity_members():
    return [transport_member("PVSC", row, "mu", precision=row[9]) for row in VISCOSITY]


def specific_heat_members():
    return [transport_member("PCP", row, "cp") for row in SPECIFIC_HEAT]


LIQUID_DENSITY = transport_rows("""
01 273.16 497.33 80 623.45 83 1000.06 834.76 573.13
03 199.95 401.4 80 469.952 83 1692.15 1182.3 690.39
05 177.6 347.845 80 384.973 85 1699.059 1207.598 722.928
07 188.15 319.29 80 451.21 81 1603.68 1313.16 930.74
09 199.85 348.123 80 369.09 88 1502.03 935.63 582.52
11 199.85 373.65 80 418.47 84 1771.35 1273.81 765.49
13 199.15 328.52 80 355.064 85 1569.55 1045.29 643.82
15 195.45 278.105 80 362.905 81 732.71 632.35 482.83
""")

REFRIGERANT_VAPOUR_DENSITY = {
    "04": ("4199616", "0.0495 2.4467 52.563 186.2457 365.1137"),
    "06": ("3999616", "0.0533 2.6385 57.2961 212.4724 416.7801"),
    "10": ("4799616", "0.0395 1.9589 42.2732 145.0651 356.9586"),
    "14": ("3999616", "0.0527 2.5902 56.8075 210.9728 414.0651"),
}


def liquid_density_base(number, e):
    if number == "01":
        return saturated(W, "L", "rho")
    if number == "15":
        return saturated(A, "L", "rho")
    fluid = REFRIGERANT_SET[number]
    return liquid_density(max(TC[fluid], float(e)) + 1.0)


_liquid_density_curves = {}
LIQUID_DENSITY_END = {row[0]: float(row[4]) for row in LIQUID_DENSITY}


def density_members():
    members = []
    for number, s1, s2, n1, e, n2, v1, v2, ve in LIQUID_DENSITY:
        name = "PRHO" + number
        base = liquid_density_base(number, e)
        if number == "11":
            m = linear(name, s1, int(n1), s2, int(n2), e, v1, v2, ve, base=base)
        else:
            m = quadratic(name, [s1, s2, e], [int(n1), int(n2)], [v1, v2, ve], base=base)
        if number == "01":
            m.extremes = 1  # water's density maximum near 4 C
        if number not in ("01", "15"):
            m.family = (liquid_density, max(TC[REFRIGERANT_SET[number]], float(e)))
        members.append(m)
    bounds = ["610", "39616", "999616", "2999616"]
    points = [100, 101, 101, 101]
    members.append(quadratic("PRHO02", bounds + ["10999616"], points, "0.0048 0.2482 5.1476 15.0074 63.4171".split(),
                             base=saturated_at_pressure(W, "G", "rho"), pressure=True))
    for number in ("04", "06", "08", "10", "12", "14"):
        fluid = REFRIGERANT_SET[number]
        base = (lambda fl: lambda p: pfrhov(fl, p, tsat(fl, p)))(fluid)
        if number == "08":
            b, v = ["610", "40000", "1000000", "3000000", "5200000"], "0.0384 1.9261 40.9664 140.058 230.1676"
        elif number == "12":
            b, v = ["610", "39616", "999616", "2799616", "3199616"], "0.0659 3.2604 73.1088 284.6924 433.1685"
        else:
            top, v = REFRIGERANT_VAPOUR_DENSITY[number]
            b = bounds + [top]
        members.append(quadratic("PRHO" + number, b, [101 if number == "08" else 100, 101, 101, 101], v.split(),
                                 base=base, pressure=True))
    members.append(quadratic("PRHO16", ["195.45", "300", "370", "395", "405.15"], [101] * 4,
                             "0.063 8.248 51.672 106.464 197.996".split(), base=saturated(A, "G", "rho")))
    return members


ENTHALPY = {
    "01": ("610 20810 110810 2090810 20090810", "102 101 100 91", "746.8 255029.4 429689.6 919153.8 1833800.4"),
    "02": ("610 20810 110810 2090810 20090810", "102 101 100 91", "2503786 2609773 2681181 2798401 2402141.5"),
    "03": ("610 9710 199710 983710 4183710", "92 101 99 101", "-24833.2 9176 72741.1 131326 239503.7"),
    "04": ("610 150610 4209610", "101 100", "188636.6 240668 279611.6"),
    "05": ("610 46588 69908 491308 4091308", "98 107 99 101", "-57576.7 -5833.2 1584.5 49882 168810"),
    "06": ("610 150610 4045610", "101 96", "139086 178705.9 193913.5"),
    "07": ("610 20000 200000 1000000 5200000", "101 101 101 101", "-36233.7 12983.2 68585.6 135879.6 224353.2"),
    "08": ("610 100000 1000000 2000000 5200000", "101 101 101 101", "248732.8 290824 326018.7 334356.9 334554.5"),
    "09": ("610 147610 4899610", "99 100", "-68476.4 16343.9 226854.4"),
    "10": ("610 150610 4900610", "101 96", "200671.9 245132.4 259511.2"),
    "11": ("610 37240 150240 1190645 3190645", "100 101 110 101", "-34665.5 17621.4 50240.4 132844 206225"),
    "12": ("610 150610 3188610", "101 99", "124599.4 182671.3 233736.1"),
    "13": ("610 9710 199710 983710 3983710", "92 101 99 101", "-59987.5 -38451.8 10384.8 63957.4 159439.5"),
    "14": ("610 150610 4070610", "101 99", "132011.5 172103.9 180154"),
    "15": ("10000 490000 900000 1300000 3300000 8400000 11000000", "97 83 101 101 103 53",
           "-435268.9 -101176.1 -16877 41824.4 227280.4 485827.1 449505.9"),
}

# Stated values inside the enthalpy tables: (pressure, value, extreme).
ENTHALPY_INNER = {
    "PETH02": [(3090810.0, "2801716", True)],
    "PETH15": [(9900000.0, "515995.7", True)],
    "PETH16": [(2068000.0, "1173389.6", True)],
}


def ammonia_offset():
    """The ammonia enthalpy scale: saturated liquid at 25 C is -264.9 J/kg."""
    return -264.9 - saturated(A, "L", "h")(298.15)


def refrigerant_enthalpies(fluid):
    """Saturated liquid and vapour enthalpies (J/kg) over pressure."""
    number = {"R11": "03", "R12": "05", "R21": "07", "R22": "09", "R114": "11", "R502": "13"}[fluid]
    rho_f = _liquid_density_curves["PRHO" + number]
    # Above the end of its liquid-density table the liquid keeps the end's
    # density.
    t_end = LIQUID_DENSITY_END[number]

    def latent(p, t, rho_g):
        return t * (1 / rho_g - 1 / rho_f(min(t, t_end))) * dpsat_dt(fluid, t)

    def liquid(p):
        t = tsat(fluid, p)
        rho_g = pfrhov(fluid, p, t)
        if fluid == "R21":
            return 1000.0 * (t - 233.15)
        return martin_hou_enthalpy(fluid, p, t, 1 / rho_g) - latent(p, t, rho_g)

    def vapour(p):
        t = tsat(fluid, p)
        rho_g = pfrhov(fluid, p, t)
        return martin_hou_enthalpy(fluid, p, t, 1 / rho_g)

    if fluid == "R21":
        # No cv0 for R21: the vapour is the liquid plus the latent heat, which
        # follows Watson's form from its Clapeyron value at 0 C towards a
        # vanishing point tw above the table's end.
        t0 = 273.15
        p0 = PSAT[fluid](t0)
        l0 = latent(p0, t0, pfrhov(fluid, p0, t0))

        def watson(tw):
            return lambda p: 1000.0 * (tsat(fluid, p) - 233.15) + l0 * ((tw - tsat(fluid, p)) / (tw - t0)) ** 0.38
        return liquid, watson
    return liquid, vapour


def near_critical_linear(f, p_cap):
    """f below p_cap and its tangent there above it: the saturated-liquid
    enthalpy from the Martin-Hou vapour and Clapeyron's latent heat steepens
    without bound towards the critical point."""
    d = 1e-4 * p_cap
    slope = (f(p_cap) - f(p_cap - d)) / d
    return lambda p: f(p) if p <= p_cap else f(p_cap) + slope * (p - p_cap)


def enthalpy_members():
    members = []
    offset = ammonia_offset()
    for number in ["%02d" % k for k in range(1, 17)]:
        name = "PETH" + number
        odd = int(number) % 2 == 1
        if number == "16":
            bounds, points = ["10000", "598000", "3328000"], [99, 92]
            values = ["1036835.5", "1152691.5", "1166813.2"]
        else:
            b, n, v = ENTHALPY[number]
            bounds, points, values = b.split(), [int(x) for x in n.split()], v.split()
        if number in ("01", "02", "15", "16"):
            fluid = W if number in ("01", "02") else A
            curve = saturated_at_pressure(fluid, "L" if odd else "G", "h")
            shift = offset if fluid == A else 0.0
            base = (lambda c, s: lambda p: c(p) + s)(curve, shift)
        else:
            liquid, vapour = refrigerant_enthalpies(REFRIGERANT_SET[number])
            base = near_critical_linear(liquid, 0.97 * float(bounds[-1])) if odd else vapour
            if number == "08":
                family = (vapour, tsat("R21", 5200000.0))
                base = vapour(family[1] + 1.0)
        inner = list(ENTHALPY_INNER.get(name, []))
        m = quadratic(name, bounds, points, values, base=base, log=False, pressure=True, inner=inner,
                      extremes=0 if odd and number != "15" else 1)
        if number == "08":
            m.family = family
        if number == "16":
            m.segments = [("10000", "598000", 99), ("598000", "3328000", 92), ("3300000", "8400000", 103),
                          ("8400000", "11000000", 53)]
            m.values += ["1167081.2", "1026618.5", "655644.7"]
        members.append(m)
    # Stated saturated-liquid enthalpies at a saturation temperature.
    by_name = {m.name: m for m in members}
    by_name["PETH15"].inner.append((st.psat_ammonia(298.15), "-264.9", False))
    by_name["PETH09"].inner.append((PSAT["R22"](233.15), "7433.1", False))
    return members


# ---------------------------------------------------------------------------
# Forcing: one polynomial correction over the member's range.

def stated_points(m):
    """[(x, literal, extreme)] of a member: its stated values at the first
    start, at each segment end (and at a later segment's own start when it
    lies below the end before it) and inside."""
    pts = [(float(m.segments[0][0]), m.values[0], False)]
    if m.form == 1:
        pts += [(float(m.segments[0][1]), m.values[1], False), (float(m.segments[1][1]), m.values[2], False)]
    else:
        vi = 1
        for k, (s, e, n) in enumerate(m.segments):
            if k > 0 and float(s) < float(m.segments[k - 1][1]):
                pts.append((float(s), m.values[vi], False))
                vi += 1
            pts.append((float(e), m.values[vi], False))
            vi += 1
    for x, v, ext in m.inner:
        if x < 1.0:  # a fraction of the first segment: snap to the grid
            xs = grid(m.segments[0])
            x = xs[int(round(x * (len(xs) - 1)))]
        pts.append((x, v, ext))
    return pts


def locate_minimum(m):
    """For a stated minimum with no stated place, the grid point of the first
    segment where the base curve is lowest (or its middle if the base has no
    minimum there)."""
    xs = grid(m.segments[0])
    ys = [m.base(x) for x in xs]
    j = int(np.argmin(ys))
    if j in (0, len(xs) - 1):
        j = len(xs) // 2
    return xs[j]


# Stated maxima forced through the natural spline too. PETH16 keeps the
# monotone cubic: its stated values 28,000 Pa apart at 3,300,000 and
# 3,328,000 Pa would make the spline swing.
SMOOTH_MAXIMA = {"PETH02", "PETH15"}


def segment_step(m, x):
    for seg in m.segments:
        if float(seg[0]) <= x <= float(seg[1]):
            return (float(seg[1]) - float(seg[0])) / (seg[2] - 1)
    raise ValueError(x)


def force_with(m, base, neighbours=True):
    """The curve of base forced through the stated points of m, and the
    correction's roughness (the sum of its squared second differences)."""
    if m.name in MINIMA and MINIMA[m.name][1] is None and neighbours:
        m.inner = [(locate_minimum(m), MINIMA[m.name][0], True)]
    if m.name in MINIMA and neighbours:
        # A stated minimum with no stated place sits at the grid point where
        # the curve forced through it is lowest: moved there until it stays.
        # Where it swings between places, the place whose curve dips least
        # below the stated value.
        xs = grid(m.segments[0])
        tried = {}
        while True:
            curve, pts, rough = force_with(m, base, neighbours=False)
            x_low = min(xs[1:-1], key=curve)
            here = m.inner[0][0]
            tried[here] = (float(m.inner[0][1]) - curve(x_low), curve, pts, rough)
            if x_low == here:
                return curve, pts, rough
            if x_low in tried:
                place = min(tried, key=lambda x: tried[x][0])
                m.inner = [(place, m.inner[0][1], True)]
                return tried[place][1:]
            m.inner = [(x_low, m.inner[0][1], True)]
    pts = stated_points(m)
    lo, hi = float(m.segments[0][0]), max(float(s[1]) for s in m.segments)
    tv = (lambda x: math.log(x)) if m.pressure else (lambda x: x)
    g = (lambda y: math.log(y)) if m.log else (lambda y: y)
    ginv = (lambda y: math.exp(y)) if m.log else (lambda y: y)
    knots = {}
    plain = None
    for x, lit, ext in pts:
        y = float(lit)
        knots[tv(x)] = g(y) - g(base(x))
        if ext and neighbours:
            # A stated maximum: the curve's neighbours one step away lie on a
            # parabola about it, of the curvature there of the curve forced
            # without them, else of the base curve, where that is negative,
            # otherwise of the curvature that reaches the first value.
            if plain is None:
                plain = force_with(m, base, neighbours=False)[0]
            h = segment_step(m, x)
            for f in (plain, base):
                kappa = (f(x + h) - 2 * f(x) + f(x - h)) / (h * h)
                if kappa < 0:
                    break
            else:
                kappa = -2 * abs(float(pts[0][1]) - y) / (x - lo) ** 2
            for xn in (x - h, x + h):
                knots[tv(xn)] = g(y + kappa * h * h / 2) - g(base(xn))
    ts = sorted(knots)
    # A monotone cubic, which adds no wiggle of its own between the stated
    # points; for a stated minimum, whose place is free, and the maxima named
    # below, the smoother natural spline, so that the curve turns there
    # without a kink.
    if m.name in MINIMA or m.name in SMOOTH_MAXIMA:
        spline = CubicSpline(ts, [knots[t] for t in ts], bc_type="natural")
    else:
        spline = PchipInterpolator(ts, [knots[t] for t in ts])

    def curve(x):
        return ginv(g(base(x)) + float(spline(tv(x))))
    xs = np.linspace(tv(lo), tv(hi), 200)
    c = spline(xs)
    rough = float(np.sum(np.diff(c, 2) ** 2))
    return curve, pts, rough


def force(m):
    """Returns the forced curve of member m and its stated points. A member of
    a generalised form takes the pole distance that gives a table of the
    stated shape with the smoothest correction."""
    if m.family is None:
        curve, pts, _ = force_with(m, m.base)
        return curve, pts
    form, tp0 = m.family
    best = None
    for margin in POLE_MARGINS:
        base = form(tp0 + margin)
        curve, pts, rough = force_with(m, base)
        tables = sample(m, curve, pts)
        if check_shape(m, tables):
            continue
        if best is None or rough < best[0]:
            best = (rough, margin, curve, pts)
    if best is None:
        sys.exit(f"{m.name}: no pole distance gives the stated shape")
    m.base = form(tp0 + best[1])
    m.margin = best[1]
    return best[2], best[3]


POLE_MARGINS = [0.25, 0.5, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512]


# ---------------------------------------------------------------------------
# Writing.

def literal(v, precision):
    if precision == "float":
        s = np.format_float_positional(np.float32(v), unique=True, trim="-") if 1e-3 <= abs(v) < 1e8 or v == 0 \
            else np.format_float_scientific(np.float32(v), unique=True, trim="-")
        if "." not in s and "e" not in s:
            s += ".0"
        return s + "f"
    s = repr(float("%.7g" % v))
    return s


def stated_literal(text, precision):
    s = text
    if "." not in s and "e" not in s:
        s += ".0"
    return s + ("f" if precision == "float" else "")


def sample(m, curve, pts):
    stated = {x: lit for x, lit, _ in pts}
    tables = []
    for seg in m.segments:
        h = (float(seg[1]) - float(seg[0])) / (seg[2] - 1)
        vals = []
        for x in grid(seg):
            hit = [lit for sx, lit in stated.items() if abs(sx - x) < 1e-6 * h]
            vals.append(stated_literal(hit[0], m.precision) if hit else literal(curve(x), m.precision))
        tables.append(vals)
    return tables


def member_tables(m):
    curve, pts = force(m)
    return curve, sample(m, curve, pts)


def parse(lit):
    return float(lit.rstrip("f"))


def nudge_peth16(tables):
    """The third segment of PETH16 starts 28,000 Pa below the end of the
    second; its first parabola must give that end's value, 1166813.2, within
    0.01 J/kg. Its second and third points are moved by whole single-precision
    steps until it does."""
    seg = tables[2]
    y1 = np.float32(parse(seg[0]))
    base2, base3 = np.float32(parse(seg[1])), np.float32(parse(seg[2]))
    h = 50000.0
    u = 28000.0
    best = None
    for a in range(-8, 9):
        for b in range(-8, 9):
            y2 = base2 + np.float32(0.125) * a
            y3 = base3 + np.float32(0.125) * b
            val = ((float(y1) * (u - h) - 2 * u * float(y2)) * (u - 2 * h) + u * (u - h) * float(y3)) / (2 * h * h)
            err = abs(val - 1166813.2)
            if best is None or (err, abs(a) + abs(b)) < best[0]:
                best = ((err, abs(a) + abs(b)), y2, y3)
    assert best[0][0] < 0.01, best
    seg[1], seg[2] = literal(float(best[1]), "float"), literal(float(best[2]), "float")


def check_shape(m, tables):
    """Turning points only where stated, and at each inner joint a slope
    change no larger than twice the larger change between neighbouring
    intervals (or under 0.5 % of the slope)."""
    problems = []
    seq = []
    for k, t in enumerate(tables):
        xs = grid(m.segments[k])
        vals = [parse(v) for v in t]
        for x, v in zip(xs, vals):
            if seq and x <= seq[-1][0]:
                continue
            seq.append((x, v))
    turns = 0
    sign = 0
    for (x0, y0), (x1, y1) in zip(seq, seq[1:]):
        s = (y1 > y0) - (y1 < y0)
        if s and sign and s != sign:
            turns += 1
        if s:
            sign = s
    if turns > m.extremes:
        problems.append(f"{turns} turning points, {m.extremes} stated")
    for k in range(len(tables) - 1):
        a, b = [parse(v) for v in tables[k]], [parse(v) for v in tables[k + 1]]
        ha = (float(m.segments[k][1]) - float(m.segments[k][0])) / (m.segments[k][2] - 1)
        hb = (float(m.segments[k + 1][1]) - float(m.segments[k + 1][0])) / (m.segments[k + 1][2] - 1)
        if float(m.segments[k + 1][0]) < float(m.segments[k][1]):
            continue
        s_prev, s_in, s_next = (a[-2] - a[-3]) / ha, (a[-1] - a[-2]) / ha, (b[1] - b[0]) / hb
        s_after = (b[2] - b[1]) / hb
        change = abs(s_next - s_in)
        allowed = max(2 * max(abs(s_in - s_prev), abs(s_after - s_next)), 0.005 * abs(s_in))
        if change > allowed:
            problems.append(f"joint {k + 1}: slope {s_in:.6g} -> {s_next:.6g}")
    return problems


FAMILIES = [
    ("conductivity", "Thermal conductivity, W/(m K), over absolute temperature in K", conductivity_members, 2739),
    ("viscosity", "Dynamic viscosity, Pa s, over absolute temperature in K", viscosity_members, 2914),
    ("specific_heat", "Specific heat, J/(kg K), over absolute temperature in K", specific_heat_members, 2000),
    ("saturated_density", "Saturated densities, kg/m3, over absolute temperature in K (liquids and "
     "PRHO16)\n// or absolute pressure in Pa (the other vapours)", density_members, 4536),
    ("saturated_enthalpy", "Saturated enthalpies, J/kg, over absolute pressure in Pa", enthalpy_members, 5278),
]


def render(family, title, members_of, expected, curves):
    out = [f"// {title}:",
           "// one constant table per segment. Written by tools/propdata/property_tables.py;",
           "// rewrite them with it, not by hand.",
           "#pragma once", "", '#include "fluidprops/lookup_forms.h"', "",
           f"namespace tna::{family}_data {{"]
    count = 0
    problems = []
    for m in members_of():
        curve, tables = member_tables(m)
        curves[m.name] = (m, curve, tables)
        if m.name in ("PRHO03", "PRHO05", "PRHO07", "PRHO09", "PRHO11", "PRHO13"):
            _liquid_density_curves[m.name] = curve
        if m.name == "PETH16":
            nudge_peth16(tables)
        problems += [f"{m.name}: {p}" for p in check_shape(m, tables)]
        cname = m.name.capitalize()
        ctype = m.precision
        out.append("")
        for k, (seg, vals) in enumerate(zip(m.segments, tables), start=1):
            count += len(vals)
            label = ("First" if k == 1 else "Second") if m.form == 1 else f"Segment{k}"
            out.append(f"inline constexpr {ctype} k{cname}{label}[{seg[2]}] = {{  // {seg[0]} to {seg[1]}")
            for i in range(0, len(vals), 8):
                out.append("    " + ", ".join(vals[i:i + 8]) + ",")
            out.append("};")
        if m.form == 1:
            (s1, s2, n1), (_, e, n2) = m.segments
            out.append(f"inline constexpr LinearTable<{ctype}> k{cname}{{{float(s1)!r}, {n1}, k{cname}First, "
                       f"{float(s2)!r}, {n2}, k{cname}Second, {float(e)!r}}};")
        else:
            out.append(f"inline constexpr QuadraticSegment<{ctype}> k{cname}Segments[] = {{")
            for k, (s, e, n) in enumerate(m.segments, start=1):
                out.append(f"    {{{float(s)!r}, {float(e)!r}, {n}, k{cname}Segment{k}}},")
            out.append("};")
    out += ["", f"}}  // namespace tna::{family}_data"]
    assert count == expected, (family, count)
    return "\n".join(out) + "\n", problems


def main():
    args = sys.argv[1:]
    curves = {}
    failed = False
    # The liquid densities come first: the refrigerant enthalpies use them.
    order = [FAMILIES[3], FAMILIES[0], FAMILIES[1], FAMILIES[2], FAMILIES[4]]
    for family, title, members_of, expected in order:
        text, problems = render(family, title, members_of, expected, curves)
        for p in problems:
            print("shape:", p)
        path = DATA / f"{family}_data.h"
        if "--check" in args:
            if path.read_text() != text:
                print(f"{path} differs from what the generator writes")
                failed = True
            else:
                print(f"{path} is what the generator writes")
        elif "--report" not in args:
            path.write_text(text)
            print(f"wrote {path}")
    if "--report" in args:
        report(curves)
    if failed:
        sys.exit(1)


def report(curves):
    """Agreement of the written tables with their sources, every third point:
    the largest and the median relative departure, the range of the
    correction of the enthalpies, the pole distance of the generalised
    forms."""
    for name, (m, curve, tables) in curves.items():
        xs = [x for seg in m.segments for x in grid(seg)][::3]
        vals = [parse(v) for seg in tables for v in seg][::3]
        if m.family is not None:
            print(f"{name}: generalised form, pole {m.margin} K above")
        elif name.startswith("PETH"):
            shift = [v - m.base(x) for x, v in zip(xs, vals)]
            print(f"{name}: correction {min(shift):.0f} to {max(shift):.0f} J/kg")
        else:
            dev = sorted(abs(v / m.base(x) - 1) for x, v in zip(xs, vals))
            print(f"{name}: largest departure {100 * dev[-1]:.3g} %, median {100 * dev[len(dev) // 2]:.3g} %")


if __name__ == "__main__":
    main()
