// Reading a report back into its outcome: the two fixed texts, the error message's first line, or the
// optimal x, whose entries each end in ", "; any other text is refused rather than guessed at.

#include "host/report.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "kelvani/legacy/error.h"

namespace kelvani::host {
namespace {

// Sorts a report by its exact bytes and pulls out what belongs to its outcome. ReadReport loads
// the whole file, tests the two fixed sentences, then the error head, then the optimal head and
// tail together, and hands only what lies between those two to ParseEntries. Trailing blanks or a
// changed line end are enough for a refusal.
const std::string kOptimalHead = "The optimal solution of the SLP is: \n( ";
const std::string kOptimalTail = " )\n";
const std::string kErrorHead = "Error: ";

// The entries of "( a, b, c,  )": each is followed by ", ".
std::vector<double> ParseEntries(const std::string& list, const std::string& path) {
    std::vector<double> entries;
    std::size_t start = 0;
    for (std::size_t comma = list.find(", "); comma != std::string::npos; comma = list.find(", ", start)) {
        const std::string entry = list.substr(start, comma - start);
        char* end = nullptr;
        const double value = std::strtod(entry.c_str(), &end);
        // An empty entry leaves end at the start, where *end is already the terminator, so the
        // second test alone would accept it as 0.
        if (end == entry.c_str() || *end != '\0') throw Error("the report '" + path + "' holds the entry '" + entry + "', which is not a number");
        entries.push_back(value);
        start = comma + 2;
    }
    // For "1, 2, " start moves 0, 3, 6 and ends at the size; "1, 2" stops at 3 and is refused. An
    // empty list passes and gives no entries.
    if (start != list.size()) throw Error("the report '" + path + "' does not end its solution with ', '");
    return entries;
}

// compare clamps to the text's length, so a text shorter than the head is unequal rather than an
// error.
bool StartsWith(const std::string& text, const std::string& head) { return text.compare(0, head.size(), head) == 0; }

}  // namespace

Report ReadReport(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw Error("the library left no report '" + path + "'");
    Report report;
    report.text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());

    const std::string& text = report.text;
    if (text == "The solution is unlimited") {
        report.outcome = Report::Outcome::kUnlimited;
    } else if (text == "No solution") {
        report.outcome = Report::Outcome::kNoSolution;
    } else if (StartsWith(text, kErrorHead)) {
        report.outcome = Report::Outcome::kError;
        // Without a newline the count is still huge after the subtraction, and substr cuts it to
        // the rest of the text.
        report.error = text.substr(kErrorHead.size(), text.find('\n') - kErrorHead.size());
    } else if (StartsWith(text, kOptimalHead) && text.size() >= kOptimalHead.size() + kOptimalTail.size() &&
               text.compare(text.size() - kOptimalTail.size(), kOptimalTail.size(), kOptimalTail) == 0) {
        // The size test above keeps head and tail from sharing the blank between the parentheses.
        report.outcome = Report::Outcome::kOptimal;
        report.x = ParseEntries(text.substr(kOptimalHead.size(), text.size() - kOptimalHead.size() - kOptimalTail.size()), path);
    } else {
        throw Error("the report '" + path + "' is not one the library writes");
    }
    return report;
}

const char* OutcomeName(Report::Outcome outcome) {
    switch (outcome) {
        case Report::Outcome::kOptimal: return "optimal";
        case Report::Outcome::kUnlimited: return "unlimited";
        case Report::Outcome::kNoSolution: return "no solution";
        case Report::Outcome::kError: return "error";
    }
    // Reached only by a value outside the enumerators.
    return "error";
}

}  // namespace kelvani::host
