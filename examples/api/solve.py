"""The problem of examples/simplex-3d.txt, solved in memory, then a sweep of alpha."""
import numpy as np

import kelvani

points = np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]])  # one point a row
c = [1.0, 0.5, 0.25]

result = kelvani.solve(points, c, 10.0, kind="zonoid", alpha=0.3)
print(result.status, np.round(result.x, 3), f"c.x = {result.fun:.6g}")

for alpha in (0.2, 0.4, 0.6, 0.8):
    swept = kelvani.solve(points, c, 10.0, kind="zonoid", alpha=alpha)
    value = f", c.x = {swept.fun:.6g}" if swept.success else ""
    print(f"alpha = {alpha}: {swept.status}{value}")
