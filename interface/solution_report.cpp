// Writing the report, each time replacing the file whole: ResultAg::PrintSolution's texts for the three
// outcomes (x's entries widened to double, six significant digits, the classic locale) and the one-line
// error report with its control characters blanked.

#include "interface/solution_report.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "kelvani/legacy/error.h"
#include "kelvani/legacy/result_ag.h"
#include "legacy/solution_list.h"

namespace kelvani {
namespace {

// Replaces the report by `text`; false when it cannot be written.
bool WriteReport(const std::string& text) {
    errno = 0;
    std::ofstream out(kReportFileName, std::ios::out | std::ios::trunc);
    out << text;
    out.close();
    return !out.fail();
}

std::string SolutionText(const std::vector<float>& solution) {
    if (solution[0] == kUnlimitedMarker) return "The solution is unlimited";
    if (solution[0] == kNoSolutionMarker) return "No solution";
    // Each entry widened to double in the stream's default notation (6 significant digits), in the
    // classic locale whatever the host's global locale is.
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << "The optimal solution of the SLP is: \n" << "( ";
    for (const float entry : solution) text << static_cast<double>(entry) << ", ";
    text << " )\n";
    return text.str();
}

}  // namespace

bool WriteErrorReport(const std::string& message) {
    std::string line = "Error: " + message;
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    }
    return WriteReport(line + "\n");
}

}  // namespace kelvani

void ResultAg::PrintSolution(std::vector<float> solution) {
    if (solution.empty()) throw kelvani::Error("there is no solution to report: the solution list is empty");
    errno = 0;
    if (!kelvani::WriteReport(kelvani::SolutionText(solution))) {
        const int error = errno;
        throw kelvani::Error(std::string("cannot write the report '") + kelvani::kReportFileName +
                             "' completely into the current folder" +
                             (error != 0 ? std::string(": ") + std::strerror(error) : ""));
    }
}
