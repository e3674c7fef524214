// The one-line message for a problem file that holds no problem: where reading stopped (file, line,
// token and the field expected there, with bytes outside printable ASCII escaped), or which of d and n
// leaves nothing to solve. d comes first, since how the later tokens are read depends on it.

#include "interface/files/problem_fault.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "interface/files/float_text.h"

namespace kelvani {
namespace {

using Field = ProblemField;

// `text` in single quotes, with bytes outside printable ASCII written as \xNN so that the message
// stays one readable line whatever the file holds.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        // The cast keeps a byte of 0x80 or above positive: where char is signed, 0xe9 would reach
        // the format as a negative int, print as ffffffe9 and be cut by the buffer to \xff.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            quoted.push_back(c);
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            quoted += escape;
        }
    }
    return quoted + "'";
}

// Entries and coordinates are counted from 0 in the stop and from 1 in messages: with d = 5, entry
// 2 becomes "objective coefficient 3 of 5".
std::string FieldName(const ProblemRead& problem, const ReadStop& stop) {
    switch (stop.field) {
        case Field::kDimension: return "d, the dimension";
        case Field::kObjective:
            return "objective coefficient " + std::to_string(stop.entry + 1) + " of " + std::to_string(problem.d);
        case Field::kRhs: return "the right-hand side b";
        case Field::kRegionKind: return "the region kind";
        case Field::kRegionParam: return "the region parameter alpha";
        case Field::kPointCount: return "n, the number of data points";
        case Field::kData:
            return "coordinate " + std::to_string(stop.coordinate + 1) + " of data point " + std::to_string(stop.entry + 1);
    }
    return "a field";
}

std::string FieldType(Field field) {
    switch (field) {
        case Field::kDimension:
        case Field::kPointCount: return "an integer";
        case Field::kRegionKind: return "a word";
        default: return "a real number";
    }
}

std::string EndOfFileMessage(const ProblemRead& problem, const std::string& file, const ReadStop& stop) {
    const std::string line = " (line " + std::to_string(stop.line) + ")";
    switch (stop.field) {
        // A file of blanks alone ends here too, since its end was met where the first token was
        // due.
        case Field::kDimension: return file + " is empty; it must begin with d, the dimension";
        case Field::kObjective:
            // No 1 is added here: the index of the entry that was due equals the number of entries
            // already read, so a file with d = 5 and two coefficients stops at entry 2.
            return file + " ends after " + std::to_string(stop.entry) + " of " + std::to_string(problem.d) +
                   " objective coefficients" + line;
        case Field::kData:
            // The count is of whole points: with d = 3, a file that ends inside the fifth point
            // has entry 4 and is said to end after 4, its loose coordinates left out.
            return file + " ends after " + std::to_string(stop.entry) + " of " + std::to_string(problem.n) +
                   " data points" + line;
        default: return file + " ends before " + FieldName(problem, stop) + line;
    }
}

// What single precision makes of a number too small for it.
std::string TooSmallText(float value) {
    if (value == 0.0f) return ", which is beyond single precision: it would be read as 0";
    char number[kFloatTextMax];
    return ", which is beyond single precision: it would be read as the subnormal number " +
           std::string(number, WriteFloatText(number, value)) + ", with fewer digits";
}

std::string ReadStopMessage(const ProblemRead& problem, const std::string& file) {
    const ReadStop& stop = problem.stop;
    const std::string place = file + ", line " + std::to_string(stop.line) + ", token " + std::to_string(stop.token) + ": ";
    const std::string expected = place + "expected " + FieldName(problem, stop) + " (" + FieldType(stop.field) +
                                 "), found " + Quoted(stop.text);
    switch (stop.end) {
        case ReadEnd::kComplete: return "";
        case ReadEnd::kCannotOpen:
            // Without an errno the reason is dropped, as strerror(0) would describe no error.
            return "cannot open " + file + (stop.open_error != 0 ? std::string(": ") + std::strerror(stop.open_error) : "");
        case ReadEnd::kFolder: return file + " is a folder, not a file";
        // Here `text` holds the kind of special file, such as "a FIFO", and not a token, so it is
        // put in unquoted.
        case ReadEnd::kNotRegularFile: return file + " is " + stop.text + ", not a regular file; it is not read";
        case ReadEnd::kUnreadable:
            return "cannot read " + file + (stop.open_error != 0 ? std::string(": ") + std::strerror(stop.open_error) : "");
        case ReadEnd::kChanged: return file + " changed while it was being read; solve it again once it is complete";
        case ReadEnd::kEndOfFile: return EndOfFileMessage(problem, file, stop);
        case ReadEnd::kMalformed: return expected;
        case ReadEnd::kOutOfRange: return expected + ", which is out of range";
        case ReadEnd::kTooSmall: return expected + TooSmallText(stop.value);
    }
    return "";
}

std::string AtField(const std::string& file, const ProblemRead& problem, Field field) {
    return file + ", line " + std::to_string(problem.stop.field_lines[static_cast<std::size_t>(field)]) + ": ";
}

}  // namespace

std::string ProblemFault(const ProblemRead& problem) {
    const ReadStop& stop = problem.stop;
    const std::string file = "problem file " + Quoted(stop.path);
    // With these ends no field's value was taken from the file, so problem.d is still what it was
    // before reading and must not be judged.
    const bool unopened = stop.end == ReadEnd::kCannotOpen || stop.end == ReadEnd::kFolder ||
                          stop.end == ReadEnd::kNotRegularFile || stop.end == ReadEnd::kUnreadable ||
                          stop.end == ReadEnd::kChanged;
    const bool stopped_at_dimension = stop.end != ReadEnd::kComplete && stop.field == Field::kDimension;

    // d is checked first: how the later tokens are read depends on it.
    if (unopened || stopped_at_dimension) return ReadStopMessage(problem, file);
    // This test is needed even without a stop: with AfterFault::kStop the reader returns before
    // the points when d is below 1, and `end` may still be kComplete. A later fault gives way to
    // it, so d = 0 followed by a malformed b is reported as a fault of d.
    if (problem.d < 1) {
        return AtField(file, problem, Field::kDimension) + "d is " + std::to_string(problem.d) +
               ", but the dimension must be at least 1";
    }
    // n is judged only after a complete read: a file that ends before n leaves it at its starting
    // 0, which would otherwise be reported as the file's own number.
    if (stop.end != ReadEnd::kComplete) return ReadStopMessage(problem, file);
    if (problem.n < 1) {
        return AtField(file, problem, Field::kPointCount) + "n is " + std::to_string(problem.n) +
               ", but at least one data point is needed";
    }
    return "";
}

std::string PlaceOfField(const ProblemRead& problem, ProblemField field) {
    return AtField("problem file " + Quoted(problem.stop.path), problem, field);
}

}  // namespace kelvani
