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
import warnings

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

    assert str(result.status) == reported["status"]
    assert result.passes == reported["passes"]
    assert (result.success, result.method) == (reported["success"], reported["method"])
    # The command line solves the file's single-precision numbers, Python the decimals as doubles; the
    # fields both give carry the same names.
    for name in ("x", "fun", "a_star", "y"):
        if result[name] is None:
            assert reported[name] is None, name
        else:
            scale = max(1.0, float(np.max(np.abs(result[name]))))
            assert np.allclose(result[name], reported[name], rtol=1e-6, atol=1e-6 * scale), name


def test_an_optimum_comes_with_its_deciding_facet():
    points, c, b, kind, alpha = simplex()
    result = kelvani.solve(points, c, b, kind, alpha, keep_facets=True, keep_corners=True)

    assert result.status == kelvani.Status.OPTIMAL and result.success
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
    assert result.iterations == result.nit > 0 and result.oracle_calls > result.nit

    walked = kelvani.solve(points, c, b, kind, alpha, method="walk")
    # The walk's steps are its passes and the steps of the exact solve that judges it.
    assert walked.passes > 0 and result.passes == 0 and walked.nit >= walked.passes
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
    assert text.startswith("Result(status=<Status.OPTIMAL: 0>, success=True, x=array([60., 60., 60.]), fun=105.")
    assert ", nit=" in text
    assert "certificate='min over the region of a . x is " in text
    assert repr(kelvani.solve(points, c, b, kind, 0.8)).startswith(
        "Result(status=<Status.UNLIMITED: 1>, success=False, y=array([")


@pytest.mark.parametrize("alpha, status, success, message", [
    (0.3, kelvani.Status.OPTIMAL, True, "The objective ray enters the region"),
    (0.8, kelvani.Status.UNLIMITED, False, "c.x falls without bound"),
    (0.2, kelvani.Status.NO_SOLUTION, False, "The origin lies in the region"),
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
    for name in ("status", "success", "message", "fun", "facet_term", "nit", "solve_seconds", "passes", "oracle_calls",
                 "sample_calls", "certificate", "method"):
        assert getattr(copy, name) == getattr(result, name), name
    assert copy.status is result.status
    for name in ("x", "facet_normal", "a_star", "vertices", "weights"):
        assert np.array_equal(copy[name], result[name]), name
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
    one = kelvani.solve(points, c, 1.0, "zonoid", 0.05, threads=1)
    assert np.array_equal(one.x, kelvani.solve(points, c, 1.0, "zonoid", 0.05, threads=4).x)
    with pytest.raises(kelvani.Error, match="^threads = -1 is negative"):
        kelvani.solve(points, c, 1.0, "zonoid", 0.05, threads=-1)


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
    (dict(threads=-1), r"^threads = -1 is negative; give 0 \(every core\) or a count from 1 to"),
    (dict(threads=-10**30), "^threads = -2147483648 is negative"),
    (dict(kind="general"), r"^kind='general' needs weights: one weight per point \(4 here\), finite, not negative"),
    (dict(alpha=None), r"^kind='zonoid' needs alpha, the region's parameter"),
    (dict(kind="ECH*", alpha=None), r"^kind='ECH\*' needs alpha"),
    (dict(kind="zonoid\0x"), r"^kind 'zonoid\\x00x' holds a NUL character"),
    (dict(method="exact\0"), r"^method must be 'exact' or 'walk', not 'exact\\x00'"),
    (dict(points=np.eye(4, 3) + 1j), r"^points holds complex numbers \(dtype\('complex128'\)\); give real numbers"),
    (dict(c=[1, 0.5, 0.25j]), r"^c holds complex numbers"),
    (dict(kind="general", weights=[0.25, 0.25, 0.25, 0.25j]), r"^weights holds complex numbers"),
    (dict(c=["1", "0.5", "0.25"]), r"^c must hold real numbers, not dtype\('<U4'\)"),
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
    sequential = [kelvani.solve(points, c, 1.0, "zonoid", 0.05).x for points, c in problems]
    concurrent = [None] * len(problems)

    def solve(i):
        concurrent[i] = kelvani.solve(*problems[i], 1.0, "zonoid", 0.05).x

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
        kelvani.solve(points, c, 1.0, "zonoid", 0.05)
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
    with pytest.raises(kelvani.TimeLimitError, match=r"time limit reached: the solve stopped after .* \(its limit: 0.3 s\)") as stop:
        kelvani.solve(points, c, 2.0, "zonoid", 0.3, method="walk", time_limit=0.3)
    # The walk knows no bounds on its way; it counts its passes.
    assert (stop.value.lower_bound, stop.value.upper_bound, stop.value.x) == (None, None, None)
    assert stop.value.nit > 0 and stop.value.solve_seconds >= 0.3
    assert issubclass(kelvani.TimeLimitError, kelvani.Error) and kelvani.TimeLimitError.__doc__
    points, c, b, kind, alpha = simplex()
    for no_limit in (None, 0, 1e6):
        assert kelvani.solve(points, c, b, kind, alpha, time_limit=no_limit).status == kelvani.Status.OPTIMAL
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
    kelvani.solve(points, [1, 1, 1], 2.0, "zonoid", 0.3, method="walk")
    print("solved")
except KeyboardInterrupt as stop:
    print("interrupted after", time.monotonic() - sent[0], stop.nit, stop.lower_bound, stop.upper_bound, stop.x)
"""


def test_ctrl_c_raises_keyboard_interrupt_within_a_second():
    printed = subprocess.run([sys.executable, "-c", CTRL_C], check=True, capture_output=True, text=True,
                             timeout=120).stdout.split()
    assert printed[:2] == ["interrupted", "after"], printed
    assert float(printed[2]) < 1.0
    # It carries what the solve had found: the walk's passes, and no bounds (the walk knows none).
    assert int(printed[3]) > 0 and printed[4:] == ["None", "None", "None"]


def test_the_readme_example_prints_its_answers():
    example = EXAMPLES / "api" / "solve.py"
    printed = subprocess.run([sys.executable, str(example)], check=True, capture_output=True, text=True).stdout
    assert printed == (
        "optimal [60. 60. 60.] c.x = 105\n"
        "alpha = 0.2: no solution\n"
        "alpha = 0.4: optimal, c.x = 46.6667\n"
        "alpha = 0.6: optimal, c.x = 30\n"
        "alpha = 0.8: unlimited\n")


def test_the_exact_solves_time_limit_carries_the_bounds_it_had_found():
    rng = np.random.default_rng(3)
    points, c = rng.normal(size=(400000, 3)) + 5, [1, 1, 1.1]
    solved = kelvani.solve(points, c, 2.0, "ECH*", 0.1, threads=1)
    # A limit inside the solve: its first bounds come at about a sixth of its time, once the ray is known
    # to meet the region. The machine's speed varies, so the limit follows what each try finds.
    limit, error = 0.5 * solved.solve_seconds, None
    for _ in range(10):
        try:
            kelvani.solve(points, c, 2.0, "ECH*", 0.1, threads=1, time_limit=limit)
            limit /= 2  # the solve finished first
        except kelvani.TimeLimitError as stop:
            if stop.lower_bound is not None:
                error = stop
                break
            limit *= 1.5  # stopped before any bound was known
    assert error is not None, "no try stopped the solve after its first bounds"
    assert 0 < error.nit < solved.nit and error.x is None
    assert error.lower_bound <= solved.fun * (1 + 1e-12) and solved.fun <= error.upper_bound * (1 + 1e-12)
    kept = pickle.loads(pickle.dumps(error))
    assert (kept.lower_bound, kept.upper_bound, kept.nit, str(kept)) == (error.lower_bound, error.upper_bound, error.nit,
                                                                          str(error))


def test_the_result_reads_as_a_mapping_under_the_names_of_the_json():
    points, c, b, kind, alpha = simplex()
    result = kelvani.solve(points, c, b, kind, alpha)
    assert list(result.keys()) == list(result) == [
        "x", "fun", "status", "success", "message", "nit", "solve_seconds", "a_star", "vertices", "weights", "y",
        "certificate", "method", "oracle_calls", "sample_calls", "passes", "facet_normal", "facet_term", "facets"]
    assert len(result) == len(result.keys()) and "a_star" in result and "objective_value" not in result
    def same(a, b):
        return np.array_equal(a, b) if isinstance(a, np.ndarray) else a == b

    as_dict = dict(result)
    for (name, value), listed in zip(result.items(), result.values()):
        assert same(as_dict[name], value) and same(getattr(result, name), value) and same(result[name], listed), name
    assert result.get("nit") == result.nit and result.get("nothing", 7) == 7
    with pytest.raises(KeyError, match="nothing"):
        result["nothing"]
    assert 0 < result.solve_seconds < 10 and result.method == "exact"


def test_status_is_an_integer_with_its_text():
    assert [(int(s), str(s), f"{s}", f"{s:d}") for s in kelvani.Status] == [
        (0, "optimal", "optimal", "0"), (1, "unlimited", "unlimited", "1"), (2, "no solution", "no solution", "2")]
    points, c, b, kind, alpha = simplex()
    status = kelvani.solve(points, c, b, kind, 0.8).status
    assert status == 1 and status is kelvani.Status.UNLIMITED and isinstance(status, int)
    assert {kelvani.Status.UNLIMITED: "y"}[1] == "y"
    # The text of earlier versions still compares equal, with a warning that says what to compare with.
    with pytest.warns(DeprecationWarning, match=r"compare it with kelvani.Status.UNLIMITED \(or 1\)"):
        assert status == "unlimited"
    with pytest.warns(DeprecationWarning):
        assert status != "optimal"
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert status != 0 and str(status) == "unlimited"


@pytest.mark.parametrize("alpha", [0.3, 0.8, 0.2])
def test_the_duals_certify_the_outcome(alpha):
    points, c, b, kind, _ = simplex()
    result = kelvani.solve(points, c, b, kind, alpha)
    vertices = kelvani.region(points, kind, alpha).vertices
    if result.status == kelvani.Status.UNLIMITED:
        # x + s y stays feasible for every s >= 0 while c.x falls.
        assert result.a_star is None and result.vertices is None and result.weights is None
        assert np.dot(c, result.y) < 0 and np.min(vertices @ result.y) >= -1e-12
        return
    assert result.y is None
    # Convex weights on region vertices that combine to a*: a point of the region, on the ray along c
    # (the origin for no solution), where the constraint binds at the optimum.
    assert np.all(result.weights >= 0) and np.isclose(result.weights.sum(), 1)
    np.testing.assert_allclose(result.weights @ result.vertices, result.a_star, atol=1e-12)
    for vertex in result.vertices:
        # (kelvani.region holds the points in single precision)
        assert np.min(np.abs(vertices - vertex).sum(axis=1)) < 1e-6, "a vertex of the region"
    if result.status == kelvani.Status.OPTIMAL:
        t = result.a_star[0] / c[0]
        np.testing.assert_allclose(result.a_star, t * np.asarray(c), rtol=1e-12)
        assert np.isclose(result.a_star @ result.x, b) and np.isclose(result.fun, b / t)
    else:
        np.testing.assert_allclose(result.a_star, 0, atol=1e-15)


def test_kind_is_required_and_alpha_only_where_the_kind_uses_it():
    points, c, b, _, _ = simplex()
    with pytest.raises(TypeError):
        kelvani.solve(points, c, b)
    # The hull of the simplex's corners holds the origin.
    assert kelvani.solve(points, c, b, "manual").status == kelvani.Status.NO_SOLUTION
    weights = kelvani.region_weights("zonoid", 0.3, 4)
    assert np.array_equal(kelvani.solve(points, c, b, "general", weights=weights).x,
                          kelvani.solve(points, c, b, "zonoid", 0.3).x)
    with pytest.raises(kelvani.Error, match=r"^kind 'zonoid\\x00' holds a NUL character"):
        kelvani.region_weights("zonoid\0", 0.3, 4)


def test_a_result_pickled_by_an_earlier_version_still_loads():
    earlier = ("optimal", "The objective ray enters the region.", np.array([60.0, 60.0, 60.0]), 105.0,
               np.array([-1.0, -1.0, -1.0]) / np.sqrt(3), 0.0962, 10, 0, 10, "min over the region ...", [])
    result = kelvani.Result.__new__(kelvani.Result)
    result.__setstate__(earlier)
    assert result.status is kelvani.Status.OPTIMAL and result.fun == 105.0 and result.nit == 10
    assert result.method == "exact" and result.a_star is None
