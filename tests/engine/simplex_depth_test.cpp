// The depth of the origin inside a simplex that combines to it: the distance to its nearest facet, held
// to distances worked out by hand, and none where the corners make no simplex the proof can trust.
#include "engine/certificates/simplex_depth.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Corners = std::vector<std::vector<double>>;

struct Case {
    std::string name;
    Corners vertices;
    std::vector<double> weights;
    double depth;
};

TEST(OriginDepthInSimplex, IsTheDistanceToTheNearestFacet) {
    const double third = 1.0 / 3.0;
    const std::vector<Case> cases = {
        // The segment [-1, 3] holds 0 with weights 3/4 and 1/4: 1 from its left end.
        {"segment", {{-1.0}, {3.0}}, {0.75, 0.25}, 1.0},
        // The triangle (-1, -1), (2, -1), (-1, 2): the origin lies 1 from the two legs and
        // (2 - 1 - 1 + 1) / sqrt(2) = 1 / sqrt(2) from the hypotenuse x + y = 1.
        {"triangle", {{-1.0, -1.0}, {2.0, -1.0}, {-1.0, 2.0}}, {third, third, third}, 1.0 / std::sqrt(2.0)},
        // The corner (-1, -1, -1) and the three 4 along each axis from it: the origin is 1 from the three
        // faces through that corner and 1 / sqrt(3) from the fourth, x + y + z = 1.
        {"tetrahedron",
         {{-1.0, -1.0, -1.0}, {3.0, -1.0, -1.0}, {-1.0, 3.0, -1.0}, {-1.0, -1.0, 3.0}},
         {0.25, 0.25, 0.25, 0.25},
         1.0 / std::sqrt(3.0)},
        // A triangle whose corners lie on a line spans no simplex.
        {"flat triangle", {{-1.0, -1.0}, {1.0, 1.0}, {2.0, 2.0}}, {0.5, 0.25, 0.25}, 0.0},
        // The origin on a facet (a weight of zero) is no depth.
        {"on a facet", {{-1.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}}, {0.5, 0.5, 0.0}, 0.0},
        // Fewer corners than a simplex of the space has.
        {"two corners in the plane", {{-1.0, 0.0}, {1.0, 0.0}}, {0.5, 0.5}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(kelvani::OriginDepthInSimplex(c.vertices, c.weights), c.depth, 1e-14);
    }
}

// The depth scales with the simplex: a simplex of size 1e-12 about the origin keeps its own depth, so
// that the solve compares it, not a rounding, with its margin.
TEST(OriginDepthInSimplex, ScalesWithTheSimplex) {
    const double scale = 1e-12;
    const Corners tiny = {{-scale, -scale}, {2 * scale, -scale}, {-scale, 2 * scale}};
    const double third = 1.0 / 3.0;
    EXPECT_NEAR(kelvani::OriginDepthInSimplex(tiny, {third, third, third}), scale / std::sqrt(2.0), 1e-26);
}

}  // namespace
