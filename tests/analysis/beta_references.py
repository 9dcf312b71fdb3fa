#!/usr/bin/env python3
"""Reference values of measured_test.cpp, computed with mpmath at 50 digits:
quantiles of Beta(a, b) by bisection of the regularised incomplete beta
function, upper tails, and posterior means of a piecewise-linear curve by
numerical integration. Run it to print them again."""
import mpmath as m

m.mp.dps = 50


def cdf(a, b, x):
    """I_x(a, b) = x^a (1 - x)^b / (a B(a, b)) 2F1(a + b, 1; a + 1; x), a series
    that converges fast below the mean; above it, 1 - I_{1-x}(b, a)."""
    if x <= 0:
        return m.mpf(0)
    if x >= 1:
        return m.mpf(1)
    if x > a / (a + b):
        return 1 - cdf(b, a, 1 - x)
    series = m.hyper([a + b, 1], [a + 1], x, maxterms=10**7)
    return x ** a * (1 - x) ** b / (a * m.beta(a, b)) * series


def quantile(a, b, p):
    lo, hi = m.mpf(0), m.mpf(1)
    for _ in range(200):
        mid = (lo + hi) / 2
        if cdf(a, b, mid) < p:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def curve_mean(a, b, rates, values):
    """E[g(250 q)], g through (rates, values), extended along its end segments."""
    def g(r):
        i = 0
        while i + 2 < len(rates) and r > rates[i + 1]:
            i += 1
        slope = (values[i + 1] - values[i]) / (rates[i + 1] - rates[i])
        return values[i] + slope * (r - rates[i])
    density = lambda q: q ** (a - 1) * (1 - q) ** (b - 1) / m.beta(a, b)
    cuts = [m.mpf(0)] + [m.mpf(r) / 250 for r in rates[1:-1]] + [m.mpf(1)]
    return sum(m.quad(lambda q: g(250 * q) * density(q), [cuts[i], cuts[i + 1]]) for i in range(len(cuts) - 1))


def show(x):
    return m.nstr(x, 20)


for a, b, ps in [(210.5, 2290.5, [0.025, 0.05, 0.5, 0.95, 0.975]),
                 (0.5, 100.5, [0.05, 0.5, 0.95]),
                 (50.5, 0.5, [0.05, 0.5]),
                 (4000.5, 46000.5, [0.025, 0.975])]:
    for p in ps:
        print("quantile", a, b, p, show(quantile(m.mpf(a), m.mpf(b), m.mpf(p))))
for a, b, rate in [(210.5, 2290.5, "17.74"), (36.5, 464.5, "17.74"), (0.5, 100.5, "17.5")]:
    x = m.mpf(rate) / 250
    print("above", a, b, rate, show(1 - cdf(m.mpf(a), m.mpf(b), x)))
rates = [16, 18, 20, 40]
values = [-10000, 1000, 9000, 50000]
for a, b in [(210.5, 2290.5), (36.5, 464.5)]:
    print("curve", a, b, show(curve_mean(m.mpf(a), m.mpf(b), [m.mpf(r) for r in rates], [m.mpf(v) for v in values])))
