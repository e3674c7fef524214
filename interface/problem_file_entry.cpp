// The entries of a problem file read once: kelvani_read_problem_file hands out the problem the file
// entry's reader gives, kelvani_solve_problem_file solves it as the file entry does (writing its files
// when asked) and fills a result as kelvani_solve does, and kelvani_is_region_kind names the kinds.

#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "engine/common/failure_text.h"
#include "engine/common/solve_error.h"
#include "engine/common/solve_limits.h"
#include "engine/region/region_check.h"
#include "engine/solve/solve_parameters.h"
#include "engine/solve/thread_limit.h"
#include "interface/file_problem.h"
#include "interface/file_solve.h"
#include "interface/memory_result.h"
#include "interface/outcome_codes.h"
#include "kelvani/kelvani.h"
#include "legacy/published_solve.h"

namespace {

// `text` into the caller's buffer of `size` bytes, cut to fit; nothing when there is none.
void CopyError(const std::string& text, char* error, int size) {
    // The text goes in as an argument to "%s", never as the format, so a percent sign in a path or
    // message is copied literally.
    if (error != nullptr && size > 0) std::snprintf(error, static_cast<std::size_t>(size), "%s", text.c_str());
}

kelvani_problem_file EmptyProblemFile() { return kelvani_problem_file{}; }

// The problem file's numbers as the caller's view of them.
void Expose(kelvani::FileProblem& held, kelvani_problem_file& problem) {
    // The pointers set below borrow from `held` and copy nothing, so they hold only while that
    // object lives, unmoved, until kelvani_problem_file_free deletes it.
    const kelvani::Problem& read = held.problem;
    problem.problem.dimension = read.dimension;
    problem.problem.objective = read.objective.data();
    problem.problem.rhs = read.rhs;
    problem.problem.region_kind = read.region_kind.c_str();
    problem.problem.region_param = held.alpha;
    problem.problem.point_count = read.point_count;
    problem.problem.points = read.points;
    // ReadMemoryProblem refuses a NULL here for a kind that takes caller weights once there is at
    // least one point.
    problem.problem.weights = nullptr;
    problem.region_param_single = held.alpha;
    problem.region_kind_size = read.region_kind.size();
}

// Refusals come back as a code with `error` set; everything else that goes wrong leaves as an
// exception, which kelvani_read_problem_file turns into a code.
int Read(const char* path, const kelvani_options* options, kelvani_problem_file& problem, std::string& error) {
    if (path == nullptr) {
        error = "no problem file given: path is NULL";
        return KELVANI_PROBLEM_REJECTED;
    }
    const kelvani::SolveParameters parameters = kelvani::ParametersOfOptions(options);
    kelvani::SolveLimits limits(parameters.limits);
    kelvani::FileRead read =
        kelvani::WithThreadLimit(parameters.request.threads, [&] { return kelvani::ReadFileProblem(path, limits); });
    // Nothing has been stored in `problem` yet, so a rejected file leaves it empty.
    if (!read.ok()) {
        error = read.fault;
        return KELVANI_PROBLEM_REJECTED;
    }
    // The problem is moved to its final heap address before Expose takes pointers into it; taken
    // earlier, the pointer to a short region_kind could dangle, since a string may keep its
    // characters inside itself.
    auto* held = new kelvani::FileProblem(std::move(read.problem));
    // From here `problem` owns the object, and kelvani_problem_file_free is what deletes it.
    problem.storage = held;
    Expose(*held, problem);
    return KELVANI_SOLVED;
}

}  // namespace

extern "C" KELVANI_API int kelvani_read_problem_file(const char* path, const kelvani_options* options,
                                                     kelvani_problem_file* problem, char* error, int error_size) {
    // Clears any earlier text, so after a successful read the buffer holds an empty string.
    CopyError("", error, error_size);
    if (problem == nullptr) {
        CopyError("no room for the problem given: problem is NULL", error, error_size);
        return KELVANI_PROBLEM_REJECTED;
    }
    *problem = EmptyProblemFile();
    std::string message;
    int code = KELVANI_SOLVED;
    try {
        code = Read(path, options, *problem, message);
    } catch (const kelvani::SolveStopped& stop) {
        // The stop reason passes through Ending to the file codes, so an ending of kTimeLimit, for
        // example, returns KELVANI_RUN_TIMED_OUT.
        code = kelvani::FileReturnCode(kelvani::EndingOf(stop.reason()));
        message = stop.what();
    } catch (const std::bad_alloc&) {
        code = KELVANI_OUT_OF_MEMORY;
        message = kelvani::kOutOfMemoryMessage;
    } catch (...) {
        char text[KELVANI_TEXT_SIZE];
        kelvani::DescribeCurrentFailure(text, sizeof text);
        code = KELVANI_SOLVE_FAILED;
        message = text;
    }
    if (code != KELVANI_SOLVED) {
        // Drops whatever Read had stored, so any code but KELVANI_SOLVED goes with an empty
        // problem; `message` is a separate string and outlives this.
        kelvani_problem_file_free(problem);
        CopyError(message, error, error_size);
    }
    return code;
}

extern "C" KELVANI_API void kelvani_problem_file_free(kelvani_problem_file* problem) {
    if (problem == nullptr) return;
    // The cast must name the type that Read allocated. Deleting a null storage does nothing, and
    // the reset below makes a second call on the same struct harmless.
    delete static_cast<kelvani::FileProblem*>(problem->storage);
    *problem = EmptyProblemFile();
}

extern "C" KELVANI_API int kelvani_solve_problem_file(const kelvani_problem_file* problem, const kelvani_options* options,
                                                      int flags, kelvani_result* result) {
    // Overwrites without freeing, so arrays from an earlier solve must be released by the caller
    // beforehand. Starting from an error status keeps the early return below well defined.
    if (result != nullptr) *result = kelvani::EmptyResult(KELVANI_ERROR);
    const bool write_files = (flags & KELVANI_WRITE_FILES) != 0;
    if (write_files) kelvani::ForgetLastPasses();
    if (problem == nullptr || problem->storage == nullptr) {
        const char* message = "no problem given: read one with kelvani_read_problem_file first";
        if (result != nullptr) std::snprintf(result->error, sizeof result->error, "%s", message);
        return write_files ? kelvani::RefuseInReport(KELVANI_PROBLEM_REJECTED, message) : KELVANI_PROBLEM_REJECTED;
    }
    kelvani::Outcome outcome;
    int code = KELVANI_SOLVE_FAILED;
    try {
        // Without options the method and limits come from the environment, while the keep_facets
        // and keep_corners switches below stay off.
        const kelvani::SolveParameters parameters =
            options != nullptr ? kelvani::ParametersOfOptions(options) : kelvani::ParametersFromEnvironment();
        kelvani::SolveLimits limits(parameters.limits);
        kelvani::FileSolve how;
        how.write_files = write_files;
        how.strict_kind = (flags & KELVANI_STRICT_KIND) != 0;
        how.keep_facets = options != nullptr && options->keep_facets != 0;
        how.keep_corners = options != nullptr && options->keep_corners != 0;
        const auto& held = *static_cast<const kelvani::FileProblem*>(problem->storage);
        const kelvani::FileRun run = kelvani::SolveFileProblem(held, parameters, how, limits, outcome);
        code = run.code;
        // With the list empty, FillResult returns before allocating facets, leaving facet_count at
        // 0.
        if (!how.keep_facets) outcome.facets.clear();
        if (result != nullptr) {
            // FillResult empties the outcome's larger arrays as it copies them, so `outcome` is
            // not read again afterwards.
            kelvani::FillResult(std::move(outcome), held.problem.dimension, *result);
            // A report or 3-D file that could not be written is this run's failure too.
            if (code != KELVANI_SOLVED && result->error[0] == '\0') {
                // A message FillResult already copied from the outcome takes precedence;
                // run.message fills in only when that text is empty, as after a solved outcome.
                std::snprintf(result->error, sizeof result->error, "%s", run.message.c_str());
            }
        }
    } catch (...) {
        // A refused option, or memory running out around the solve (the solve itself throws nothing).
        bool out_of_memory = false;
        // Rethrowing lets the type be tested inside a catch-all. Once the inner handler ends, the
        // original exception is current again, so DescribeCurrentFailure below still describes it.
        try {
            throw;
        } catch (const std::bad_alloc&) {
            out_of_memory = true;
        } catch (...) {
        }
        code = out_of_memory ? KELVANI_OUT_OF_MEMORY : KELVANI_SOLVE_FAILED;
        if (result != nullptr) {
            // FillResult may have thrown with some arrays already allocated; they must be freed
            // before the assignment below overwrites their pointers.
            kelvani::ReleaseResult(*result);
            *result = kelvani::EmptyResult(out_of_memory ? KELVANI_MEMORY_EXHAUSTED : KELVANI_ERROR);
            kelvani::DescribeCurrentFailure(result->error, sizeof result->error);
        }
        // Described a second time into a local buffer because `result` may be NULL while the
        // report still needs the text.
        char message[KELVANI_TEXT_SIZE];
        kelvani::DescribeCurrentFailure(message, sizeof message);
        code = write_files ? kelvani::RefuseInReport(code, message) : code;
    }
    return code;
}

extern "C" KELVANI_API int kelvani_is_region_kind(const char* word) {
    // The && binds tighter than the ?: and stops at a NULL word, which therefore gives 0 without
    // reaching IsRegionKind.
    return word != nullptr && kelvani::IsRegionKind(word) ? 1 : 0;
}
