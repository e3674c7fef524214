// The file entry SolveSLP_WMTR with kelvani_last_passes and kelvani_version. The problem file is read
// straight into the problem's numbers (interface/files/problem_reader.h), the options and the problem
// are checked before the solve, the points are solved in place, and the report and the 3-D files are
// written from the outcome and the points as read (interface/files/). Every failure, running out of
// memory and output that cannot be written completely among them, ends in an error report and a
// status code: nothing is thrown to the host.

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "engine/common/solve_limits.h"
#include "interface/failure_text.h"
#include "interface/files/coordinate_sum_order.h"
#include "interface/files/problem_fault.h"
#include "interface/files/problem_reader.h"
#include "interface/files/report_file.h"
#include "interface/files/scene_files.h"
#include "interface/run_driver.h"
#include "interface/solve_parameters.h"
#include "interface/thread_limit.h"
#include "kelvani/legacy/error.h"
#include "kelvani/kelvani.h"

namespace {

// Passes of the latest solve, for kelvani_last_passes.
int last_passes = 0;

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

int StopCode(kelvani::StopReason reason) {
    switch (reason) {
        case kelvani::StopReason::kTimeLimit: return KELVANI_RUN_TIMED_OUT;
        case kelvani::StopReason::kCancelled: return KELVANI_RUN_CANCELLED;
        case kelvani::StopReason::kMemoryLimit: break;
    }
    return KELVANI_OUT_OF_MEMORY;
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
    } catch (const kelvani::Error& error) {
        parameters_fault = error.what();
    }
    kelvani::SolveLimits limits(parameters.limits);

    kelvani::ProblemRead problem;
    problem.stop.path = std::string(std::strcat(*folder, *file_name));
    kelvani::WithThreadLimit(parameters.threads,
                             [&] { kelvani::ReadProblemFile(problem, limits, kelvani::AfterFault::kStop); });
    if (const std::string fault = kelvani::ProblemFault(problem); !fault.empty()) {
        return Refuse(KELVANI_PROBLEM_REJECTED, fault.c_str());
    }
    if (!parameters_fault.empty()) return Refuse(KELVANI_SOLVE_FAILED, parameters_fault.c_str());

    kelvani::FileOutcome outcome;
    try {
        outcome = kelvani::SolveFileProblem(problem, parameters, limits);
    } catch (const kelvani::Error& error) {
        return Refuse(KELVANI_SOLVE_FAILED, error.what());
    }
    last_passes = outcome.passes;

    // An output that cannot be written completely is a failure, never a solve: the report then says
    // which file (where that line can still be written).
    if (const auto failure = kelvani::WriteSolutionReport(outcome.status, outcome.x)) {
        return Refuse(KELVANI_REPORT_UNWRITABLE, failure->c_str());
    }
    const auto failure = kelvani::WithThreadLimit(parameters.threads, [&] {
        const std::vector<int> order = problem.d == 3 ? kelvani::CoordinateSumOrder(problem.points.data(),
                                                                                   static_cast<std::size_t>(problem.n), 3)
                                                      : std::vector<int>{};
        return kelvani::WriteSceneFiles(problem.points.data(), static_cast<std::size_t>(problem.n), problem.d, order,
                                        kelvani::DrawnFacets(outcome.facets), problem.objective);
    });
    if (failure) return Refuse(KELVANI_REPORT_UNWRITABLE, failure->c_str());
    return KELVANI_SOLVED;
}

int Entry(char** file_name, char** folder, const kelvani_options* options) noexcept {
    last_passes = 0;
    try {
        return Run(file_name, folder, options);
    } catch (const kelvani::SolveStopped& stop) {
        return Refuse(StopCode(stop.reason()), stop.what());
    } catch (const std::bad_alloc&) {
        return Refuse(KELVANI_OUT_OF_MEMORY, kelvani::kOutOfMemoryMessage);
    } catch (const kelvani::Error& error) {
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

extern "C" KELVANI_API int kelvani_last_passes(void) { return last_passes; }

extern "C" KELVANI_API const char* kelvani_version(void) { return KELVANI_VERSION; }
