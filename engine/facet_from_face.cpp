#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include <Eigen/Dense>

#include "engine/face_operations.h"
#include "geometry/dot.h"

namespace kelvani {
namespace {

// A hyperplane's defining vectors must span d - 1 dimensions clearly: the (d-1)-th singular value at
// least this share of the largest...
constexpr double kSpanShare = 1e-12;
// ... and lie in one hyperplane: the d-th singular value at most this share of the largest.
constexpr double kFlatShare = 1e-9;

// The unit vector orthogonal to the face's defining vectors, on the side of `turned`; none when they
// do not span exactly a hyperplane.
std::optional<std::vector<double>> OrthogonalUnitNormal(const WalkCloud<double>& cloud, const DoubleFace& face,
                                                        const std::vector<double>& turned) {
    const int d = cloud.dimension();
    std::vector<std::vector<double>> rows = DefiningVectors(cloud, face);
    int count = 0;
    while (count < d && !rows[static_cast<std::size_t>(count)].empty()) ++count;
    if (d < 2 || count < d - 1) return std::nullopt;

    Eigen::MatrixXd defining(count, d);
    for (int r = 0; r < count; ++r) {
        for (int j = 0; j < d; ++j) defining(r, j) = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(j)];
    }
    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(defining, Eigen::ComputeFullV);
    const Eigen::VectorXd& singular = svd.singularValues();
    const double largest = singular(0);
    if (!(singular(d - 2) > kSpanShare * largest)) return std::nullopt;
    if (count >= d && !(singular(d - 1) <= kFlatShare * largest)) return std::nullopt;

    const Eigen::VectorXd null = svd.matrixV().col(d - 1);
    std::vector<double> normal(null.data(), null.data() + d);
    if (DotN(normal.data(), turned.data(), d) < 0.0) {
        for (double& x : normal) x = -x;
    }
    return normal;
}

}  // namespace

void CompleteFacet(const WalkCloud<float>& cloud, Facet& facet) {
    Point extreme(0);  // made empty: the extreme point's coordinates are moved in
    extreme.dimension = cloud.dimension();
    extreme.coordinates = ExtremePoint(cloud, facet.permutation);
    facet.CalculateAbsoluteMemberH(std::move(extreme));
}

void CompleteFacet(const WalkCloud<double>& cloud, DoubleFacet& facet) {
    if (facet.k == cloud.dimension() - 1) {
        if (std::optional<std::vector<double>> normal = OrthogonalUnitNormal(cloud, facet, facet.normal.coordinates)) {
            facet.normal.coordinates = std::move(*normal);
        }
    }
    const std::vector<double> extreme = ExtremePoint(cloud, facet.permutation);
    facet.member_h = -DotN(facet.normal.coordinates.data(), extreme.data(), cloud.dimension());
}

Facet FacetFromFace(const WalkCloud<float>& cloud, kFace face) {
    Facet facet(std::move(face));
    CompleteFacet(cloud, facet);
    return facet;
}

DoubleFacet FacetFromFace(const WalkCloud<double>& cloud, DoubleFace face) {
    DoubleFacet facet(std::move(face));
    CompleteFacet(cloud, facet);
    return facet;
}

}  // namespace kelvani
