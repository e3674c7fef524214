// The file entry SolveSLP_WMTR with kelvani_last_passes and kelvani_version. The record is checked
// before the solve, and every failure, running out of memory among them, ends in an error report and a
// status code: nothing is thrown to the host.

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "engine/common/solve_limits.h"
#include "interface/failure_text.h"
#include "interface/input_reader.h"
#include "interface/limit_settings.h"
#include "interface/record_check.h"
#include "interface/run_driver.h"
#include "interface/solution_report.h"
#include "kelvani/legacy/error.h"
#include "kelvani/legacy/input_ag.h"
#include "kelvani/kelvani.h"
#include "kelvani/legacy/point.h"
#include "kelvani/legacy/result_ag.h"

namespace {

// Passes of the latest solve, for kelvani_last_passes.
int last_passes = 0;

// Replaces the report by the error line `message` followed by `detail` and gives the code to return:
// `code` itself, or KELVANI_REPORT_UNWRITABLE when not even the error line can be written.
int Refuse(int code, const char* message, const char* detail = "") noexcept {
    try {
        return kelvani::WriteErrorReport(std::string(message) + detail) ? code : KELVANI_REPORT_UNWRITABLE;
    } catch (...) {
        return KELVANI_REPORT_UNWRITABLE;
    }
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
    // A bad limit is reported after the problem file's own faults, as a bad method is; the file is
    // read without limits then.
    kelvani::LimitSettings settings;
    std::string settings_fault;
    try {
        settings = options != nullptr ? kelvani::LimitsOf(*options) : kelvani::LimitsFromEnvironment();
    } catch (const kelvani::Error& error) {
        settings_fault = error.what();
    }
    kelvani::SolveLimits limits(settings);

    ResultAg result;
    InputAg input;
    kelvani::ReceiveRecord(input, *file_name, *folder, limits);
    if (const std::string fault = kelvani::FindRecordFault(input); !fault.empty()) {
        return Refuse(KELVANI_PROBLEM_REJECTED, fault.c_str());
    }
    if (!settings_fault.empty()) return Refuse(KELVANI_SOLVE_FAILED, settings_fault.c_str());

    std::vector<float> solution;
    try {
        solution = kelvani::ProcessRecord(input, &result, options, limits);
    } catch (const kelvani::Error& error) {
        return Refuse(KELVANI_SOLVE_FAILED, error.what());
    }
    last_passes = input.passes;

    result.data = input.data;
    result.direction = Point(input.dimension);
    result.direction.coordinates = input.objective;
    try {
        result.PrintSolution(solution);
    } catch (const kelvani::Error&) {
        return KELVANI_REPORT_UNWRITABLE;
    }
    result.GLSceneToExport();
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
