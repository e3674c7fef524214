// The walk's numeric core in double precision: it takes the same combinatorial steps as the
// single-precision core where rounding does not matter, its facets' normals are exactly orthogonal to
// their defining vectors.
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/candidates.h"
#include "engine/face_operations.h"
#include "engine/facet_search.h"
#include "engine/region_check.h"
#include "engine/rotation_step.h"
#include "engine/solve.h"
#include "engine/walk_cloud.h"
#include "engine/weighted_cloud.h"
#include "engine/engine_fixture.h"
#include "support/lp_oracle.h"
#include "support/oracle_problem.h"
#include "support/random_problems.h"

namespace {

using kelvani::DoubleFace;
using kelvani::DoubleFacet;
using kelvani::DoubleVector;
using kelvani::WalkCloud;
using kelvani::testing::Identity;
using kelvani::testing::MakeEngine;
using kelvani::testing::MakeFace;

double DotOf(const std::vector<double>& u, const std::vector<double>& v) {
    double sum = 0.0;
    for (std::size_t i = 0; i < u.size(); ++i) sum += u[i] * v[i];
    return sum;
}

std::vector<double> Widened(const std::vector<float>& v) { return std::vector<double>(v.begin(), v.end()); }

DoubleFace InDouble(const kFace& face) {
    DoubleFace exact;
    exact.dimension = face.dimension;
    exact.k = face.k;
    exact.normal.dimension = face.normal.dimension;
    exact.normal.coordinates = Widened(face.normal.coordinates);
    exact.block_starts = face.block_starts;
    exact.block_sizes = face.block_sizes;
    exact.permutation = face.permutation;
    return exact;
}

// Seven points in general position in three dimensions with strictly increasing weights, the vertex of
// their order along (-1, -1, -1) raised to a facet: a cloud where single precision loses nothing that
// decides a step.
class DoubleKernels : public ::testing::Test {
protected:
    DoubleKernels()
        : engine(MakeEngine({{0.1f, 0.3f, 0.2f},
                             {1.2f, 0.2f, 0.5f},
                             {0.4f, 1.5f, 0.3f},
                             {0.3f, 0.6f, 1.7f},
                             {1.6f, 1.1f, 0.4f},
                             {0.9f, 1.8f, 1.3f},
                             {1.7f, 0.8f, 1.9f}},
                            {0.02f, 0.05f, 0.09f, 0.14f, 0.19f, 0.23f, 0.28f})),
          single(engine),
          exact(engine) {}

    kFace Vertex() const {
        const float s = -1.0f / std::sqrt(3.0f);
        return MakeFace(3, 0, {s, s, s}, {}, {}, Identity(7));
    }

    ProcessAg engine;
    WalkCloud<float> single;
    WalkCloud<double> exact;
};

}  // namespace

TEST_F(DoubleKernels, SingleInstancesAreTheExportedOperations) {
    kFace face = Vertex();
    for (int step = 1; step < 3; ++step) {
        const Vector rotation = engine.FindRotDirection(face);
        EXPECT_EQ(kelvani::RotationDirection(single, face).coordinates, rotation.coordinates);
        EXPECT_EQ(kelvani::DefiningVectors(single, face), engine.GetDefVectors_kFace(face));
        const kFace turned = engine.RemoveOneDoF(face, rotation);
        const kFace generic = kelvani::RemoveOneDoF(single, face, rotation);
        EXPECT_EQ(generic.normal.coordinates, turned.normal.coordinates);
        EXPECT_EQ(generic.permutation, turned.permutation);
        face = turned;
    }
    EXPECT_EQ(kelvani::ExtremePoint(single, face.permutation), engine.CurrentExtremePoint(face.permutation));
}

TEST_F(DoubleKernels, DoubleStepsTakeTheSingleStepsCombinatorialPath) {
    kFace face = Vertex();
    DoubleFace exact_face = InDouble(face);
    for (int step = 1; step < 3; ++step) {
        const Vector rotation = engine.FindRotDirection(face);
        const DoubleVector exact_rotation = kelvani::RotationDirection(exact, exact_face);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(exact_rotation.coordinates[i], rotation.coordinates[i], 1e-6);

        face = engine.RemoveOneDoF(face, rotation);
        exact_face = kelvani::RemoveOneDoF(exact, exact_face, exact_rotation);
        EXPECT_EQ(exact_face.k, face.k);
        EXPECT_EQ(exact_face.block_starts, face.block_starts);
        EXPECT_EQ(exact_face.block_sizes, face.block_sizes);
        EXPECT_EQ(exact_face.permutation, face.permutation);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(exact_face.normal.coordinates[i], face.normal.coordinates[i], 1e-6);
    }
    const std::vector<float> extreme = engine.CurrentExtremePoint(face.permutation);
    const std::vector<double> exact_extreme = kelvani::ExtremePoint(exact, face.permutation);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(exact_extreme[i], extreme[i], 1e-6);
}

// Every neighbour of the start facet, in both precisions: the same faces in the same order, and in
// double precision a normal that is a unit vector orthogonal to the facet's defining vectors, on the
// side of the normal the rotation turned to, with the facet's plane through its extreme point.
TEST_F(DoubleKernels, RecomputedNormalsAreOrthogonalToTheDefiningVectors) {
    kFace face = Vertex();
    for (int step = 1; step < 3; ++step) face = engine.RemoveOneDoF(face, engine.FindRotDirection(face));
    const Facet start = kelvani::FacetFromFace(single, face);
    const DoubleFacet exact_start = kelvani::FacetFromFace(exact, InDouble(face));

    std::vector<Facet> neighbours;
    kelvani::ForEachCandidate(engine, start, kelvani::SplitBlockVectors::kExcluded,
                              [&](const Facet& candidate) { neighbours.push_back(candidate); });
    std::vector<DoubleFacet> exact_neighbours;
    kelvani::ForEachCandidate<double>(exact, exact_start, kelvani::SplitBlockVectors::kExcluded,
                                      [&](const DoubleFacet& candidate) { exact_neighbours.push_back(candidate); });
    ASSERT_EQ(exact_neighbours.size(), neighbours.size());
    ASSERT_GE(neighbours.size(), 2u);

    for (std::size_t c = 0; c < neighbours.size(); ++c) {
        const DoubleFacet& neighbour = exact_neighbours[c];
        EXPECT_EQ(neighbour.permutation, neighbours[c].permutation) << "candidate " << c;
        EXPECT_EQ(neighbour.block_starts, neighbours[c].block_starts) << "candidate " << c;
        const std::vector<double>& u = neighbour.normal.coordinates;
        EXPECT_NEAR(DotOf(u, u), 1.0, 1e-14) << "candidate " << c;
        EXPECT_GT(DotOf(u, Widened(neighbours[c].normal.coordinates)), 0.9999) << "candidate " << c;
        for (const std::vector<double>& v : kelvani::DefiningVectors(exact, neighbour)) {
            if (v.empty()) continue;
            EXPECT_LE(std::fabs(DotOf(u, v)), 1e-14 * std::sqrt(DotOf(v, v))) << "candidate " << c;
        }
        const std::vector<double> extreme = kelvani::ExtremePoint(exact, neighbour.permutation);
        EXPECT_NEAR(DotOf(u, extreme) + neighbour.member_h, 0.0, 1e-14) << "candidate " << c;
    }
}

// The single-precision rotation leaves its normal a rounding error off the defining vectors; the
// recomputed normal is on the same side of the plane it turned to.
TEST_F(DoubleKernels, RecomputedNormalKeepsTheSideOfTheTurnedNormal) {
    DoubleFace face = InDouble(Vertex());
    for (int step = 1; step < 3; ++step) {
        const DoubleVector rotation = kelvani::RotationDirection(exact, face);
        face = kelvani::RemoveOneDoF(exact, face, rotation);
    }
    const std::vector<double> turned = face.normal.coordinates;
    DoubleFace flipped = face;
    for (double& x : flipped.normal.coordinates) x = -x;
    EXPECT_GT(DotOf(kelvani::FacetFromFace(exact, face).normal.coordinates, turned), 0.999);
    EXPECT_LT(DotOf(kelvani::FacetFromFace(exact, flipped).normal.coordinates, turned), -0.999);
}

