// The exact solve's master on small degenerate hulls: repeated vertices, vertices inside edges, the
// ray through a corner. Each answer is checked for what the column generation relies on: the weights
// combine the vertices to the ray point, and the duals' hyperplane holds every vertex with the
// master's objective as its bound.
#include "engine/exact/ray_master.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Points = std::vector<std::vector<double>>;

kelvani::RayMaster MasterOf(const std::vector<double>& c, const Points& vertices) {
    kelvani::RayMaster master(c);
    for (const std::vector<double>& v : vertices) master.AddVertex(v.data());
    return master;
}

void ExpectConsistent(const kelvani::RayMaster& master, const std::vector<double>& c) {
    const std::size_t d = c.size();
    std::vector<double> point(d, 0.0);
    double total = 0.0;
    for (int k = 0; k < master.vertices(); ++k) {
        EXPECT_GE(master.weight(k), -1e-12);
        total += master.weight(k);
        for (std::size_t i = 0; i < d; ++i) point[i] += master.weight(k) * master.vertex(k)[i];
    }
    EXPECT_NEAR(total, 1.0, 1e-12);
    for (std::size_t i = 0; i < d; ++i) EXPECT_NEAR(point[i], master.t() * c[i], 1e-12) << "coordinate " << i;
    for (int k = 0; k < master.vertices(); ++k) {
        double at = master.y0();
        for (std::size_t i = 0; i < d; ++i) at += master.y()[i] * master.vertex(k)[i];
        EXPECT_GE(at, -1e-12) << "vertex " << k << " lies below the duals' hyperplane";
    }
}

// A square of side 0.5 around (cx, 0), each corner three times, with the midpoints of its edges.
Points DegenerateSquare(double cx) {
    Points square;
    for (int copy = 0; copy < 3; ++copy) {
        for (const double dx : {-0.25, 0.25}) {
            for (const double dy : {-0.25, 0.25}) square.push_back({cx + dx, dy});
        }
    }
    for (const std::vector<double>& mid : Points{{cx - 0.25, 0}, {cx + 0.25, 0}, {cx, -0.25}, {cx, 0.25}}) square.push_back(mid);
    return square;
}

}  // namespace

TEST(RayMaster, FindsEntryAndExitThroughDegenerateEdges) {
    const std::vector<double> c = {1, 0};
    struct Case {
        double centre;
        bool minimise;
        double t;  // where the ray along the x axis meets the square's left (entry) or right (exit) edge
    };
    for (const Case& k : {Case{0.5, true, 0.25}, Case{0.5, false, 0.75}, Case{0.0, true, 0.0}, Case{0.0, false, 0.25}}) {
        SCOPED_TRACE("centre " + std::to_string(k.centre) + (k.minimise ? ", entry" : ", exit"));
        kelvani::RayMaster master = MasterOf(c, DegenerateSquare(k.centre));
        master.Solve();
        EXPECT_NEAR(master.objective(), 0.0, 1e-12) << "the ray meets the square: no gap";
        master.FollowRay(k.minimise);
        master.Solve();
        EXPECT_NEAR(master.t(), k.t, 1e-12);
        EXPECT_NEAR(master.objective(), k.minimise ? k.t : -k.t, 1e-12);
        ExpectConsistent(master, c);
    }
}

TEST(RayMaster, RayThroughACornerAndAMissedHull) {
    // The ray along (1, 1) meets the corner (0.25, 0.25) of the square [0.25, 0.75]^2 first.
    const double s = 1 / std::sqrt(2.0);
    const std::vector<double> diagonal = {s, s};
    Points square;
    for (int copy = 0; copy < 2; ++copy) {
        for (const double x : {0.25, 0.75}) {
            for (const double y : {0.25, 0.75}) square.push_back({x, y});
        }
    }
    kelvani::RayMaster entering = MasterOf(diagonal, square);
    entering.Solve();
    entering.FollowRay(true);
    entering.Solve();
    EXPECT_NEAR(entering.t(), 0.25 * std::sqrt(2.0), 1e-12);
    ExpectConsistent(entering, diagonal);

    // Along (1, -1) the ray misses the square: the least gap is positive, and the duals separate.
    kelvani::RayMaster missing = MasterOf({s, -s}, square);
    missing.Solve();
    EXPECT_GT(missing.objective(), 0.1);
    for (const std::vector<double>& v : square) {
        EXPECT_GE(missing.y()[0] * v[0] + missing.y()[1] * v[1], missing.objective() - 1e-12);
    }
}
