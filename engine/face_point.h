// Whether a point, or a point of the ray {t * c}, lies on a face of the trimmed region, decided from
// the face's own ordering and blocks in double precision.
//
// A face with ordering pi and blocks B (runs of interchangeable positions s ... s+L-1) is the set
//     fixed + sum over blocks B of { sum_{j in B} lambda_j * x[pi(j)] : lambda majorised by w_B },
// where fixed = sum of w[i] * x[pi(i)] over the positions outside every block and w_B holds the
// block's weights: the permutations of w_B inside the block span exactly the vectors majorised by
// w_B (Rado's theorem). Any such set lies in the region, whatever normal the face carries, so a
// point found on it is a point of the region.
#pragma once

#include <string>
#include <vector>

#include "engine/weighted_cloud.h"
#include "kelvani/kface.h"

namespace kelvani {

// A point counts as on the face when the least-squares residual of its block coordinates is at most
// this multiple of the cloud's radius...
inline constexpr double kFaceResidualTolerance = 1e-4;
// ... and no partial sum of a block's coordinates, sorted descending, exceeds the same partial sum of
// the block's weights by more than this.
inline constexpr double kMajorisationTolerance = 1e-4;

struct FaceFit {
    bool on_face = false;
    // The ray parameter of the point found (RayOnFace only).
    double t = 0.0;
    // Distance of the point from the face's affine hull, as the least-squares residual.
    double residual = 0.0;
    // The largest excess of a partial sum of block coordinates over the block's weights.
    double majorisation_excess = 0.0;
    // Why the point is not on the face; empty when it is.
    std::string reason;
};

// Is p on the face? Solves p - fixed - sum_B W_B * x[pi(s)] = sum_B sum_{j > s} lambda_j *
// (x[pi(j)] - x[pi(s)]) by least squares (W_B the block's weight sum, lambda_s = W_B - the rest). When
// tied points give the blocks more freedom than the face has dimensions and the least-norm solution is
// not majorised, the other solutions are searched for one that is, by alternating projections onto the
// blocks' permutohedra.
FaceFit PointOnFace(const WeightedCloud& cloud, const kFace& face, const std::vector<double>& p);

// Where does the line {t * c} meet the face? The same system with t as one more unknown, so t comes
// from the face's points and not from its (single-precision) normal.
FaceFit RayOnFace(const WeightedCloud& cloud, const kFace& face, const std::vector<double>& c);

}  // namespace kelvani
