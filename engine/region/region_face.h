// Faces of the region D read off the data in double precision: the face a hyperplane of given outward
// normal supports, the corners of a two-dimensional face, and the turn of a face's normal about a part
// of it until the face meets another vertex.
//
// Sorted by their projection on the normal u, the points pair with the ascending weights (the largest
// weight with the largest projection) in every point of D farthest along u. Where projections tie, the
// tied points may take their positions in any order: a run of tied positions whose weights differ is a
// block, and the face is the sum of the other positions' weighted points and, for each block, the hull
// of the block's weighted means over every order of its points. Its point farthest along a direction t
// inside the face orders each block by the projections on t.
//
// Which points tie is known exactly, never guessed from projections that nearly agree: a face is read
// with the pairs of points known to tie (none for the face of an arbitrary normal), the normal is made
// orthogonal to their differences (exact for data in single precision), and only pairs orthogonal to
// it to a few roundings tie besides. A turn finds its new ties as the first pairs of points whose
// order the turn would change: turning u towards v (orthogonal to u and to the face), the projections
// of the points x_a and x_b meet at the angle atan2((x_b - x_a) . u, -(x_b - x_a) . v), and the first
// angle at which points of different weights meet is where the face meets another vertex. The
// differences are formed before they are projected, so the angles are accurate to the roundings of
// the data's differences however small the region's facets are.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "engine/common/solve_limits.h"
#include "engine/region/support_oracle.h"
#include "engine/region/unset_vector.h"

namespace kelvani {

// One block of a face: its points (data indices), the weights of its positions, ascending, and each
// point's coordinates less those of the first (d entries a point, point after point).
struct FaceBlock {
    std::vector<int> points;
    std::vector<double> weights;
    std::vector<double> offsets;
};

// Two points (data indices) whose projections on a face's normal tie.
using TiedPair = std::pair<int, int>;

class RegionFace {
public:
    int dimension() const { return static_cast<int>(normal_.size()); }
    // The unit outward normal, orthogonal to the differences of the tied points, and the term h with
    // normal . a + h = 0 on the face (minus the region's largest normal . a).
    const std::vector<double>& normal() const { return normal_; }
    double h() const { return h_; }
    // The dimension of the face's affine hull: 0 for a vertex, d - 1 for a facet.
    int face_dimension() const { return face_dimension_; }
    const std::vector<FaceBlock>& blocks() const { return blocks_; }
    // Unit vectors spanning the directions of the face (as many as its dimension).
    const std::vector<std::vector<double>>& span() const { return span_; }
    // Whether every point ties along the normal: then the region lies in the hyperplane, and the face
    // is all of it.
    bool whole() const;

    // The face's point farthest along `t` (d entries): each block ordered by the projections on t,
    // ties by point index.
    std::vector<double> Farthest(const std::vector<double>& t) const;

    // The corners of the face, d entries each, row-major: for d = 3 in order round its boundary,
    // counter-clockwise seen from outside (from the side the normal points to); for d = 2 the edge's
    // two ends, counter-clockwise round the region; otherwise none. A face of very many corners (a block
    // of thousands of tied points of different weights) gives as many as a bounded work finds, each a
    // corner, in order.
    std::vector<double> Corners() const;

private:
    friend class FaceReader;
    // The offset of the farthest point along t from base_, summed block by block; points that tie
    // along t ordered along `then` when it is given, else by index.
    std::vector<double> Offset(const std::vector<double>& t, const std::vector<double>& then = {}) const;
    std::vector<double> CornersOnce() const;
    std::vector<double> PolygonCorners() const;

    std::vector<double> normal_;
    double h_ = 0.0;
    int face_dimension_ = 0;
    std::vector<std::vector<double>> span_;
    // The weighted points outside the blocks, plus each block's weights times its first point; the
    // blocks' offsets from their first points add the rest.
    std::vector<double> base_;
    std::vector<FaceBlock> blocks_;
    // The points by position, and for each position but the last whether it ties with the next.
    UnsetVector<int> order_;
    UnsetVector<char> tied_;
    // Two of the face's points farther apart than this along a direction are distinct corners: far
    // above the rounding of the offsets, far below the face's extent.
    double corner_tolerance_ = 0.0;
    // The corners, once worked out.
    mutable std::optional<std::vector<double>> corners_;
};

// Reads faces off the data of one oracle's region, in the units its points are given in (before the
// column scales), reusing its buffers from face to face.
class FaceReader {
public:
    // Claims the buffers (about 28 bytes a point) from `limits`, which must outlive the reader.
    FaceReader(const SupportOracle& oracle, SolveLimits& limits);

    // The face that the supporting hyperplane of outward normal `normal` (d entries, not zero) touches,
    // the points of each pair in `ties` known to tie along it: the normal is first made orthogonal to
    // their differences. Polls the limits first.
    RegionFace Read(const std::vector<double>& normal, const std::vector<TiedPair>& ties = {});

    // The face met first when the normal of `face` turns towards `towards` (a direction across the
    // normal; its part along the normal is dropped), about the face's part farthest along `towards`
    // (all of it when `towards` is orthogonal to the face, else a part of its boundary); none when the
    // turn meets no other vertex before it has turned half round (the region is flat that way).
    std::optional<RegionFace> Turn(const RegionFace& face, const std::vector<double>& towards);

private:
    // Orders the points by their projections on u (relative to point 0), ties by index, starting from
    // the order of the last read: a turned normal leaves it nearly sorted.
    void Order(const std::vector<double>& u);
    double WeightAt(int position) const;
    // WeightAt for positions taken out of order: from the few steps of the weights where there are few
    // (a table that stays in the cache), else from the rank weights.
    double WeightAtAny(int position) const;
    // Asks the memory for the rank weight WeightAtAny(position) will read, where it reads one.
    void PrefetchWeightAt(int position) const;
    // The first position that carries weight (every one below weighs 0).
    int FirstWeighted() const;
    const double* PointAt(int position) const { return oracle_.point(order_[static_cast<std::size_t>(position)]); }
    // |(x_b - x_a) . u| / |x_b - x_a| for the points a and b (0 for equal points): how far their
    // difference leans out of the plane orthogonal to u.
    double Lean(int a, int b, const std::vector<double>& u) const;

    const SupportOracle& oracle_;
    SolveLimits& limits_;
    int d_;
    int n_;
    // Points per task of the passes side by side (a function of n alone, never of the threads).
    std::size_t chunk_;
    // Where the weights change, ascending, with the weight from there on; empty where they change more
    // than a few times.
    std::vector<std::pair<int, double>> weight_steps_;
    // Twice the largest distance of a point from point 0.
    double spread_ = 0.0;
    // The last order: the projections (from point 0) with their points, the points, and each point's
    // position.
    std::vector<std::pair<double, int>> keys_;
    std::vector<int> order_;
    std::vector<int> position_of_;
    // Whether order_ is an order of an earlier read.
    bool ordered_ = false;
};

}  // namespace kelvani
