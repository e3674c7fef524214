// The file entry SolveSLP_WMTR with kelvani_last_passes and kelvani_version. The record is checked
// before the solve, and every failure, running out of memory among them, ends in an error report and a
// status code: nothing is thrown to the host.

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "interface/failure_text.h"
#include "interface/record_check.h"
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

int Run(char** file_name, char** folder) {
    if (file_name == nullptr || *file_name == nullptr || folder == nullptr || *folder == nullptr) {
        return Refuse(KELVANI_PROBLEM_REJECTED, "no problem file given: both the file name and the folder text are needed");
    }
    ResultAg result;
    InputAg input;
    input.Receive(*file_name, *folder);
    if (const std::string fault = kelvani::FindRecordFault(input); !fault.empty()) {
        return Refuse(KELVANI_PROBLEM_REJECTED, fault.c_str());
    }

    std::vector<float> solution;
    try {
        solution = input.ProcessData(&result);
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

}  // namespace

extern "C" KELVANI_API int SolveSLP_WMTR(char** file_name, char** folder) {
    last_passes = 0;
    try {
        return Run(file_name, folder);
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

extern "C" KELVANI_API int kelvani_last_passes(void) { return last_passes; }

extern "C" KELVANI_API const char* kelvani_version(void) { return KELVANI_VERSION; }
