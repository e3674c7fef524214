// The file entry's solve and its files: the outcome's code from the one table, the solution list, and
// the report and the 3-D files written from the problem as read and the kept facets
// (interface/files/), with no copy of the points.

#include "interface/file_solve.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/common/solve_error.h"
#include "engine/solve/solve.h"
#include "engine/solve/thread_limit.h"
#include "interface/files/coordinate_sum_order.h"
#include "interface/files/report_file.h"
#include "interface/files/scene_files.h"
#include "interface/outcome_codes.h"
#include "kelvani/kelvani.h"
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

// The report and the 3-D files of a solved outcome, from the outcome and the points as read; a file
// that cannot be written completely is the run's failure, never a solve: the report then says which
// file (where that line can still be written).
FileRun WriteOutcome(const FileProblem& read, const Outcome& outcome, int threads) {
    std::vector<float> x;
    try {
        if (outcome.status == kOptimal) x = SolutionList(outcome, read.problem.dimension);
    } catch (const SolveError& error) {
        return {RefuseInReport(KELVANI_SOLVE_FAILED, error.what()), error.what()};
    }
    if (const std::optional<std::string> failure = WriteSolutionReport(outcome.status, x)) {
        return {RefuseInReport(KELVANI_REPORT_UNWRITABLE, *failure), *failure};
    }
    const Problem& problem = read.problem;
    if (problem.dimension != 3) return {KELVANI_SOLVED, ""};
    // The data file lists the points in the order the walk's engine's construction leaves them; the
    // facets are drawn for an optimum only.
    const std::vector<FacetRecord> none;
    const std::vector<FacetRecord>& facets = outcome.status == kOptimal ? outcome.facets : none;
    const std::optional<std::string> failure = WithThreadLimit(threads, [&] {
        const auto n = static_cast<std::size_t>(problem.point_count);
        return WriteSceneFiles(problem.points, n, problem.dimension, CoordinateSumOrder(problem.points, n, problem.dimension),
                               DrawnFacets(facets), problem.objective);
    });
    if (failure) return {RefuseInReport(KELVANI_REPORT_UNWRITABLE, *failure), *failure};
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
    if (outcome.ending != Ending::kRefused) PublishSolve(outcome, problem.dimension);
    if (outcome.ending != Ending::kSolved) {
        outcome.message = FailureMessage(outcome, read);
        const int code = FileReturnCode(outcome);
        return {how.write_files ? RefuseInReport(code, outcome.message) : code, outcome.message};
    }
    return how.write_files ? WriteOutcome(read, outcome, request.threads) : FileRun{KELVANI_SOLVED, ""};
}

}  // namespace kelvani
