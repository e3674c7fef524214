#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelvani/legacy/error.h"
#include "kelvani/legacy/input_ag.h"
#include "kelvani/legacy/permutation.h"
#include "kelvani/legacy/result_ag.h"
#include "kelvani/legacy/timing.h"

namespace {

// A record of d = 2 and n = 1 that a C++ host might fill by hand.
InputAg TwoDimensionalRecord() {
    InputAg record;
    record.dimension = 2;
    record.objective = {1, 1};
    record.rhs = 1;
    record.region_kind = "zonoid";
    record.region_param = 0.5f;
    record.point_count = 1;
    Point p(2);
    p.coordinates = {1, 2};
    record.data = {p};
    return record;
}

std::string MessageOf(InputAg record, ResultAg* result) {
    try {
        record.ProcessData(result);
    } catch (const kelvani::Error& error) {
        return error.what();
    }
    return "no error";
}

TEST(RunDriver, RefusesRecordsWhoseListsDisagreeWithDAndN) {
    ResultAg result;
    InputAg short_objective = TwoDimensionalRecord();
    short_objective.objective = {1};
    EXPECT_EQ(MessageOf(short_objective, &result), "the problem record holds 1 objective coefficients, but d is 2");

    InputAg missing_point = TwoDimensionalRecord();
    missing_point.point_count = 2;
    EXPECT_EQ(MessageOf(missing_point, &result), "the problem record holds 1 data points, but n is 2");

    InputAg thin_point = TwoDimensionalRecord();
    thin_point.data[0].coordinates = {1};
    EXPECT_EQ(MessageOf(thin_point, &result), "data point 1 of the problem record has fewer than d = 2 coordinates");

    EXPECT_EQ(MessageOf(TwoDimensionalRecord(), nullptr), "ProcessData needs a result record to fill");
}

// The driver solves without touching the exported state and then publishes what the solve recorded:
// the direction the data were last sorted along and the timing pairs of the search.
TEST(RunDriver, LeavesTheLatestSortDirectionAndTheSearchTimingsInTheExportedState) {
    struct Case {
        const char* name;
        const char* method;  // KELVANI_METHOD
        std::vector<std::vector<float>> points;
        std::vector<float> direction;  // stat_direction afterwards
        std::size_t timestamp_count;
    };
    const Case cases[] = {
        // The walk sorts along origin - c and marks its start facet: two pairs.
        {"walked square", "walk", {{1, 1}, {3, 1}, {1, 3}, {3, 3}}, {-1, -2}, 4},
        // The exact solve sorts nothing (the construction's order stays) and marks its answer found.
        {"exact square", "exact", {{1, 1}, {3, 1}, {1, 3}, {3, 3}}, {1, 1}, 4},
        {"exact single point", "exact", {{1, 2}}, {1, 1}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setenv("KELVANI_METHOD", c.method, 1);
        InputAg record = TwoDimensionalRecord();
        record.objective = {1, 2};
        record.point_count = static_cast<int>(c.points.size());
        record.data.clear();
        for (const std::vector<float>& coordinates : c.points) {
            Point p(2);
            p.coordinates = coordinates;
            record.data.push_back(p);
        }
        stat_direction = Vector(5);
        timestamps.assign(7, 9.0);
        ResultAg result;
        record.ProcessData(&result);
        EXPECT_EQ(stat_direction.coordinates, c.direction);
        ASSERT_EQ(timestamps.size(), c.timestamp_count);
        EXPECT_EQ(timestamps.back(), 0.0);
        EXPECT_GE(timestamps.front(), 0.0);
    }
    unsetenv("KELVANI_METHOD");
    stat_direction = Vector(3);
}

}  // namespace
