// The file entry SolveSLP_WMTR (and kelvani_solve_file, the same with a host's options) with
// kelvani_version: the options checked, the problem file read once, its problem solved and written as
// the report and the 3-D files (file_solve.h). Every failure, running out of memory and output that
// cannot be written completely among them, ends in an error report and a status code: nothing is
// thrown to the host.

#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "engine/common/failure_text.h"
#include "engine/common/solve_error.h"
#include "engine/common/solve_limits.h"
#include "engine/solve/solve_parameters.h"
#include "engine/solve/thread_limit.h"
#include "interface/file_problem.h"
#include "interface/file_solve.h"
#include "interface/outcome_codes.h"
#include "kelvani/kelvani.h"
#include "legacy/published_solve.h"

namespace {

// One run with the limits of `options`, or of the environment when it is NULL.
int Run(char** file_name, char** folder, const kelvani_options* options) {
    if (file_name == nullptr || *file_name == nullptr || folder == nullptr || *folder == nullptr) {
        return kelvani::RefuseInReport(KELVANI_PROBLEM_REJECTED,
                                       "no problem file given: both the file name and the folder text are needed");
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

    // The path is the folder text with the file name appended in place, as hosts have always given it.
    std::strcat(*folder, *file_name);
    const kelvani::FileRead read = kelvani::WithThreadLimit(parameters.request.threads,
                                                            [&] { return kelvani::ReadFileProblem(*folder, limits); });
    if (!read.ok()) return kelvani::RefuseInReport(KELVANI_PROBLEM_REJECTED, read.fault);
    if (!parameters_fault.empty()) return kelvani::RefuseInReport(KELVANI_SOLVE_FAILED, parameters_fault);

    kelvani::Outcome outcome;
    return kelvani::SolveFileProblem(read.problem, parameters, {}, limits, outcome).code;
}

int Entry(char** file_name, char** folder, const kelvani_options* options) noexcept {
    kelvani::ForgetLastPasses();
    try {
        return Run(file_name, folder, options);
    } catch (const kelvani::SolveStopped& stop) {
        return kelvani::RefuseInReport(kelvani::FileReturnCode(kelvani::EndingOf(stop.reason())), stop.what());
    } catch (const std::bad_alloc&) {
        return kelvani::RefuseInReport(KELVANI_OUT_OF_MEMORY, kelvani::kOutOfMemoryMessage);
    } catch (...) {
        char message[KELVANI_TEXT_SIZE];
        kelvani::DescribeCurrentFailure(message, sizeof message);
        return kelvani::RefuseInReport(KELVANI_SOLVE_FAILED, message);
    }
}

}  // namespace

extern "C" KELVANI_API int SolveSLP_WMTR(char** file_name, char** folder) { return Entry(file_name, folder, nullptr); }

extern "C" KELVANI_API int kelvani_solve_file(char** file_name, char** folder, const kelvani_options* options) {
    return Entry(file_name, folder, options);
}

extern "C" KELVANI_API const char* kelvani_version(void) { return KELVANI_VERSION; }
