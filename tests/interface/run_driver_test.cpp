#include <string>

#include <gtest/gtest.h>

#include "kelvani/error.h"
#include "kelvani/input_ag.h"
#include "kelvani/result_ag.h"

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

}  // namespace
