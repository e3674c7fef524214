// ResultAg::PrintSolution: the solution list's markers read as the outcome (only the first entry
// counts: -11 unlimited, -22 no solution, anything else the optimal x), then the report written from
// that outcome (interface/files/report_file.h).

#include <optional>
#include <string>
#include <vector>

#include "interface/files/report_file.h"
#include "kelvani/legacy/error.h"
#include "kelvani/legacy/result_ag.h"
#include "legacy/solution_list.h"

void ResultAg::PrintSolution(std::vector<float> solution) {
    if (solution.empty()) throw kelvani::Error("there is no solution to report: the solution list is empty");
    kelvani::SolveStatus status = kelvani::kOptimal;
    if (solution[0] == kelvani::kUnlimitedMarker) status = kelvani::kUnlimited;
    if (solution[0] == kelvani::kNoSolutionMarker) status = kelvani::kNoSolution;
    if (const std::optional<std::string> failure = kelvani::WriteSolutionReport(status, solution)) {
        throw kelvani::Error(*failure);
    }
}
