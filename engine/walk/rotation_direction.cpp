// A face's rotation direction: the d x d system of its defining vectors, its normal and unit rows fixing
// coordinates k+1 ... d-2 at zero, solved in the face's precision. Where that system is singular (a zero
// last coordinate, as on axis-aligned data) the direction is found in double instead, by Gram-Schmidt
// against the unit axis with the longest residual.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/walk/face_layout.h"
#include "engine/walk/face_operations.h"
#include "geometry/dot.h"
#include "geometry/linear_system.h"
#include "geometry/small_array.h"
#include "kelvani/legacy/error.h"
#include "kelvani/legacy/process_ag.h"

namespace kelvani {
namespace {

// The system of the rotation step, d x d row after row, and vectors of its length: held inside the
// arrays up to d = 8, so that a step allocates only the direction it returns.
template <typename S>
using SystemMatrix = SmallArray<S, 64>;
template <typename S>
using SystemVector = SmallArray<S, 8>;

// How far from orthogonal and from unit length a solution of the rotation system may be and still be
// taken as it comes: far above rounding in single precision, far below a direction that is wrong.
constexpr double kLooseTolerance = 1e-3;

// A residual below this share of a row's length counts as lying in the span of the earlier rows.
constexpr double kDependentShare = 1e-6;


// The rows of the face that the direction must be orthogonal to, its defining vectors and its normal:
// the first k + 1 rows of the system, read in place.
template <typename S>
struct FaceRows {
    const S* system;
    int k;
    std::size_t d;
    const S* row(int r) const { return system + static_cast<std::size_t>(r) * d; }
};

// The solution scaled to unit length in its own precision: the sum of squares in index order, its
// square root in double precision, then one reciprocal factor.
template <typename S>
void ScaleToUnitLength(SystemVector<S>& x) {
    S squares = S(0);
    for (const S xi : x) squares = squares + xi * xi;
    const S length = static_cast<S>(std::sqrt(static_cast<double>(squares)));
    const S factor = S(1) / length;
    for (S& xi : x) xi = xi * factor;
}

// A finite unit vector orthogonal to every row, within the loose tolerance.
template <typename S>
bool IsRotationDirection(const SystemVector<S>& x, const FaceRows<S>& face_rows) {
    for (const S xi : x) {
        if (!std::isfinite(xi)) return false;
    }
    if (std::fabs(DotInDouble(x.data(), x.data(), static_cast<int>(x.size())) - 1.0) > kLooseTolerance) return false;
    for (int r = 0; r <= face_rows.k; ++r) {
        const S* row = face_rows.row(r);
        const double length = std::sqrt(DotInDouble(row, row, face_rows.d));
        if (std::fabs(DotInDouble(x.data(), row, face_rows.d)) > kLooseTolerance * length) return false;
    }
    return true;
}

// v minus its projection on the orthonormal basis, by modified Gram-Schmidt applied twice, which keeps
// the residual orthogonal to the basis to double-precision rounding.
void RemoveProjections(std::vector<double>& v, const std::vector<std::vector<double>>& basis) {
    for (int pass = 0; pass < 2; ++pass) {
        for (const std::vector<double>& q : basis) {
            const double along = Dot(q, v);
            for (std::size_t i = 0; i < v.size(); ++i) v[i] -= along * q[i];
        }
    }
}

// A unit vector orthogonal to the rows, computed in double precision whatever their rank. Of the unit
// axes, the one with the longest residual against the rows' span is projected and normalised (on equal
// lengths the later axis wins), so its own coordinate is positive: a deterministic choice that is
// always well away from zero, since the residual lengths squared sum to the complement's dimension.
template <typename S>
std::vector<S> OrthogonalDirection(const FaceRows<S>& face_rows) {
    const std::size_t d = face_rows.d;
    std::vector<std::vector<double>> basis;
    for (int r = 0; r <= face_rows.k; ++r) {
        std::vector<double> v(face_rows.row(r), face_rows.row(r) + d);
        const double original = std::sqrt(Dot(v, v));
        if (!std::isfinite(original)) {
            throw Error(
                "the face's normal or defining vectors are not finite numbers, so it has no rotation direction");
        }
        RemoveProjections(v, basis);
        const double residual = std::sqrt(Dot(v, v));
        if (residual <= kDependentShare * original) continue;
        for (double& vi : v) vi /= residual;
        basis.push_back(std::move(v));
    }

    std::vector<double> best;
    double best_length = -1.0;
    for (std::size_t axis = d; axis-- > 0;) {
        std::vector<double> v(d, 0.0);
        v[axis] = 1.0;
        RemoveProjections(v, basis);
        const double length = std::sqrt(Dot(v, v));
        if (length > best_length) {
            best_length = length;
            best = std::move(v);
        }
    }
    std::vector<S> direction(d);
    for (std::size_t i = 0; i < d; ++i) direction[i] = static_cast<S>(best[i] / best_length);
    return direction;
}

}  // namespace

template <typename S>
void WriteRotationDirection(const WalkCloud<S>& cloud, const FaceOf<S>& face, VectorOf<S>& direction) {
    const int d = cloud.dimension();
    const int k = face.k;
    if (face.dimension != d) {
        throw Error("a face of dimension " + std::to_string(face.dimension) +
                    " does not fit the engine's dimension d = " + std::to_string(d));
    }
    if (k < 0 || k > d - 1) {
        throw Error("a face with k = " + std::to_string(k) +
                    " degrees of freedom has no rotation direction in d = " + std::to_string(d));
    }
    if (face.normal.coordinates.size() != static_cast<std::size_t>(d)) {
        throw Error("a face normal with " + std::to_string(face.normal.coordinates.size()) +
                    " coordinates does not fit dimension d = " + std::to_string(d));
    }

    // Rows: the defining vectors, the normal, then unit rows that fix coordinates k+1 ... d-2 at zero;
    // the right-hand side sets the last coordinate to one.
    const auto size = static_cast<std::size_t>(d);
    SystemMatrix<S> system(size * size);
    const int defining = WriteDefiningVectors(cloud, face, system.data());
    if (defining < k) {
        throw Error("a face with k = " + std::to_string(k) + " has only " + std::to_string(defining) +
                    " defining vectors");
    }
    std::copy(face.normal.coordinates.begin(), face.normal.coordinates.end(), system.data() + k * size);
    for (int i = k + 1; i < d; ++i) {
        S* row = system.data() + i * size;
        std::fill(row, row + size, S(0));
        row[i] = S(1);
    }
    SystemVector<S> x(size);
    x[size - 1] = S(1);

    SystemMatrix<S> eliminated = system;
    SolveInPlace(d, eliminated.data(), x.data());
    ScaleToUnitLength(x);

    // A facet (k = d-1) has no direction orthogonal to its rows; its system gives the normal's own
    // direction. Otherwise a singular system (the wanted direction has a zero last coordinate, as on
    // axis-aligned data) gives no usable solution, and the direction is found without the fixed
    // coordinates.
    const FaceRows<S> face_rows{system.data(), k, size};
    direction.dimension = d;
    if (k == d - 1 || IsRotationDirection(x, face_rows)) {
        direction.coordinates.assign(x.begin(), x.end());
    } else {
        direction.coordinates = OrthogonalDirection(face_rows);
    }
}

template void WriteRotationDirection(const WalkCloud<float>&, const FaceOf<float>&, Vector&);

template <typename S>
VectorOf<S> RotationDirection(const WalkCloud<S>& cloud, const FaceOf<S>& face) {
    VectorOf<S> direction;
    WriteRotationDirection(cloud, face, direction);
    return direction;
}

template Vector RotationDirection(const WalkCloud<float>&, const FaceOf<float>&);

}  // namespace kelvani
