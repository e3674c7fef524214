#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "kelvani/error.h"
#include "kelvani/process_ag.h"

namespace {

using Rows = std::vector<std::vector<float>>;

// How far from orthogonal and from unit length a solution of the rotation system may be and still be
// taken as it comes: far above rounding in single precision, far below a direction that is wrong.
constexpr double kLooseTolerance = 1e-3;

// A residual below this share of a row's length counts as lying in the span of the earlier rows.
constexpr double kDependentShare = 1e-6;

double DotDouble(const std::vector<double>& u, const std::vector<double>& v) {
    double sum = 0.0;
    for (std::size_t i = 0; i < u.size(); ++i) sum += u[i] * v[i];
    return sum;
}

double DotDouble(const std::vector<float>& u, const std::vector<float>& v) {
    double sum = 0.0;
    for (std::size_t i = 0; i < u.size(); ++i) sum += static_cast<double>(u[i]) * v[i];
    return sum;
}

// The rows of the face that the direction must be orthogonal to: its defining vectors and its normal.
Rows FaceRows(const Rows& system, int k) { return Rows(system.begin(), system.begin() + k + 1); }

// The solution scaled to unit length in single precision: the sum of squares in index order, its square
// root in double precision, then one reciprocal factor.
void ScaleToUnitLength(std::vector<float>& x) {
    float squares = 0.0f;
    for (const float xi : x) squares = squares + xi * xi;
    const float length = static_cast<float>(std::sqrt(static_cast<double>(squares)));
    const float factor = 1.0f / length;
    for (float& xi : x) xi = xi * factor;
}

// A finite unit vector orthogonal to every row, within the loose tolerance.
bool IsRotationDirection(const std::vector<float>& x, const Rows& face_rows) {
    for (const float xi : x) {
        if (!std::isfinite(xi)) return false;
    }
    if (std::fabs(DotDouble(x, x) - 1.0) > kLooseTolerance) return false;
    for (const std::vector<float>& row : face_rows) {
        if (std::fabs(DotDouble(x, row)) > kLooseTolerance * std::sqrt(DotDouble(row, row))) return false;
    }
    return true;
}

// v minus its projection on the orthonormal basis, by modified Gram-Schmidt applied twice, which keeps
// the residual orthogonal to the basis to double-precision rounding.
void RemoveProjections(std::vector<double>& v, const std::vector<std::vector<double>>& basis) {
    for (int pass = 0; pass < 2; ++pass) {
        for (const std::vector<double>& q : basis) {
            const double along = DotDouble(q, v);
            for (std::size_t i = 0; i < v.size(); ++i) v[i] -= along * q[i];
        }
    }
}

// A unit vector orthogonal to the rows, computed in double precision whatever their rank. Of the unit
// axes, the one with the longest residual against the rows' span is projected and normalised (on equal
// lengths the later axis wins), so its own coordinate is positive: a deterministic choice that is
// always well away from zero, since the residual lengths squared sum to the complement's dimension.
std::vector<float> OrthogonalDirection(const Rows& face_rows, int d) {
    std::vector<std::vector<double>> basis;
    for (const std::vector<float>& row : face_rows) {
        std::vector<double> v(row.begin(), row.end());
        const double original = std::sqrt(DotDouble(v, v));
        if (!std::isfinite(original)) {
            throw kelvani::Error(
                "the face's normal or defining vectors are not finite numbers, so it has no rotation direction");
        }
        RemoveProjections(v, basis);
        const double residual = std::sqrt(DotDouble(v, v));
        if (residual <= kDependentShare * original) continue;
        for (double& vi : v) vi /= residual;
        basis.push_back(std::move(v));
    }

    std::vector<double> best;
    double best_length = -1.0;
    for (int axis = d - 1; axis >= 0; --axis) {
        std::vector<double> v(static_cast<std::size_t>(d), 0.0);
        v[axis] = 1.0;
        RemoveProjections(v, basis);
        const double length = std::sqrt(DotDouble(v, v));
        if (length > best_length) {
            best_length = length;
            best = std::move(v);
        }
    }
    std::vector<float> direction(static_cast<std::size_t>(d));
    for (int i = 0; i < d; ++i) direction[i] = static_cast<float>(best[i] / best_length);
    return direction;
}

}  // namespace

Vector ProcessAg::FindRotDirection(kFace face) const {
    const int d = dimension;
    const int k = face.k;
    if (face.dimension != d) {
        throw kelvani::Error("a face of dimension " + std::to_string(face.dimension) +
                             " does not fit the engine's dimension d = " + std::to_string(d));
    }
    if (k < 0 || k > d - 1) {
        throw kelvani::Error("a face with k = " + std::to_string(k) +
                             " degrees of freedom has no rotation direction in d = " + std::to_string(d));
    }
    if (face.normal.coordinates.size() != static_cast<std::size_t>(d)) {
        throw kelvani::Error("a face normal with " + std::to_string(face.normal.coordinates.size()) +
                             " coordinates does not fit dimension d = " + std::to_string(d));
    }

    // Rows: the defining vectors, the normal, then unit rows that fix coordinates k+1 ... d-2 at zero;
    // the right-hand side sets the last coordinate to one.
    Rows system = GetDefVectors_kFace(face);
    for (int i = 0; i < k; ++i) {
        if (system[i].empty()) {
            throw kelvani::Error("a face with k = " + std::to_string(k) + " has only " + std::to_string(i) +
                                 " defining vectors");
        }
    }
    system[k] = face.normal.coordinates;
    for (int i = k + 1; i < d; ++i) {
        system[i].assign(static_cast<std::size_t>(d), 0.0f);
        system[i][i] = 1.0f;
    }
    std::vector<float> rhs(static_cast<std::size_t>(d), 0.0f);
    rhs[d - 1] = 1.0f;

    std::vector<float> x = face.SolveLinearSystem(system, rhs);
    ScaleToUnitLength(x);

    // A facet (k = d-1) has no direction orthogonal to its rows; its system gives the normal's own
    // direction. Otherwise a singular system (the wanted direction has a zero last coordinate, as on
    // axis-aligned data) gives no usable solution, and the direction is found without the fixed
    // coordinates.
    const Rows face_rows = FaceRows(system, k);
    const bool fixed_coordinates_hold = k == d - 1 || IsRotationDirection(x, face_rows);
    Vector direction(0);
    direction.dimension = d;
    direction.coordinates = fixed_coordinates_hold ? std::move(x) : OrthogonalDirection(face_rows, d);
    return direction;
}
