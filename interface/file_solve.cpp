// The file entry's solve and its files: the outcome's code from the one table, the solution list, and
// the report and the 3-D files written from the problem as read and the kept facets.

#include "interface/file_solve.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/common/solve_error.h"
#include "engine/solve/solve.h"
#include "geometry/static_order.h"
#include "interface/outcome_codes.h"
#include "interface/solution_report.h"
#include "kelvani/kelvani.h"
#include "kelvani/legacy/error.h"
#include "kelvani/legacy/result_ag.h"
#include "legacy/facet_list.h"
#include "legacy/published_solve.h"
#include "legacy/solution_list.h"

namespace kelvani {
namespace {

// The message of an outcome that did not end solved; a refusal of the objective names its line of the
// problem file, as the reader names its own faults.
std::string FailureMessage(const Outcome& outcome, const FileProblem& read) {
    if (outcome.ending == Ending::kRefused && outcome.refused_part == ProblemPart::kObjective) {
        return read.objective_place + outcome.message;
    }
    return outcome.message;
}

// The report and the 3-D files of a solved outcome; a file that cannot be written completely is the
// run's failure, never a solve: the report then says which file (where that line can still be written).
FileRun WriteOutcome(const FileProblem& read, const Outcome& outcome) {
    std::vector<float> solution;
    try {
        solution = SolutionList(outcome, read.problem.dimension);
    } catch (const SolveError& error) {
        return {RefuseInReport(KELVANI_SOLVE_FAILED, error.what()), error.what()};
    }
    const int d = read.problem.dimension;
    ResultAg result;
    result.direction = Point(d);
    result.direction.coordinates.assign(read.problem.objective.begin(), read.problem.objective.end());
    if (d == 3) {
        // The 3-D files list the data in the order the walk's engine's construction leaves them.
        result.data.assign(static_cast<std::size_t>(read.problem.point_count), Point(d));
        for (std::size_t j = 0; j < result.data.size(); ++j) {
            for (int i = 0; i < d; ++i) {
                result.data[j].coordinates[static_cast<std::size_t>(i)] =
                    static_cast<float>(read.points[j * static_cast<std::size_t>(d) + static_cast<std::size_t>(i)]);
            }
        }
        SortAlong(result.data, Vector(d));
        if (outcome.status == kOptimal) result.facets = FacetList(outcome.facets, d);
    }
    try {
        result.PrintSolution(solution);
        result.GLSceneToExport();
    } catch (const Error& error) {
        return {RefuseInReport(KELVANI_REPORT_UNWRITABLE, error.what()), error.what()};
    }
    return {KELVANI_SOLVED, ""};
}

}  // namespace

int RefuseInReport(int code, const std::string& message) noexcept {
    try {
        if (WriteErrorReport(message)) return code;
    } catch (...) {
    }
    struct stat status {};
    if (lstat(kReportFileName, &status) == 0 && S_ISREG(status.st_mode)) unlink(kReportFileName);
    return KELVANI_REPORT_UNWRITABLE;
}

FileRun SolveFileProblem(const FileProblem& read, const SolveParameters& parameters, const FileSolve& how,
                         SolveLimits& limits, Outcome& outcome) {
    Problem problem = read.problem;
    if (how.strict_kind) problem.kind_words = KindWords::kStrict;
    SolveRequest request = parameters.request;
    request.keep_facets = how.keep_facets || problem.dimension == 3;
    request.keep_corners = how.keep_corners || problem.dimension == 3;
    request.read_processor_time = true;
    outcome = Solve(problem, request, limits);
    if (outcome.ending != Ending::kRefused) PublishSolve(outcome);
    if (outcome.ending != Ending::kSolved) {
        outcome.message = FailureMessage(outcome, read);
        const int code = FileReturnCode(outcome);
        return {how.write_files ? RefuseInReport(code, outcome.message) : code, outcome.message};
    }
    return how.write_files ? WriteOutcome(read, outcome) : FileRun{KELVANI_SOLVED, ""};
}

}  // namespace kelvani
