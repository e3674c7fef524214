// The one-line message for a record that cannot be solved: where reading stopped (file, line, token and
// the field expected there, with bytes outside printable ASCII escaped), or which of d, n and c leaves
// nothing to solve. d comes first, since how the later tokens are read depends on it.

#include "interface/record_check.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace kelvani {
namespace {

using Field = InputAg::Field;
using ReadEnd = InputAg::ReadEnd;

// `text` in single quotes, with bytes outside printable ASCII written as \xNN so that the message
// stays one readable line whatever the file holds.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        // The cast matters where plain char is signed: the byte 0xe9 would be negative there and
        // print as ffffffe9 instead of e9.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            quoted.push_back(c);
        } else {
            // Room for the backslash, the x, two hex digits and the terminating zero; a tab comes
            // out as \x09.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            quoted += escape;
        }
    }
    return quoted + "'";
}

// Entry and coordinate count from 0, the message from 1: entry 2 with d = 5 reads "objective
// coefficient 3 of 5".
std::string FieldName(const InputAg& record, const InputAg::ReadStop& stop) {
    switch (stop.field) {
        case Field::kDimension: return "d, the dimension";
        case Field::kObjective:
            return "objective coefficient " + std::to_string(stop.entry + 1) + " of " + std::to_string(record.dimension);
        case Field::kRhs: return "the right-hand side b";
        case Field::kRegionKind: return "the region kind";
        case Field::kRegionParam: return "the region parameter alpha";
        case Field::kPointCount: return "n, the number of data points";
        case Field::kData:
            return "coordinate " + std::to_string(stop.coordinate + 1) + " of data point " + std::to_string(stop.entry + 1);
    }
    // Reached only by a value that has no case above, so a new Field needs its own case to be
    // named in messages.
    return "a field";
}

// The default covers the objective, b, alpha and the coordinates; a new field that is not a real
// number needs a case here.
std::string FieldType(Field field) {
    switch (field) {
        case Field::kDimension:
        case Field::kPointCount: return "an integer";
        case Field::kRegionKind: return "a word";
        default: return "a real number";
    }
}

// The index, from 0, of the entry that could not be read is also the number of entries read whole,
// so it is printed without the + 1 of FieldName: entry 3 with d = 5 gives "ends after 3 of 5
// objective coefficients".
std::string EndOfFileMessage(const InputAg& record, const std::string& file, const InputAg::ReadStop& stop) {
    const std::string line = " (line " + std::to_string(stop.line) + ")";
    switch (stop.field) {
        case Field::kDimension: return file + " is empty; it must begin with d, the dimension";
        case Field::kObjective:
            return file + " ends after " + std::to_string(stop.entry) + " of " + std::to_string(record.dimension) +
                   " objective coefficients" + line;
        // The coordinate is not used, so a point broken off midway does not count among those
        // read.
        case Field::kData:
            return file + " ends after " + std::to_string(stop.entry) + " of " + std::to_string(record.point_count) +
                   " data points" + line;
        default: return file + " ends before " + FieldName(record, stop) + line;
    }
}

std::string ReadStopMessage(const InputAg& record, const std::string& file) {
    const InputAg::ReadStop& stop = record.read_stop;
    const std::string place = file + ", line " + std::to_string(stop.line) + ", token " + std::to_string(stop.token) + ": ";
    switch (stop.end) {
        case ReadEnd::kComplete: return "";
        case ReadEnd::kCannotOpen:
            // An open_error of 0 means there is no system code to explain, so the colon and the
            // reason are dropped.
            return "cannot open " + file + (stop.open_error != 0 ? std::string(": ") + std::strerror(stop.open_error) : "");
        case ReadEnd::kFolder: return file + " is a folder, not a file";
        case ReadEnd::kNotRegularFile: return file + " is " + stop.text + ", not a regular file; it is not read";
        case ReadEnd::kUnreadable:
            return "cannot read " + file + (stop.open_error != 0 ? std::string(": ") + std::strerror(stop.open_error) : "");
        case ReadEnd::kChanged: return file + " changed while it was being read; solve it again once it is complete";
        case ReadEnd::kEndOfFile: return EndOfFileMessage(record, file, stop);
        case ReadEnd::kMalformed:
        case ReadEnd::kOutOfRange:
            // For a token 1e99 that is out of range where b belongs, the text after the place
            // reads: expected the right-hand side b (a real number), found '1e99', which is out of
            // range.
            return place + "expected " + FieldName(record, stop) + " (" + FieldType(stop.field) + "), found " + Quoted(stop.text) +
                   (stop.end == ReadEnd::kOutOfRange ? ", which is out of range" : "");
    }
    return "";
}

// The enumerator's value is the index into field_lines, so the order of Field and the slots of
// that array must stay in step.
std::string AtField(const std::string& file, const InputAg& record, Field field) {
    return file + ", line " + std::to_string(record.read_stop.field_lines[static_cast<std::size_t>(field)]) + ": ";
}

}  // namespace

std::string FindRecordFault(const InputAg& record) {
    const InputAg::ReadStop& stop = record.read_stop;
    const std::string file = "problem file " + Quoted(stop.path);
    // These five ends concern the file as a whole and not a token in it, so they are reported
    // before the record's d is judged.
    const bool unopened = stop.end == ReadEnd::kCannotOpen || stop.end == ReadEnd::kFolder ||
                          stop.end == ReadEnd::kNotRegularFile || stop.end == ReadEnd::kUnreadable ||
                          stop.end == ReadEnd::kChanged;
    const bool stopped_at_dimension = stop.end != ReadEnd::kComplete && stop.field == Field::kDimension;

    // d is checked first: how the later tokens are read depends on it.
    if (unopened || stopped_at_dimension) return ReadStopMessage(record, file);
    // Judged even when reading stopped at a later token: with d = -2 the stop alone could read
    // "ends after 0 of -2 objective coefficients", which hides the cause.
    if (record.dimension < 1) {
        return AtField(file, record, Field::kDimension) + "d is " + std::to_string(record.dimension) +
               ", but the dimension must be at least 1";
    }
    if (stop.end != ReadEnd::kComplete) return ReadStopMessage(record, file);
    if (record.point_count < 1) {
        return AtField(file, record, Field::kPointCount) + "n is " + std::to_string(record.point_count) +
               ", but at least one data point is needed";
    }
    return "";
}

std::string PlaceOfField(const InputAg& record, InputAg::Field field) {
    return AtField("problem file " + Quoted(record.read_stop.path), record, field);
}

}  // namespace kelvani
