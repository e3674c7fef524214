// The report's texts (each entry of x in the stream's default formatting, float_text.h) and their
// writing through OutputFile.

#include "interface/files/report_file.h"

#include "interface/files/float_text.h"
#include "interface/files/output_file.h"

namespace kelvani {
namespace {

const std::string kReportWhat = std::string("the report '") + kReportFileName + "'";

// Write's outcome is not looked at here; what Close returns is the only word on failure that
// callers get.
std::optional<std::string> WriteReport(const std::string& text) {
    OutputFile report(kReportFileName, kReportWhat);
    report.Write(text);
    return report.Close();
}

}  // namespace

std::string SolutionReportText(SolveStatus status, const std::vector<float>& x) {
    if (status == kUnlimited) return "The solution is unlimited";
    if (status == kNoSolution) return "No solution";
    std::string text = "The optimal solution of the SLP is: \n( ";
    char number[kFloatTextMax];
    for (const float entry : x) {
        // WriteFloatText returns the end of what it wrote, so the range needs no terminating zero
        // and the buffer serves every entry. For x = {1, 2.5} the last line becomes "( 1, 2.5,
        // )", with the separator kept after the last entry.
        text.append(number, WriteFloatText(number, entry));
        text += ", ";
    }
    return text + " )\n";
}

std::optional<std::string> WriteSolutionReport(SolveStatus status, const std::vector<float>& x) {
    return WriteReport(SolutionReportText(status, x));
}

bool WriteErrorReport(const std::string& message) {
    std::string line = "Error: " + message;
    for (char& c : line) {
        // Without the cast, bytes from 0x80 up, as in UTF-8 text, would be negative where char is
        // signed and be blanked too.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    }
    // The line end is added after the loop, which would have blanked it. An empty optional means
    // success, hence the negation.
    return !WriteReport(line + "\n");
}

}  // namespace kelvani
