// The file entry SolveSLP_WMTR (and kelvani_solve_file, the same with a host's options) with
// kelvani_version: the options checked, the problem file read, its problem handed to the one solve, the
// solve's readings published to the exported variables, and the outcome written as the report and the
// 3-D files. Every failure, running out of memory and output that cannot be written completely among
// them, ends in an error report and a status code: nothing is thrown to the host.

#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "engine/common/failure_text.h"
#include "engine/common/solve_error.h"
#include "engine/common/solve_limits.h"
#include "engine/solve/problem_check.h"
#include "engine/solve/solve.h"
#include "engine/solve/solve_parameters.h"
#include "geometry/static_order.h"
#include "interface/input_reader.h"
#include "interface/outcome_codes.h"
#include "interface/record_check.h"
#include "interface/solution_report.h"
#include "kelvani/kelvani.h"
#include "kelvani/legacy/error.h"
#include "kelvani/legacy/input_ag.h"
#include "kelvani/legacy/result_ag.h"
#include "legacy/facet_list.h"
#include "legacy/published_solve.h"
#include "legacy/record_problem.h"
#include "legacy/solution_list.h"

namespace {

// Replaces the report by the error line `message` followed by `detail` and gives the code to return:
// `code` itself, or KELVANI_REPORT_UNWRITABLE when not even the error line can be written completely.
// A report left partly written is then removed, so that no report found afterwards is taken for this
// call's (a folder or link of the report's name is left alone).
int Refuse(int code, const char* message, const char* detail = "") noexcept {
    try {
        if (kelvani::WriteErrorReport(std::string(message) + detail)) return code;
    } catch (...) {
    }
    struct stat status {};
    if (lstat(kelvani::kReportFileName, &status) == 0 && S_ISREG(status.st_mode)) unlink(kelvani::kReportFileName);
    return KELVANI_REPORT_UNWRITABLE;
}

// The message of an outcome that did not end solved; a refusal of the objective names its line of the
// problem file, as the reader names its own faults.
std::string FailureMessage(const kelvani::Outcome& outcome, const InputAg& record) {
    if (outcome.refused_part != kelvani::ProblemPart::kObjective) return outcome.message;
    return kelvani::PlaceOfField(record, InputAg::Field::kObjective) + outcome.message;
}

// One run with the limits of `options`, or of the environment when it is NULL.
int Run(char** file_name, char** folder, const kelvani_options* options) {
    if (file_name == nullptr || *file_name == nullptr || folder == nullptr || *folder == nullptr) {
        return Refuse(KELVANI_PROBLEM_REJECTED, "no problem file given: both the file name and the folder text are needed");
    }
    // Every option and limit is checked here, before the file is read; a bad one is reported after the
    // problem file's own faults (the file is then read without limits), so that a host sees those first.
    kelvani::SolveParameters parameters;
    std::string parameters_fault;
    try {
        parameters = options != nullptr ? kelvani::ParametersOfOptions(options) : kelvani::ParametersFromEnvironment();
    } catch (const kelvani::SolveError& error) {
        parameters_fault = error.what();
    }
    kelvani::SolveLimits limits(parameters.limits);

    InputAg record;
    kelvani::ReceiveRecord(record, *file_name, *folder, limits);
    if (const std::string fault = kelvani::FindRecordFault(record); !fault.empty()) {
        return Refuse(KELVANI_PROBLEM_REJECTED, fault.c_str());
    }
    if (!parameters_fault.empty()) return Refuse(KELVANI_SOLVE_FAILED, parameters_fault.c_str());

    std::vector<double> points;
    limits.Claim(kelvani::BytesOf(record.data.size(), static_cast<std::size_t>(record.dimension) * sizeof(double)),
                 "a flat copy of the data points");
    const kelvani::Problem problem = kelvani::ProblemOfRecord(record, points);
    kelvani::SolveRequest request = parameters.request;
    request.keep_facets = problem.dimension == 3;
    request.keep_corners = true;
    request.read_processor_time = true;
    const kelvani::Outcome outcome = kelvani::Solve(problem, request, limits);
    if (outcome.ending != kelvani::Ending::kRefused) kelvani::PublishSolve(outcome);
    if (outcome.ending != kelvani::Ending::kSolved) {
        return Refuse(kelvani::FileReturnCode(outcome), FailureMessage(outcome, record).c_str());
    }

    std::vector<float> solution;
    try {
        solution = kelvani::SolutionList(outcome, problem.dimension);
    } catch (const kelvani::SolveError& error) {
        return Refuse(KELVANI_SOLVE_FAILED, error.what());
    }
    ResultAg result;
    result.data = std::move(record.data);
    kelvani::SortAlong(result.data, Vector(problem.dimension));
    result.direction = Point(record.dimension);
    result.direction.coordinates = record.objective;
    if (outcome.status == kelvani::kOptimal) result.facets = kelvani::FacetList(outcome.facets, problem.dimension);
    // An output that cannot be written completely is a failure, never a solve: the report then says
    // which file (where that line can still be written).
    try {
        result.PrintSolution(solution);
        result.GLSceneToExport();
    } catch (const kelvani::Error& error) {
        return Refuse(KELVANI_REPORT_UNWRITABLE, error.what());
    }
    return KELVANI_SOLVED;
}

int Entry(char** file_name, char** folder, const kelvani_options* options) noexcept {
    kelvani::ForgetLastPasses();
    try {
        return Run(file_name, folder, options);
    } catch (const kelvani::SolveStopped& stop) {
        return Refuse(stop.reason() == kelvani::StopReason::kTimeLimit   ? KELVANI_RUN_TIMED_OUT
                      : stop.reason() == kelvani::StopReason::kCancelled ? KELVANI_RUN_CANCELLED
                                                                         : KELVANI_OUT_OF_MEMORY,
                      stop.what());
    } catch (const std::bad_alloc&) {
        return Refuse(KELVANI_OUT_OF_MEMORY, kelvani::kOutOfMemoryMessage);
    } catch (const kelvani::SolveError& error) {
        return Refuse(KELVANI_SOLVE_FAILED, error.what());
    } catch (const std::exception& error) {
        return Refuse(KELVANI_SOLVE_FAILED, kelvani::kInternalFailurePrefix, error.what());
    } catch (...) {
        return Refuse(KELVANI_SOLVE_FAILED, kelvani::kUnknownFailureMessage);
    }
}

}  // namespace

extern "C" KELVANI_API int SolveSLP_WMTR(char** file_name, char** folder) { return Entry(file_name, folder, nullptr); }

extern "C" KELVANI_API int kelvani_solve_file(char** file_name, char** folder, const kelvani_options* options) {
    return Entry(file_name, folder, options);
}

extern "C" KELVANI_API const char* kelvani_version(void) { return KELVANI_VERSION; }
