// The problem file read straight into the problem's numbers (interface/files/problem_reader.h),
// checked, and held as the solve takes it: the points stay in the array they were read into.

#include "interface/file_problem.h"

#include <utility>

#include "interface/files/problem_fault.h"
#include "interface/files/problem_reader.h"

namespace kelvani {

FileRead ReadFileProblem(const std::string& path, SolveLimits& limits) {
    ProblemRead file;
    file.stop.path = path;
    ReadProblemFile(file, limits, AfterFault::kStop);
    FileRead read;
    read.fault = ProblemFault(file);
    if (!read.ok()) return read;

    FileProblem& held = read.problem;
    held.points = std::move(file.points);
    held.alpha = file.alpha;
    held.objective_place = PlaceOfField(file, ProblemField::kObjective);
    Problem& problem = held.problem;
    problem.dimension = file.d;
    problem.objective = std::move(file.objective);
    problem.rhs = file.rhs;
    problem.region_kind = std::move(file.kind);
    problem.alpha = file.alpha;
    problem.kind_words = KindWords::kLenient;
    problem.point_count = file.n;
    problem.points = held.points.data();
    problem.single_precision = true;
    return read;
}

}  // namespace kelvani
