#include "engine/witness_log.h"

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A facet of the plane with normal u and term h; its ray parameter along c = (1, 0) is -h / u_x.
Facet PlaneFacet(float ux, float uy, float h) {
    Facet facet;
    facet.dimension = 2;
    facet.normal = Vector(2);
    facet.normal.coordinates = {ux, uy};
    facet.member_h = h;
    return facet;
}

std::vector<std::vector<float>> Kept(const kelvani::WitnessLog& log) {
    std::vector<std::vector<float>> kept;
    for (const Facet& facet : log.Facets()) {
        kept.push_back({facet.normal.coordinates[0], facet.normal.coordinates[1], facet.member_h});
    }
    return kept;
}

}  // namespace

// Two walks observed into logs of their own and merged keep the same facets, in the same order, as
// one log that observed both walks one after the other; ray parameters are drawn from a few values so
// that ties, which the first observed wins, are common.
TEST(WitnessLogTest, MergedLogsKeepWhatOneLogObservingBothKeeps) {
    Point objective(2);
    objective.coordinates = {1, 0};
    std::mt19937 random(7);
    std::uniform_int_distribution<int> level(-3, 3);
    std::uniform_int_distribution<int> label(1, 1000);
    for (int trial = 0; trial < 200; ++trial) {
        kelvani::WitnessLog sequential(objective);
        kelvani::WitnessLog earlier(objective);
        kelvani::WitnessLog later(objective);
        kelvani::WitnessLog prefix(objective);
        for (int i = 0; i < 24; ++i) {
            // u_x of either sign (front and back facets); u_y labels the facet.
            const Facet facet = PlaneFacet(i % 2 == 0 ? -1.0f : 1.0f, static_cast<float>(label(random)),
                                           static_cast<float>(level(random)));
            sequential.Observe(facet);
            (i < 6 ? prefix : i < 15 ? earlier : later).Observe(facet);
        }
        prefix.Merge(earlier);
        prefix.Merge(later);
        ASSERT_EQ(Kept(prefix), Kept(sequential)) << "trial " << trial;
    }
}

// Keeps tells beforehand whether observing a facet changes the log: facets of both sides with tied
// ray parameters, and ones that witness nothing (u . c zero, NaN terms).
TEST(WitnessLogTest, KeepsTellsWhetherObservingChangesTheLog) {
    Point objective(2);
    objective.coordinates = {1, 0};
    std::mt19937 random(8);
    std::uniform_int_distribution<int> level(-3, 3);
    std::uniform_int_distribution<int> side(-1, 1);
    std::uniform_int_distribution<int> label(1, 1000);
    kelvani::WitnessLog log(objective);
    int kept = 0;
    for (int i = 0; i < 400; ++i) {
        const float h = i % 37 == 0 ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(level(random));
        const Facet facet = PlaneFacet(static_cast<float>(side(random)), static_cast<float>(label(random)), h);
        const bool keeps = log.Keeps(facet.normal, facet.member_h);
        const auto before = Kept(log);
        log.Observe(facet);
        EXPECT_EQ(keeps, Kept(log) != before) << "facet " << i;
        kept += keeps ? 1 : 0;
    }
    EXPECT_GT(kept, 8);  // both lists filled and then improved on, not only filled
}

// A full log keeps, of each side, the four best ray parameters seen, the first observed first among
// equal ones: checked against a stable sort of everything observed, with facets replacing the last
// entry at every place in the list.
TEST(WitnessLogTest, KeepsTheFourBestOfEachSideFirstObservedFirst) {
    Point objective(2);
    objective.coordinates = {1, 0};
    std::mt19937 random(9);
    std::uniform_int_distribution<int> level(-20, 20);
    std::uniform_int_distribution<int> label(1, 1000);
    for (int trial = 0; trial < 50; ++trial) {
        kelvani::WitnessLog log(objective);
        // Front facets (u_x = -1) have t = h, the largest kept; back facets (u_x = 1) t = -h, the smallest.
        std::vector<Facet> front, back;
        for (int i = 0; i < 40; ++i) {
            const Facet facet = PlaneFacet(i % 3 == 0 ? 1.0f : -1.0f, static_cast<float>(label(random)),
                                           static_cast<float>(level(random)));
            log.Observe(facet);
            (facet.normal.coordinates[0] < 0 ? front : back).push_back(facet);
        }
        const auto t = [](const Facet& facet) { return -facet.member_h / facet.normal.coordinates[0]; };
        std::stable_sort(front.begin(), front.end(), [&](const Facet& a, const Facet& b) { return t(a) > t(b); });
        std::stable_sort(back.begin(), back.end(), [&](const Facet& a, const Facet& b) { return t(a) < t(b); });
        std::vector<std::vector<float>> best;
        for (const std::vector<Facet>* side : {&front, &back}) {
            for (std::size_t i = 0; i < 4 && i < side->size(); ++i) {
                const Facet& facet = (*side)[i];
                best.push_back({facet.normal.coordinates[0], facet.normal.coordinates[1], facet.member_h});
            }
        }
        ASSERT_EQ(Kept(log), best) << "trial " << trial;
    }
}
