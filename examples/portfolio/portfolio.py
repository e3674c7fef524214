"""The least capital that keeps the mean payoff of the worst alpha of 2000 scenarios at 1 or more."""
import numpy as np

import kelvani

# 2000 scenarios of the gross payoffs of 5 assets (one scenario a row): 1 + mean + scale * t, with
# Student-t noise of 4 degrees of freedom, heavy-tailed; the assets run from safe to risky.
rng = np.random.default_rng(7)
mean = np.array([0.01, 0.02, 0.03, 0.04, 0.05])
scale = np.array([0.02, 0.05, 0.08, 0.12, 0.20])
payoffs = 1 + mean + scale * rng.standard_t(df=4, size=(2000, 5))
prices = np.ones(5)  # c: what a unit of each asset costs

print("alpha  capital  holdings")
for alpha in (0.5, 0.2, 0.1, 0.05, 0.01):
    result = kelvani.solve(payoffs, prices, 1.0, "zonoid", alpha)
    print(f"{alpha:<6} {result.fun:.4f}   {np.array2string(result.x, precision=3)}")

# The same scenarios as a problem file for the command line, at alpha = 0.1.
with open("portfolio-5d.txt", "w") as problem:
    problem.write(f"5\n1 1 1 1 1\n1\nzonoid 0.1\n{len(payoffs)}\n")
    np.savetxt(problem, payoffs, fmt="%.6f")
