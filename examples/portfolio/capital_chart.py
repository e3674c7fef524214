"""Draws how the portfolio of portfolio.py moves with alpha: the capital it needs and its holdings, as
an SVG picture (docs/portfolio-capital.svg; scripts/screenshots draws it, the docs test checks it).

    python3 capital_chart.py OUTPUT.svg
"""
import math
import pathlib
import sys

import numpy as np

import kelvani

HERE = pathlib.Path(__file__).resolve().parent
ASSET_COLOURS = ["#1b4f8a", "#3a7dc4", "#7aa9d9", "#e0902f", "#b8401f"]


def read_problem(path):
    """The payoffs and prices of a problem file, as solve() takes them."""
    tokens = path.read_text().split()
    d, n = int(tokens[0]), int(tokens[4 + int(tokens[0])])
    prices = np.array(tokens[1:1 + d], dtype=float)
    payoffs = np.array(tokens[5 + d:5 + d + n * d], dtype=float).reshape(n, d)
    return payoffs, prices


class Panel:
    """A plot area of the picture: alpha on a log axis from left to right, a value upward."""

    def __init__(self, left, top, width, height, alphas, low, high):
        self.left, self.top, self.width, self.height = left, top, width, height
        self.log_low, self.log_high = math.log(alphas[0]), math.log(alphas[-1])
        self.low, self.high = low, high

    def x(self, alpha):
        return self.left + self.width * (math.log(alpha) - self.log_low) / (self.log_high - self.log_low)

    def y(self, value):
        return self.top + self.height * (self.high - value) / (self.high - self.low)

    def line(self, alphas, values, colour):
        points = " ".join(f"{self.x(a):.1f},{self.y(v):.1f}" for a, v in zip(alphas, values))
        return f'<polyline points="{points}" fill="none" stroke="{colour}" stroke-width="2"/>'

    def axes(self, title, ticks, tick_format):
        bottom, right = self.top + self.height, self.left + self.width
        parts = [f'<text x="{self.left}" y="{self.top - 12}" font-weight="bold">{title}</text>',
                 f'<path d="M{self.left},{self.top} V{bottom} H{right}" fill="none" stroke="#6e6e6e"/>']
        for alpha in (0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5):
            x = self.x(alpha)
            parts.append(f'<line x1="{x:.1f}" y1="{bottom}" x2="{x:.1f}" y2="{bottom + 5}" stroke="#6e6e6e"/>')
            parts.append(f'<text x="{x:.1f}" y="{bottom + 18}" text-anchor="middle">{alpha:g}</text>')
        parts.append(f'<text x="{right}" y="{bottom + 34}" text-anchor="end">alpha (log scale)</text>')
        for value in ticks:
            y = self.y(value)
            parts.append(f'<line x1="{self.left - 5}" y1="{y:.1f}" x2="{self.left}" y2="{y:.1f}" stroke="#6e6e6e"/>')
            parts.append(f'<text x="{self.left - 8}" y="{y + 4:.1f}" text-anchor="end">{tick_format(value)}</text>')
        return parts


def chart(alphas, capital, holdings):
    """The SVG text: the capital c.x against alpha on the left, the holdings of each asset on the right."""
    capital_panel = Panel(60, 40, 260, 200, alphas, 0.98, 1.12)
    holdings_panel = Panel(420, 40, 260, 200, alphas, 0.0, 0.8)
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="720" height="350" viewBox="0 0 720 350" '
             'font-family="sans-serif" font-size="12">', '<rect width="100%" height="100%" fill="#ffffff"/>']
    parts += capital_panel.axes("capital c.x for a tail payoff of 1", [1.0, 1.04, 1.08, 1.12], lambda v: f"{v:.2f}")
    parts.append(capital_panel.line(alphas, capital, "#1b4f8a"))
    parts += holdings_panel.axes("holdings x of the five assets", [0.0, 0.2, 0.4, 0.6, 0.8], lambda v: f"{v:.1f}")
    for asset, colour in enumerate(ASSET_COLOURS):
        parts.append(holdings_panel.line(alphas, holdings[:, asset], colour))
        parts.append(f'<rect x="{470 + 42 * asset}" y="298" width="12" height="12" fill="{colour}"/>')
        parts.append(f'<text x="{486 + 42 * asset}" y="308">{asset + 1}</text>')
    parts.append('<text x="420" y="308">asset</text>')
    parts.append('<text x="60" y="338">2000 Student-t scenarios (4 degrees of freedom), zonoid regions; beyond about alpha = 0.8 '
                 'the problem is unlimited</text>')
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def main():
    payoffs, prices = read_problem(HERE / "portfolio-5d.txt")
    alphas = np.geomspace(0.005, 0.8, 40)
    results = [kelvani.solve(payoffs, prices, 1.0, "zonoid", alpha) for alpha in alphas]
    capital = [result.fun for result in results]
    holdings = np.array([result.x for result in results])
    pathlib.Path(sys.argv[1]).write_text(chart(alphas, capital, holdings))


if __name__ == "__main__":
    main()
