#!/usr/bin/env python3
# The stiff reference of the warm panel (models/warmpanel): the network of
# the model's description integrated by the trapezoidal rule in fixed steps
# of h and h/2 with every step's implicit balance solved by Newton with the
# full Jacobian to 1e-12 K (nodes without capacitance held at their balance
# at every time level, consistent at t = 0), the two results combined by
# Richardson extrapolation (the rule's error goes as h^2). Prints the
# temperatures at the output times. Not part of the build: run it by hand,
#   python3 models/warmpanel/reference.py 400 [h]
import sys

SIGMA = 5.670374419e-8
SPACE = 4.0

# node: (C, QI); C 0 is a node without capacitance.
nodes = {1: (3000.0, 150.0), 2: (500.0, 50.0), 3: (1500.0, 10.0), 4: (0.0, 0.0), 5: (0.0, 0.0), 6: (200.0, 0.0),
         51: (1500.0, 10.0), 52: (0.0, 0.0)}
grid = [r * 10 + c for r in range(1, 5) for c in range(1, 5)]
for n in grid:
    nodes[n] = (500.0, 0.0)
gl = [(1, 2, 1.0), (1, 4, 0.02), (1, 6, 3.0), (3, 5, 0.01), (3, 44, 1.5), (6, 22, 3.0), (6, 23, 3.0), (51, 52, 0.01)]
for r in range(1, 5):
    for c in range(1, 5):
        n = r * 10 + c
        if c < 4:
            gl.append((n, n + 1, 2.0))
        if r < 4:
            gl.append((n, n + 10, 2.0))
gr_space = {3: 0.05, 4: 0.3, 5: 0.1, 51: 0.05, 52: 0.1}
for n in grid:
    gr_space[n] = 0.05

order = sorted(nodes)
index = {n: k for k, n in enumerate(order)}
N = len(order)
C = [nodes[n][0] for n in order]
Q = [nodes[n][1] for n in order]
links = [[] for _ in range(N)]
for a, b, g in gl:
    links[index[a]].append((index[b], g))
    links[index[b]].append((index[a], g))
R = [SIGMA * gr_space.get(n, 0.0) for n in order]


def flows(T):
    f = []
    for i in range(N):
        s = Q[i] + R[i] * (SPACE ** 4 - T[i] ** 4)
        for j, g in links[i]:
            s += g * (T[j] - T[i])
        f.append(s)
    return f


def jacobian(T):
    J = [[0.0] * N for _ in range(N)]
    for i in range(N):
        J[i][i] -= 4.0 * R[i] * T[i] ** 3
        for j, g in links[i]:
            J[i][i] -= g
            J[i][j] += g
    return J


def solve(A, b):
    n = len(b)
    A = [row[:] + [b[k]] for k, row in enumerate(A)]
    for k in range(n):
        p = max(range(k, n), key=lambda r: abs(A[r][k]))
        A[k], A[p] = A[p], A[k]
        for r in range(k + 1, n):
            m = A[r][k] / A[k][k]
            if m != 0.0:
                row, pivot = A[r], A[k]
                for c in range(k, n + 1):
                    row[c] -= m * pivot[c]
    x = [0.0] * n
    for k in range(n - 1, -1, -1):
        x[k] = (A[k][n] - sum(A[k][c] * x[c] for c in range(k + 1, n))) / A[k][k]
    return x


def newton(residual, jac, T):
    for _ in range(100):
        r = residual(T)
        d = solve(jac(T), [-v for v in r])
        T = [t + v for t, v in zip(T, d)]
        if max(abs(v) for v in d) < 1e-12:
            return T
    raise SystemExit("no convergence")


def consistent(T):
    # The nodes without capacitance at their balance, the others held.
    def res(X):
        f = flows(X)
        return [f[i] if C[i] == 0.0 else X[i] - T[i] for i in range(N)]

    def jac(X):
        J = jacobian(X)
        for i in range(N):
            if C[i] != 0.0:
                J[i] = [0.0] * N
                J[i][i] = 1.0
        return J

    return newton(res, jac, T)


def run(T0, h, outputs):
    T = consistent([T0] * N)
    f0 = flows(T)
    t = 0.0
    out = {}
    steps = int(round(outputs[-1] / h))
    for k in range(1, steps + 1):
        Tp, fp = T, f0

        def res(X):
            f = flows(X)
            return [f[i] if C[i] == 0.0 else C[i] * (X[i] - Tp[i]) / h - 0.5 * (f[i] + fp[i]) for i in range(N)]

        def jac(X):
            J = jacobian(X)
            for i in range(N):
                if C[i] != 0.0:
                    J[i] = [-0.5 * v for v in J[i]]
                    J[i][i] += C[i] / h
            return J

        T = newton(res, jac, T)
        f0 = flows(T)
        t = k * h
        for o in outputs:
            if abs(t - o) < 1e-9 * o:
                out[o] = T
    return out


if __name__ == "__main__":
    T0 = float(sys.argv[1])
    h = float(sys.argv[2]) if len(sys.argv) > 2 else 2.0
    outputs = [2000.0 * k for k in range(1, 11)]
    coarse = run(T0, h, outputs)
    fine = run(T0, h / 2, outputs)
    for o in outputs:
        best = [(4.0 * f - c) / 3.0 for f, c in zip(fine[o], coarse[o])]
        spread = max(abs(f - b) for f, b in zip(fine[o], best))
        print("%8.0f" % o, " ".join("%d:%.6f" % (n, best[index[n]]) for n in order), "spread %.2e" % spread)
