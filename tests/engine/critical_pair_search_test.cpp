// The first-pass search against the scan of every pair: random clouds, integer clouds with exact ties,
// planted near-ties a few ulps apart, duplicated points and excluded ranges, for groups of 1 to a few
// hundred positions.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <list>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/walk/pair_search/critical_pair_search.h"
#include "engine/engine_fixture.h"
#include "engine/walk/rotation_step.h"
#include "kelvani/legacy/facet.h"
#include "kelvani/legacy/process_ag.h"

namespace {

using kelvani::CriticalPair;
using kelvani::PositionGroup;
using kelvani::PositionRange;
using kelvani::RatedPair;
using kelvani::TurnGeometry;

enum class CloudKind { kRandom, kInteger, kNearTies, kDuplicates };

std::string KindName(CloudKind kind) {
    switch (kind) {
        case CloudKind::kRandom: return "random";
        case CloudKind::kInteger: return "integer";
        case CloudKind::kNearTies: return "near-ties";
        case CloudKind::kDuplicates: return "duplicates";
    }
    return "?";
}

// Two neighbouring groups of positions over a shuffled cloud, with the directions of one step.
template <typename S>
struct GroupPairProblem {
    int d = 0;
    std::vector<std::vector<S>> points;  // by data index
    std::vector<const S*> rows;
    std::vector<int> permutation;
    std::vector<S> normal;
    std::vector<S> rotation;
    PositionGroup earlier{};
    PositionGroup later{};
    std::optional<PositionRange> excluded;

    TurnGeometry<S> Geometry() const {
        return {d, normal.data(), rotation.data(), rows.data(), permutation.data(), S(1e-7f), S(1000001.0f)};
    }
    std::vector<S>& At(int position) { return points[static_cast<std::size_t>(permutation[position])]; }
};

// A unit vector of random direction, and one orthogonal to it.
template <typename S>
void RandomDirections(std::mt19937& random, int d, std::vector<S>& normal, std::vector<S>& rotation) {
    std::normal_distribution<double> gauss;
    std::vector<double> n(d), r(d);
    for (int k = 0; k < d; ++k) {
        n[k] = gauss(random);
        r[k] = gauss(random);
    }
    double nn = 0, nr = 0, rr = 0;
    for (int k = 0; k < d; ++k) {
        nn += n[k] * n[k];
        nr += n[k] * r[k];
    }
    for (int k = 0; k < d; ++k) {
        r[k] -= nr / nn * n[k];
        rr += r[k] * r[k];
    }
    normal.resize(d);
    rotation.resize(d);
    for (int k = 0; k < d; ++k) {
        normal[k] = static_cast<S>(n[k] / std::sqrt(nn));
        rotation[k] = static_cast<S>(r[k] / std::sqrt(rr));
    }
}

// With `large_earlier`, the earlier group holds that many positions and the later one a few: a side
// long enough for the search to compute its per-point values side by side.
template <typename S>
GroupPairProblem<S> MakeProblem(CloudKind kind, std::uint32_t seed, int large_earlier = 0) {
    std::mt19937 random(seed);
    GroupPairProblem<S> problem;
    const auto uniform_int = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    problem.d = uniform_int(2, 5);
    const int d = problem.d;
    // Mostly large groups, sometimes a single position (a block or a lone free position).
    const auto group_size = [&] { return uniform_int(0, 4) == 0 ? uniform_int(1, 3) : uniform_int(20, 300); };
    const int m1 = large_earlier > 0 ? large_earlier : group_size();
    const int m2 = large_earlier > 0 ? uniform_int(1, 3) : group_size();
    const int offset = uniform_int(0, 5);  // positions before the earlier group
    const int n = offset + m1 + m2 + uniform_int(0, 5);
    problem.earlier = {offset, offset + m1 - 1, m1 == 1 && uniform_int(0, 1) == 1};
    problem.later = {offset + m1, offset + m1 + m2 - 1, m2 == 1 && uniform_int(0, 1) == 1};

    std::normal_distribution<double> gauss;
    // Duplicated points: each point of a pool stands at about four positions.
    const std::vector<std::vector<double>> pool = [&] {
        std::vector<std::vector<double>> p(static_cast<std::size_t>(n / 4 + 1), std::vector<double>(d));
        for (auto& x : p) {
            for (double& v : x) v = gauss(random);
        }
        return p;
    }();
    problem.points.assign(static_cast<std::size_t>(n), std::vector<S>(d));
    for (std::vector<S>& x : problem.points) {
        const int pooled_index = uniform_int(0, static_cast<int>(pool.size()) - 1);
        const std::vector<double>& pooled = pool[static_cast<std::size_t>(pooled_index)];
        for (int k = 0; k < d; ++k) {
            switch (kind) {
                case CloudKind::kInteger: x[k] = static_cast<S>(uniform_int(-3, 3)); break;
                case CloudKind::kDuplicates: x[k] = static_cast<S>(pooled[k]); break;
                default: x[k] = static_cast<S>(gauss(random) * 10); break;
            }
        }
    }
    problem.permutation = kelvani::testing::Identity(n);
    std::shuffle(problem.permutation.begin(), problem.permutation.end(), random);
    if (kind == CloudKind::kInteger && uniform_int(0, 1) == 1) {
        // Axis directions: every ratio is a quotient of two small integers, with many exact ties.
        problem.normal.assign(d, S(0));
        problem.rotation.assign(d, S(0));
        problem.normal[0] = S(1);
        problem.rotation[1] = S(1);
    } else {
        RandomDirections(random, d, problem.normal, problem.rotation);
    }
    if (uniform_int(0, 1) == 1) {
        // Positions in the order of the points' projections on the normal, rising or falling, as on
        // the faces of a walk: the earlier group lies on one side of the later one.
        const double side = uniform_int(0, 1) == 1 ? 1.0 : -1.0;
        const auto projection = [&](int index) {
            double sum = 0;
            const std::vector<S>& x = problem.points[static_cast<std::size_t>(index)];
            for (int k = 0; k < d; ++k) sum += double{problem.normal[k]} * x[k];
            return side * sum;
        };
        std::sort(problem.permutation.begin(), problem.permutation.end(),
                  [&](int x, int y) { return projection(x) < projection(y); });
    }
    if (uniform_int(0, 2) == 0) {
        // A range across the end of the earlier group and the start of the later one.
        problem.excluded = PositionRange{uniform_int(0, problem.earlier.last), uniform_int(problem.later.first, n - 1)};
    }
    for (const std::vector<S>& x : problem.points) problem.rows.push_back(x.data());

    if (kind == CloudKind::kNearTies) {
        // Plant points around the best pair (p, q) of the scan: further along the line through p and q,
        // and copies nudged by an ulp, so that many pairs share the smallest ratio to within a few ulps.
        const std::optional<RatedPair<S>> best =
            kelvani::ScanFirstPassPair(problem.Geometry(), problem.earlier, problem.later, std::nullopt);
        if (best) {
            const std::vector<S> p = problem.At(best->pair.first_position);
            const std::vector<S> q = problem.At(best->pair.second_position);
            const auto plant = [&](const PositionGroup& group, const std::vector<S>& base, double direction) {
                for (int position = group.first; position <= group.last; ++position) {
                    if (position == best->pair.first_position || position == best->pair.second_position ||
                        uniform_int(0, 3) != 0) {
                        continue;
                    }
                    std::vector<S>& x = problem.At(position);
                    const double lambda = std::uniform_real_distribution<double>(0, 0.5)(random);
                    for (int k = 0; k < d; ++k) x[k] = static_cast<S>(base[k] + direction * lambda * (q[k] - p[k]));
                    if (uniform_int(0, 1) == 1) {
                        x = base;
                        S& nudged = x[static_cast<std::size_t>(uniform_int(0, d - 1))];
                        nudged = std::nextafter(nudged, uniform_int(0, 1) == 1 ? std::numeric_limits<S>::max()
                                                                               : std::numeric_limits<S>::lowest());
                    }
                }
            };
            plant(problem.earlier, p, -1.0);
            plant(problem.later, q, 1.0);
        }
    }
    return problem;
}

TEST(FirstPassSearch, ChoosesTheScansPairAndRatio) {
    using S = float;
    int chosen = 0;
    // Arrays carried from problem to problem, of every size, as a walk's steps carry them.
    kelvani::PairSearchBuffers carried;
    for (const CloudKind kind :
         {CloudKind::kRandom, CloudKind::kInteger, CloudKind::kNearTies, CloudKind::kDuplicates}) {
        for (std::uint32_t seed = 1; seed <= 88; ++seed) {
            // The last few with a side of 40000 points.
            const GroupPairProblem<S> problem = MakeProblem<S>(kind, seed, seed > 80 ? 40000 : 0);
            TurnGeometry<S> geometry = problem.Geometry();
            const std::optional<RatedPair<S>> scanned =
                kelvani::ScanFirstPassPair(geometry, problem.earlier, problem.later, problem.excluded);
            const std::optional<RatedPair<S>> searched =
                kelvani::SearchFirstPassPair(geometry, problem.earlier, problem.later, problem.excluded);
            geometry.buffers = &carried;
            const std::optional<RatedPair<S>> searched_with_carried_arrays =
                kelvani::SearchFirstPassPair(geometry, problem.earlier, problem.later, problem.excluded);
            SCOPED_TRACE(KindName(kind) + " cloud, seed " + std::to_string(seed));
            for (const std::optional<RatedPair<S>>& found : {searched, searched_with_carried_arrays}) {
                ASSERT_EQ(found.has_value(), scanned.has_value());
                if (!scanned) continue;
                EXPECT_EQ(found->pair.first_position, scanned->pair.first_position);
                EXPECT_EQ(found->pair.second_position, scanned->pair.second_position);
                EXPECT_EQ(found->pair.first_in_block, scanned->pair.first_in_block);
                EXPECT_EQ(found->pair.second_in_block, scanned->pair.second_in_block);
                EXPECT_EQ(found->ratio, scanned->ratio);
            }
            if (scanned) ++chosen;
        }
    }
    // Nearly every problem has a first-pass pair, so the comparison above is not vacuous.
    EXPECT_GT(chosen, 250);
}

// Positions first ... last as groups of `run` positions each (the last one shorter).
std::vector<PositionGroup> Runs(int first, int last, int run) {
    std::vector<PositionGroup> groups;
    for (int start = first; start <= last; start += run) groups.push_back({start, std::min(last, start + run - 1), false});
    return groups;
}

// The choice over a whole list of groups, where small group pairs are rated a chunk at a time and large
// ones searched, against the scan of every group pair in visiting order: single positions around the
// two groups, and the two groups whole (a pair the search takes) or cut into runs of a few positions
// (hundreds of small group pairs, many chunks).
TEST(FirstPassSearch, ChoosesTheScansPairOverAListOfGroups) {
    using S = float;
    int chosen = 0;
    for (const CloudKind kind : {CloudKind::kRandom, CloudKind::kInteger, CloudKind::kNearTies}) {
        for (std::uint32_t seed = 1; seed <= 40; ++seed) {
            const GroupPairProblem<S> problem = MakeProblem<S>(kind, seed);
            const TurnGeometry<S> geometry = problem.Geometry();
            const int n = static_cast<int>(problem.permutation.size());
            for (const int run : {0, 3}) {
                std::vector<PositionGroup> groups = Runs(0, problem.earlier.first - 1, 1);
                for (const PositionGroup& group : {problem.earlier, problem.later}) {
                    const std::vector<PositionGroup> parts =
                        run == 0 ? std::vector<PositionGroup>{group} : Runs(group.first, group.last, run);
                    groups.insert(groups.end(), parts.begin(), parts.end());
                }
                const std::vector<PositionGroup> tail = Runs(problem.later.last + 1, n - 1, 1);
                groups.insert(groups.end(), tail.begin(), tail.end());

                std::optional<RatedPair<S>> scanned;
                for (std::size_t g = 0; g + 1 < groups.size(); ++g) {
                    const auto found = kelvani::ScanFirstPassPair(geometry, groups[g], groups[g + 1], problem.excluded);
                    if (found && (!scanned || found->ratio < scanned->ratio)) scanned = found;
                }
                const std::optional<RatedPair<S>> chosen_pair =
                    kelvani::FirstPassCriticalPair(geometry, groups, problem.excluded);
                SCOPED_TRACE(KindName(kind) + " cloud, seed " + std::to_string(seed) + ", runs of " +
                             std::to_string(run));
                ASSERT_EQ(chosen_pair.has_value(), scanned.has_value());
                if (!scanned) continue;
                ++chosen;
                EXPECT_EQ(chosen_pair->pair.first_position, scanned->pair.first_position);
                EXPECT_EQ(chosen_pair->pair.second_position, scanned->pair.second_position);
                EXPECT_EQ(chosen_pair->ratio, scanned->ratio);
            }
        }
    }
    EXPECT_GT(chosen, 150);
}

// Ties the scan breaks by visiting order: the same smallest ratio at several pairs, exactly.
TEST(FirstPassSearch, BreaksExactTiesByVisitingOrder) {
    using S = float;
    // Normal e0, rotation e1: the ratio of a pair is -(x0 difference) / (x1 difference). Earlier points
    // (0, 0), later points (-1, 2): every pair has the ratio 1/2, and the excluded range removes the
    // pairs whose both positions lie in 2 ... 5.
    GroupPairProblem<S> problem;
    problem.d = 2;
    for (int i = 0; i < 8; ++i) problem.points.push_back(i < 4 ? std::vector<S>{0, 0} : std::vector<S>{-1, 2});
    problem.permutation = kelvani::testing::Identity(8);
    for (const auto& x : problem.points) problem.rows.push_back(x.data());
    problem.normal = {1, 0};
    problem.rotation = {0, 1};
    problem.earlier = {0, 3, false};
    problem.later = {4, 7, false};
    for (const std::optional<PositionRange>& excluded :
         {std::optional<PositionRange>{}, std::optional<PositionRange>{PositionRange{0, 5}}}) {
        const std::optional<RatedPair<S>> searched =
            kelvani::SearchFirstPassPair(problem.Geometry(), problem.earlier, problem.later, excluded);
        ASSERT_TRUE(searched.has_value());
        EXPECT_EQ(searched->ratio, S(0.5));
        EXPECT_EQ(searched->pair.first_position, 0);
        EXPECT_EQ(searched->pair.second_position, excluded ? 6 : 4);
    }
}

// Data the rounding bound cannot cover fall back to the scan, which still decides.
TEST(FirstPassSearch, NonFiniteDataGiveTheScansChoice) {
    using S = float;
    GroupPairProblem<S> problem = MakeProblem<S>(CloudKind::kRandom, 7);
    problem.At(problem.earlier.first)[0] = std::numeric_limits<S>::infinity();
    problem.At(problem.later.last)[0] = std::numeric_limits<S>::quiet_NaN();
    const std::optional<RatedPair<S>> scanned =
        kelvani::ScanFirstPassPair(problem.Geometry(), problem.earlier, problem.later, problem.excluded);
    const std::optional<RatedPair<S>> searched =
        kelvani::SearchFirstPassPair(problem.Geometry(), problem.earlier, problem.later, problem.excluded);
    ASSERT_TRUE(scanned.has_value());
    ASSERT_TRUE(searched.has_value());
    EXPECT_EQ(searched->pair.first_position, scanned->pair.first_position);
    EXPECT_EQ(searched->pair.second_position, scanned->pair.second_position);
    EXPECT_EQ(searched->ratio, scanned->ratio);
}

}  // namespace

// The rotation step on faces whose tie groups are large enough for the search: the choice is the
// smallest first-pass ratio of the critical-vector list, the first of equal ones.
TEST(RotationStepSearch, TurnsToTheCriticalVectorListsFirstPassChoice) {
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        std::mt19937 random(seed);
        std::normal_distribution<float> gauss;
        const int d = 3;
        const int n = 420;
        // Three weight levels: free groups of 200 and 200 positions, then a block at 400 ... 401 and
        // 18 free positions.
        std::vector<float> weights(n);
        for (int i = 0; i < n; ++i) weights[i] = i < 200 ? 0.0f : (i < 400 ? 0.004f : 0.01f);
        kelvani::testing::Coordinates points(n, std::vector<float>(d));
        for (auto& x : points) {
            for (float& v : x) v = seed % 2 == 0 ? std::round(gauss(random) * 2) : gauss(random);
        }
        const ProcessAg engine = kelvani::testing::MakeEngine(points, weights);
        std::vector<int> permutation = kelvani::testing::Identity(n);
        std::shuffle(permutation.begin(), permutation.end(), random);
        std::vector<float> normal, rotation;
        RandomDirections(random, d, normal, rotation);
        const kFace face = kelvani::testing::MakeFace(d, 1, normal, {400}, {2}, permutation);
        const Vector direction = kelvani::testing::MakeVector(rotation);

        float best_ratio = 1000001.0f;
        std::optional<DataVector> best;
        for (const DataVector& c : engine.GetCriticalVectors(Facet(face))) {
            const float t = -Dot(face.normal, c) / Dot(c, direction);
            if (t > 1e-7f && t < best_ratio) best_ratio = t, best = c;
        }
        ASSERT_TRUE(best.has_value());
        const std::optional<kFace> turned = kelvani::TryRemoveOneDoF(engine, face, direction);
        ASSERT_TRUE(turned.has_value());
        // The turned normal (n + t r) / sqrt(1 + t^2) carries the chosen ratio t.
        const float scale = static_cast<float>(1.0 / std::sqrt(static_cast<double>(best_ratio * best_ratio + 1.0f)));
        for (int k = 0; k < d; ++k) {
            EXPECT_EQ(turned->normal.coordinates[k], (normal[k] + best_ratio * rotation[k]) * scale) << "seed " << seed;
        }
        // The chosen pair's two points now stand in one block.
        const int first = permutation[best->first_position];
        const int second = permutation[best->second_position];
        bool joined = false;
        auto size = turned->block_sizes.begin();
        for (const int start : turned->block_starts) {
            const auto begin = turned->permutation.begin() + start;
            const auto end = begin + *size++;
            joined = joined || (std::find(begin, end, first) != end && std::find(begin, end, second) != end);
        }
        EXPECT_TRUE(joined) << "seed " << seed;
    }
}
