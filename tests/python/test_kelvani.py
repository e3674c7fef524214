"""The Python module: outcomes as the command line reports them, double precision, result fields,
pickling, errors, weights and solving on several threads at once."""
import json
import os
import pathlib
import pickle
import subprocess
import sys
import threading
import time

import numpy as np
import pytest

import kelvani

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"


def read_problem(path):
    """The problem file's fields, in file order, as Python reads them (doubles): d, c, b, kind, alpha, n,
    the points."""
    tokens = path.read_text().split()
    d = int(tokens[0])
    c = np.array(tokens[1 : 1 + d], dtype=float)
    b = float(tokens[1 + d])
    kind, alpha = tokens[2 + d], float(tokens[3 + d])
    n = int(tokens[4 + d])
    points = np.array(tokens[5 + d : 5 + d + n * d], dtype=float).reshape(n, d)
    return points, c, b, kind, alpha


def simplex():
    return read_problem(EXAMPLES / "simplex-3d.txt")


@pytest.mark.parametrize("example", sorted(EXAMPLES.glob("*.txt")), ids=lambda p: p.name)
def test_every_example_has_the_outcome_the_command_line_reports(example, tmp_path):
    cli = subprocess.run(
        [os.environ["KELVANI_CLI"], "solve", str(example), "--out", str(tmp_path), "--json"],
        check=True, capture_output=True, text=True)
    reported = json.loads(cli.stdout)

    points, c, b, kind, alpha = read_problem(example)
    result = kelvani.solve(points, c, b, kind, alpha)

    assert result.status == reported["outcome"]
    assert result.passes == reported["passes"]
    if result.status == "optimal":
        # The command line solves the file's single-precision numbers, Python the decimals as doubles.
        scale = max(1.0, float(np.max(np.abs(result.x))))
        assert np.allclose(result.x, reported["x"], rtol=1e-6, atol=1e-6 * scale)
    else:
        assert result.x is None and reported["x"] is None


def test_an_optimum_comes_with_its_deciding_facet():
    points, c, b, kind, alpha = simplex()
    result = kelvani.solve(points, c, b, kind, alpha, keep_facets=True, keep_corners=True)

    assert result.status == "optimal" and result.success
    assert result.x.dtype == np.float64 and result.x.shape == (3,)
    np.testing.assert_allclose(result.x, [60, 60, 60], rtol=1e-13)
    assert isinstance(result.fun, float) and result.objective_value == result.fun
    value = 0.0
    for ci, xi in zip(c, result.x):
        value += ci * xi  # from index 0 upward
    assert result.fun == value
    # x = -(b/h) u on the facet the optimum lies on.
    assert result.facet_normal is result.normal and result.facet_term == result.h
    np.testing.assert_allclose(result.x, -result.facet_normal * (b / result.facet_term), rtol=1e-13)
    assert result.certificate.startswith("min over the region of a . x is ")
    assert result.iterations == result.oracle_calls > 0

    walked = kelvani.solve(points, c, b, kind, alpha, method="walk")
    assert walked.passes > 0 and result.passes == 0 and walked.iterations == walked.passes
    # The walk's own answer, in its single-precision arithmetic: x = -(b/h) u exactly.
    u, h = walked.facet_normal.astype(np.float32), np.float32(walked.facet_term)
    assert np.array_equal(walked.x, -u * (np.float32(b) / h))
    assert walked.certificate.startswith("the walk's optimum: ")

    assert result.facets, "the facet of the optimum and its neighbours"
    last = result.facets[-1]
    # The kept facets are the engine's, in single precision.
    assert np.array_equal(last.normal, result.normal.astype(np.float32)) and last.h == np.float32(result.h)
    for facet in result.facets:
        assert facet.corners.shape[0] >= 3 and facet.corners.shape[1] == 3
        np.testing.assert_allclose(facet.corners @ facet.normal + facet.h, 0, atol=1e-6)
    assert all(f.corners.shape == (0, 3) for f in kelvani.solve(points, c, b, kind, alpha, keep_facets=True).facets)
    assert kelvani.solve(points, c, b, kind, alpha).facets == []


def test_the_result_reads_well():
    points, c, b, kind, alpha = simplex()
    text = repr(kelvani.solve(points, c, b, kind, alpha))
    assert text.startswith("Result(status='optimal', success=True, x=array([60., 60., 60.]), fun=105.")
    assert ", iterations=" in text
    assert "certificate='min over the region of a . x is " in text
    assert repr(kelvani.solve(points, c, b, kind, 0.8)).startswith(
        "Result(status='unlimited', success=False, iterations=")


@pytest.mark.parametrize("alpha, status, success, message", [
    (0.3, "optimal", True, "The objective ray enters the region"),
    (0.8, "unlimited", False, "c.x falls without bound"),
    (0.2, "no solution", False, "The origin lies in the region"),
])
def test_every_outcome_says_whether_it_succeeded_and_why(alpha, status, success, message):
    points, c, b, kind, _ = simplex()
    result = kelvani.solve(points, c, b, kind, alpha)
    assert (result.status, result.success) == (status, success)
    assert message in result.message
    if not success:
        assert result.x is None and result.fun is None
        assert result.facet_normal is None and result.facet_term is None


@pytest.mark.parametrize("method, keep_facets", [("exact", False), ("walk", True)])
def test_a_result_survives_pickling(method, keep_facets):
    points, c, b, kind, alpha = simplex()
    result = kelvani.solve(points, c, b, kind, alpha, method=method, keep_facets=keep_facets, keep_corners=keep_facets)
    copy = pickle.loads(pickle.dumps(result))
    assert repr(copy) == repr(result)
    for name in ("status", "success", "message", "fun", "facet_term", "iterations", "passes", "oracle_calls",
                 "certificate"):
        assert getattr(copy, name) == getattr(result, name), name
    assert np.array_equal(copy.x, result.x) and np.array_equal(copy.facet_normal, result.facet_normal)
    assert len(copy.facets) == len(result.facets) == (len(result.facets) if keep_facets else 0)
    for kept, original in zip(copy.facets, result.facets):
        assert np.array_equal(kept.corners, original.corners) and kept.h == original.h
    unlimited = kelvani.solve(points, c, b, kind, 0.8)
    assert repr(pickle.loads(pickle.dumps(unlimited))) == repr(unlimited)


def test_doubles_keep_their_digits_and_the_walk_rounds_them():
    points, c, b, kind, alpha = simplex()
    # The simplex stretched by 1 + 1e-10, below single precision's resolution: x shrinks by as much.
    stretch = 1 + 1e-10
    result = kelvani.solve(points * stretch, c, b, kind, alpha)
    np.testing.assert_allclose(result.x, 60 / stretch, rtol=1e-14)
    assert result.x[0] != 60
    # The walk works on the problem rounded to single precision, so the stretch is lost to it.
    walked = kelvani.solve(points * stretch, c, b, kind, alpha, method="walk")
    rounded = kelvani.solve(points.astype(np.float32), c, b, kind, np.float32(alpha), method="walk")
    assert np.array_equal(walked.x, rounded.x)
    with pytest.raises(kelvani.Error, match=r"points\[1, 0\] = 1e\+39 lies beyond the range of single precision"):
        kelvani.solve(points * 1e39, c, b, kind, alpha, method="walk")
    np.testing.assert_allclose(kelvani.solve(points * 1e39, c, b, kind, alpha).x, 60e-39, rtol=1e-13)


def test_threads_are_an_option():
    points, c = large_problem(1)
    one = kelvani.solve(points, c, 1.0, alpha=0.05, threads=1)
    assert np.array_equal(one.x, kelvani.solve(points, c, 1.0, alpha=0.05, threads=4).x)
    with pytest.raises(kelvani.Error, match="options.threads = -1 is negative"):
        kelvani.solve(points, c, 1.0, alpha=0.05, threads=-1)


def test_the_error_type_is_documented():
    assert issubclass(kelvani.Error, Exception)
    assert "raised by kelvani.solve" in kelvani.Error.__doc__.lower()
    assert "kelvani.Error" in kelvani.__doc__


@pytest.mark.parametrize("arguments, message", [
    (dict(c=[0, 0, 0]), "the objective vector c is zero"),
    (dict(alpha=1.5), "region kind 'zonoid' with alpha = 1.5 lies outside the kind's range 0 < alpha < 1"),
    (dict(kind="ECH", alpha=2.0), r"region kind 'ECH' with alpha = 2 lies outside the kind's range 0 < alpha <= 0.5"),
    (dict(kind="ech"), r"region kind 'ech' is not a kind; the kinds are zonoid, ECH, ECH\*, geometrical, manual, general"),
    (dict(kind="zonoide"), "region kind 'zonoide' is not a kind"),
    (dict(weights=[0.25] * 4), "weights are given, but only kind='general' takes weights; kind is 'zonoid'"),
    (dict(kind="general", weights=[0, 0, 0, 0]), "the 4 weights of region kind 'general' are all zero"),
    (dict(kind="general", weights=[0.5, -0.5, 0, 1]), r"weights\[1\] = -0.5 is negative"),
    (dict(keep_corners=True), "keep_corners=True needs keep_facets=True"),
    (dict(points=[[0, 0], [1, 0], [0, 1]], c=[1, 1], keep_facets=True, keep_corners=True),
     "keep_corners=True needs a three-dimensional problem; this one has d = 2"),
    (dict(threads=-1), r"options.threads = -1 is negative; give 0 \(every core\) or a count from 1 to"),
    (dict(threads=-10**30), "options.threads = -2147483648 is negative"),
    (dict(kind="general"), "region kind 'general' needs n = 4 caller weights, but weights is NULL"),
    (dict(kind="general", weights=[0.5, 0.5]), "weights must hold one weight per point: 4 points, 2 weights"),
    (dict(c=[1, 1]), r"points must be an array of shape \(n, d\) with d = 2 \(the length of c\), not of shape \(4, 3\)"),
    (dict(points=[[0, 0, 0], [1, np.nan, 0]]), r"points\[1, 1\] = nan is not a finite number"),
    (dict(b=np.inf), "b = inf is not a finite number"),
])
def test_faults_raise_kelvani_error_with_the_message(arguments, message):
    points, c, b, kind, alpha = simplex()
    problem = dict(points=points, c=c, b=b, kind=kind, alpha=alpha)
    problem.update(arguments)
    with pytest.raises(kelvani.Error, match=message):
        kelvani.solve(**problem)


def test_threads_is_a_keyword_and_any_count_gives_the_same_answer():
    points, c, b, kind, alpha = simplex()
    expected = kelvani.solve(points, c, b, kind, alpha)
    for threads in (1, 3, 2**31 - 1, 10**30):
        assert np.array_equal(kelvani.solve(points, c, b, kind, alpha, threads=threads).x, expected.x)
    with pytest.raises(TypeError):
        kelvani.solve(points, c, b, kind, alpha, threads=1.5)


def test_scaling_general_weights_changes_nothing():
    points, c, b, kind, alpha = simplex()
    weights = np.array([0.0, 0.1, 0.4, 0.5], dtype=np.float32)
    expected = kelvani.solve(points, c, b, "general", weights=weights)
    for factor in (1e6, 1e-6):
        scaled = kelvani.solve(points, c, b, "general", weights=weights * np.float32(factor))
        assert scaled.status == expected.status
        np.testing.assert_allclose(scaled.x, expected.x, rtol=1e-6)


def test_region_weights_are_the_cleaned_weights_of_the_kind():
    weights = kelvani.region_weights("zonoid", 0.3, 4)
    assert weights.dtype == np.float64
    np.testing.assert_allclose(weights, [0, 0, 1 / 6, 5 / 6], rtol=1e-14)
    assert np.array_equal(kelvani.region_weights("manual", 0.5, 3), [0, 0, 1])
    with pytest.raises(kelvani.Error, match="region kind 'general' has no weights of its own"):
        kelvani.region_weights("general", 0.5, 4)
    with pytest.raises(kelvani.Error, match="point count n = 0 is not positive"):
        kelvani.region_weights("zonoid", 0.5, 0)
    with pytest.raises(kelvani.Error, match="region kind 'ECH' with alpha = 2 lies outside the kind's range"):
        kelvani.region_weights("ECH", 2.0, 5)
    with pytest.raises(kelvani.Error, match="region kind 'ech' is not a kind"):
        kelvani.region_weights("ech", 0.5, 5)


def test_general_weights_of_a_kind_solve_as_that_kind_in_any_order():
    points, c, b, kind, alpha = simplex()
    expected = kelvani.solve(points, c, b, kind, alpha)
    weights = kelvani.region_weights(kind, alpha, len(points))
    for given in (weights, weights[::-1].copy()):
        general = kelvani.solve(points, c, b, "general", weights=given)
        assert np.array_equal(general.x, expected.x)


def large_problem(seed, n=2000):
    """A problem of n points in 8 dimensions whose ray enters the region."""
    rng = np.random.default_rng(seed)
    return rng.normal(size=(n, 8)) + 5, np.ones(8) + rng.uniform(0, 0.1, size=8)


def test_threads_solve_at_once_and_agree_with_one_thread():
    problems = [large_problem(seed) for seed in range(4)]
    sequential = [kelvani.solve(points, c, 1.0, alpha=0.05).x for points, c in problems]
    concurrent = [None] * len(problems)

    def solve(i):
        concurrent[i] = kelvani.solve(*problems[i], 1.0, alpha=0.05).x

    threads = [threading.Thread(target=solve, args=(i,)) for i in range(len(problems))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for one, many in zip(sequential, concurrent):
        assert np.array_equal(one, many)


def test_the_interpreter_runs_other_threads_while_a_solve_runs():
    # Large enough for a solve of a good fraction of a second, far beyond the ticks' millisecond.
    points, c = large_problem(0, n=200000)
    span = []

    def solve():
        span.append(time.perf_counter())
        kelvani.solve(points, c, 1.0, alpha=0.05)
        span.append(time.perf_counter())

    solver = threading.Thread(target=solve)
    solver.start()
    ticks = []
    while solver.is_alive():
        ticks.append(time.perf_counter())
        time.sleep(0.001)
    solver.join()
    # With the interpreter lock held through the solve, this thread could not run in its middle half.
    begin, end = span
    quarter = (end - begin) / 4
    assert any(begin + quarter < tick < end - quarter for tick in ticks)


def walk_beside_a_cloud(n=20000):
    """A cloud of n points in 3 dimensions beside the ray along (1, 1, 1): the walk takes many seconds."""
    rng = np.random.default_rng(1)
    return (rng.uniform(-1, 1, size=(n, 3)) + [3, -3, 1]).astype(np.float32), [1, 1, 1]


def test_a_time_limit_stops_the_solve_with_time_limit_error():
    points, c = walk_beside_a_cloud()
    with pytest.raises(kelvani.TimeLimitError, match=r"time limit reached: the solve stopped after .* \(its limit: 0.3 s\)"):
        kelvani.solve(points, c, 2.0, alpha=0.3, method="walk", time_limit=0.3)
    assert issubclass(kelvani.TimeLimitError, kelvani.Error) and kelvani.TimeLimitError.__doc__
    points, c, b, kind, alpha = simplex()
    for no_limit in (None, 0, 1e6):
        assert kelvani.solve(points, c, b, kind, alpha, time_limit=no_limit).status == "optimal"
    for bad in (-1, float("nan")):
        with pytest.raises(kelvani.Error, match="time_limit must be a number of seconds of 0 \\(no limit\\) or more"):
            kelvani.solve(points, c, b, kind, alpha, time_limit=bad)


# Run in an interpreter of its own, where a SIGINT cannot reach the test run: sends SIGINT to itself
# half a second into a long solve and prints how long after it KeyboardInterrupt came.
CTRL_C = """
import os, signal, sys, threading, time
import numpy as np
import kelvani
signal.signal(signal.SIGINT, signal.default_int_handler)
rng = np.random.default_rng(1)
points = (rng.uniform(-1, 1, size=(20000, 3)) + [3, -3, 1]).astype(np.float32)
sent = []
def interrupt():
    time.sleep(0.5)
    sent.append(time.monotonic())
    os.kill(os.getpid(), signal.SIGINT)
threading.Thread(target=interrupt, daemon=True).start()
try:
    kelvani.solve(points, [1, 1, 1], 2.0, alpha=0.3, method="walk")
    print("solved")
except KeyboardInterrupt:
    print("interrupted after", time.monotonic() - sent[0])
"""


def test_ctrl_c_raises_keyboard_interrupt_within_a_second():
    printed = subprocess.run([sys.executable, "-c", CTRL_C], check=True, capture_output=True, text=True,
                             timeout=120).stdout.split()
    assert printed[:2] == ["interrupted", "after"], printed
    assert float(printed[2]) < 1.0


def test_the_readme_example_prints_its_answers():
    example = EXAMPLES / "api" / "solve.py"
    printed = subprocess.run([sys.executable, str(example)], check=True, capture_output=True, text=True).stdout
    assert printed == (
        "optimal [60. 60. 60.] c.x = 105\n"
        "alpha = 0.2: no solution\n"
        "alpha = 0.4: optimal, c.x = 46.6667\n"
        "alpha = 0.6: optimal, c.x = 30\n"
        "alpha = 0.8: unlimited\n")
