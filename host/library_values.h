// What the loaded library hands out, held until it goes out of scope: a problem file it read, and a
// result it filled.
#pragma once

#include <string>

#include "host/library.h"
#include "kelvani/kelvani.h"

namespace kelvani::host {

// A problem file read by the library's own reader.
class ReadProblem {
public:
    // Reads `path` with the limits and callbacks of `options`; code() and error() say how it went.
    ReadProblem(const Library& library, const std::string& path, const kelvani_options& options) : library_(library) {
        char error[KELVANI_TEXT_SIZE];
        code_ = library.read_problem_file(path.c_str(), &options, &raw_, error, sizeof error);
        error_ = error;
    }
    ~ReadProblem() { library_.free_problem_file(&raw_); }
    ReadProblem(const ReadProblem&) = delete;
    ReadProblem& operator=(const ReadProblem&) = delete;

    // A KelvaniReturnCode: KELVANI_SOLVED when the problem was read.
    int code() const { return code_; }
    const std::string& error() const { return error_; }
    const kelvani_problem_file& raw() const { return raw_; }
    int dimension() const { return raw_.problem.dimension; }

private:
    const Library& library_;
    kelvani_problem_file raw_{};
    int code_ = KELVANI_PROBLEM_REJECTED;
    std::string error_;
};

// A result the library filled.
class Result {
public:
    explicit Result(const Library& library) : library_(library) {}
    ~Result() { library_.free_result(&raw_); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    kelvani_result& raw() { return raw_; }
    const kelvani_result& raw() const { return raw_; }

private:
    const Library& library_;
    kelvani_result raw_{};
};

}  // namespace kelvani::host
