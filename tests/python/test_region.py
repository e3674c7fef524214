"""kelvani.region: the exact region as numpy arrays, held to its definition."""
import itertools
import warnings

import numpy as np
import pytest

import kelvani


def test_a_small_region_is_the_hull_of_every_weighted_mean():
    rng = np.random.default_rng(3)
    # Single-precision values: the region's oracle holds the points as floats.
    points = rng.normal(size=(6, 3)).astype(np.float32).astype(np.float64)
    region = kelvani.region(points, "zonoid", 0.5)
    assert region.vertices.dtype == np.float64 and region.vertices.shape[1] == 3
    assert region.normals.shape == (len(region.facets), 3) and region.terms.shape == (len(region.facets),)
    assert region.affine_dimension == 3
    np.testing.assert_allclose(np.linalg.norm(region.normals, axis=1), 1.0, rtol=1e-12)

    weights = np.array([0, 0, 0, 1, 1, 1]) / 3  # zonoid 0.5: the mean of the last three
    means = np.array([weights @ points[list(order)] for order in itertools.permutations(range(6))])
    tolerance = 1e-9 * np.abs(points).max()
    # Every mean inside every facet, every vertex one of the means, every facet's vertices on it.
    assert (means @ region.normals.T + region.terms).max() <= tolerance
    assert all(np.abs(means - v).max(axis=1).min() <= tolerance for v in region.vertices)
    for facet, normal, term in zip(region.facets, region.normals, region.terms):
        assert len(facet) >= 3
        np.testing.assert_allclose(region.vertices[facet] @ normal + term, 0.0, atol=tolerance)


def test_a_square_of_four_points_shrinks_to_the_means_of_two():
    # The zonoid 0.5 region of the corners of a square: the means of two corners, a diamond.
    square = [[0, 0], [2, 0], [2, 2], [0, 2]]
    region = kelvani.region(square, "zonoid", 0.5)
    np.testing.assert_allclose(region.vertices, [[0, 1], [1, 0], [1, 2], [2, 1]], atol=1e-12)
    assert len(region.facets) == 4 and all(len(f) == 2 for f in region.facets)


def test_refusals_raise_kelvani_error():
    with pytest.raises(kelvani.Error, match="shape"):
        kelvani.region(np.zeros(4))


def test_past_the_vertex_limit_the_partial_hull_comes_back_with_a_warning():
    points = np.random.default_rng(1).normal(size=(100, 3))
    with pytest.warns(kelvani.IncompleteRegionWarning, match="more than 10 vertices, the limit given; the result holds "
                      "the hull of the first 10 found"):
        region = kelvani.region(points, "zonoid", 0.3, max_vertices=10)
    assert not region.complete and region.vertices.shape == (10, 3) and len(region.facets) >= 4
    # Inside the region: every vertex a vertex of it, so no facet's plane cuts the region away from a
    # vertex found; the full region reaches beyond some facet.
    full = kelvani.region(points, "zonoid", 0.3)
    assert full.complete
    assert (full.vertices @ region.normals.T + region.terms).max() > 1e-9
    assert all(np.abs(full.vertices - v).max(axis=1).min() <= 1e-12 for v in region.vertices)
    # A caller that wants it an error gets one.
    with warnings.catch_warnings():
        warnings.simplefilter("error", kelvani.IncompleteRegionWarning)
        with pytest.raises(kelvani.IncompleteRegionWarning):
            kelvani.region(points, "zonoid", 0.3, max_vertices=10)
