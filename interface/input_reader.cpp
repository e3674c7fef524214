// InputAg::Receive: the problem file read whole, then parsed from memory as formatted extraction parses
// it (plain numbers by from_chars, which gives the same values); the first failed read is recorded with
// its field, token and line, and what the file does not hold becomes placeholders, within a budget.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <istream>
#include <locale>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "interface/input_reader.h"
#include "engine/walk/engine_memory.h"
#include "interface/problem_file.h"
#include "interface/text_buffer.h"
#include "kelvani/legacy/input_ag.h"

namespace {

using Field = InputAg::Field;
using ReadEnd = InputAg::ReadEnd;

// How many placeholder numbers the record may hold for entries the file does not back: objective
// entries left at their index and zero coordinates after a failed read, and one for each point
// without coordinates (d < 1).
constexpr long long kPlaceholderBudget = 1 << 16;

// How much of a failing token the record keeps for the message.
constexpr std::size_t kTokenExcerpt = 40;

// Data points read between two polls of the run's limits.
constexpr int kPointsBetweenPolls = 1 << 16;

// A failed extraction of a number that was too large stores the type's extreme value; a malformed
// token stores zero.
bool IsRangeFailure(int value) {
    return value == std::numeric_limits<int>::max() || value == std::numeric_limits<int>::min();
}
bool IsRangeFailure(float value) {
    return value == std::numeric_limits<float>::max() || value == -std::numeric_limits<float>::max();
}
bool IsRangeFailure(const std::string&) { return false; }

// Formatted extraction of one field at a time from the problem file, counting tokens and lines on
// the way so that the first failed read can be recorded with its place. Once a read has failed the
// stream stays failed, and later reads leave their targets as they are.
class TokenReader {
public:
    TokenReader(std::istream& in, kelvani::TextBuffer& text, InputAg::ReadStop& stop)
        : in_(in), text_(text), stop_(stop), ctype_(std::use_facet<std::ctype<char>>(in.getloc())) {}

    bool Failed() const { return in_.fail(); }

    template <typename T>
    void Read(T& target, Field field, long long entry = 0, long long coordinate = 0) {
        if (in_.fail()) return;
        // Formatted extraction skips these blanks itself; skipping them here first changes nothing
        // but lets the line count follow the token.
        SkipBlanks();
        ++token_;
        long long& field_line = stop_.field_lines[static_cast<std::size_t>(field)];
        if (field_line == 0) field_line = line_;

        const bool at_end = in_.peek() == std::istream::traits_type::eof();
        if constexpr (std::is_same_v<T, float>) {
            if (!at_end && ReadPlainNumber(target)) return;
        }
        const std::streampos start = at_end ? std::streampos(-1) : in_.tellg();
        in_ >> target;
        if (!in_.fail()) {
            // A number that ends inside its token ("2.0" for an integer, "0,5", "0x10", "1\0") reads
            // as its leading part, and the rest would be taken as the next field: the token is
            // malformed. The stream goes on as extraction leaves it, so the fields hold what formatted
            // extraction gives; only the place of the fault is recorded.
            if constexpr (!std::is_same_v<T, std::string>) {
                if (!AtTokenEnd()) Stop(field, entry, coordinate, ReadEnd::kMalformed, TokenAt(start, false));
            }
            return;
        }
        if (at_end) {
            Stop(field, entry, coordinate, ReadEnd::kEndOfFile, "");
            return;
        }
        const ReadEnd end = IsRangeFailure(target) ? ReadEnd::kOutOfRange : ReadEnd::kMalformed;
        Stop(field, entry, coordinate, end, TokenAt(start, true));
    }

private:
    bool IsBlank(int c) const { return ctype_.is(std::ctype_base::space, static_cast<char>(c)); }

    // A token of digits, '-', '.', 'e' and 'E' that std::from_chars reads whole to zero or a normal
    // float: formatted extraction gives that token the same value (both round correctly) and ends at
    // the same place, so it is taken without it. Any other token (a sign '+', a subnormal or out of
    // range value, a malformed or partly numeric token) is left to formatted extraction.
    bool ReadPlainNumber(float& target) {
        const char* begin = text_.next();
        const char* end = begin;
        for (; end != text_.end() && !IsBlank(*end); ++end) {
            const char c = *end;
            if (!((c >= '0' && c <= '9') || c == '-' || c == '.' || c == 'e' || c == 'E')) return false;
        }
        float value = 0.0f;
        const std::from_chars_result read = std::from_chars(begin, end, value);
        if (read.ec != std::errc() || read.ptr != end || !(value == 0.0f || std::isnormal(value))) return false;
        target = value;
        text_.Advance(end - begin);
        return true;
    }

    // Whether the last extraction ended where its token ends: at the end of the file or at a blank.
    bool AtTokenEnd() { return in_.eof() || IsBlank(in_.peek()); }

    // Records the first fault only: after a malformed token the reads go on, and their own failures
    // follow from it.
    void Stop(Field field, long long entry, long long coordinate, ReadEnd end, std::string text) {
        if (stop_.end != ReadEnd::kComplete) return;
        stop_.field = field;
        stop_.entry = entry;
        stop_.coordinate = coordinate;
        stop_.token = token_;
        stop_.line = line_;
        stop_.end = end;
        stop_.text = std::move(text);
    }

    void SkipBlanks() {
        for (int c = in_.peek(); c != std::istream::traits_type::eof() && IsBlank(c); c = in_.peek()) {
            if (c == '\n') ++line_;
            in_.get();
        }
    }

    // The token that starts at `start`, shortened. The stream is left where it was and in the state
    // the read left it: failed or not.
    std::string TokenAt(std::streampos start, bool failed) {
        std::string text;
        in_.clear();
        const std::streampos resume = failed ? std::streampos(-1) : in_.tellg();
        if (in_.seekg(start)) {
            for (int c = in_.get(); c != std::istream::traits_type::eof() && !IsBlank(c); c = in_.get()) {
                if (text.size() == kTokenExcerpt) {
                    text += "...";
                    break;
                }
                text.push_back(static_cast<char>(c));
            }
        }
        in_.clear();
        if (failed) {
            in_.setstate(std::ios::failbit);
        } else {
            in_.seekg(resume);
        }
        return text;
    }

    std::istream& in_;
    kelvani::TextBuffer& text_;
    InputAg::ReadStop& stop_;
    const std::ctype<char>& ctype_;
    long long token_ = 0;
    long long line_ = 1;
};

}  // namespace

namespace kelvani {

void ReceiveRecord(InputAg& record, char* file_name, char* folder, SolveLimits& limits) {
    std::strcat(folder, file_name);
    InputAg::ReadStop& read_stop = record.read_stop;
    read_stop = InputAg::ReadStop{};
    read_stop.path = folder;

    // The file is read whole and parsed from memory: the reader asks for its place before every token,
    // which on a file stream is a system call each. A file that cannot be read whole leaves the stream
    // failed, so that every field keeps its default. The text is claimed from the limits before it is
    // read, twice (it is held twice while it is taken over).
    std::optional<std::string> content = kelvani::ReadProblemText(read_stop, limits);
    const bool readable = content.has_value();
    const std::size_t text_bytes = readable ? content->size() : 0;
    kelvani::TextBuffer buffer(readable ? std::move(*content) : std::string());
    std::istream text(&buffer);
    if (!readable) text.setstate(std::ios::failbit);
    text.imbue(std::locale::classic());
    TokenReader reader(text, buffer, read_stop);

    long long placeholder_room = kPlaceholderBudget;
    auto take_placeholders = [&placeholder_room](long long count) {
        if (count > placeholder_room) return false;
        placeholder_room -= count;
        return true;
    };

    const int& dimension = record.dimension;
    const int& point_count = record.point_count;
    reader.Read(record.dimension, Field::kDimension);
    for (int i = 0; i < dimension; ++i) {
        if (reader.Failed() && !take_placeholders(1)) {
            read_stop.placeholders_not_made += dimension - i;
            break;
        }
        record.objective.push_back(static_cast<float>(i));
        reader.Read(record.objective.back(), Field::kObjective, i);
    }
    reader.Read(record.rhs, Field::kRhs);
    reader.Read(record.region_kind, Field::kRegionKind);
    reader.Read(record.region_param, Field::kRegionParam);
    reader.Read(record.point_count, Field::kPointCount);

    // The points the file can hold (a number and a blank for every coordinate at least), with room for
    // the list's growth.
    if (point_count > 0 && dimension > 0) {
        const auto d = static_cast<std::size_t>(dimension);
        const std::size_t held = std::min<std::size_t>(static_cast<std::size_t>(point_count), text_bytes / (2 * d) + 1);
        limits.Claim(BytesOf(held, PointBytes(d) + sizeof(Point)), "the data points");
    }

    // A point is filled from the file while reading goes well; after a failed read, or without
    // coordinates to read, it is a placeholder.
    const long long placeholder_cost = std::max(dimension, 1);
    for (int j = 0; j < point_count; ++j) {
        if ((reader.Failed() || dimension < 1) && !take_placeholders(placeholder_cost)) {
            read_stop.placeholders_not_made += point_count - j;
            break;
        }
        if (j % kPointsBetweenPolls == 0) limits.Poll();
        Point point(dimension);
        for (int k = 0; k < dimension; ++k) reader.Read(point.coordinates[static_cast<std::size_t>(k)], Field::kData, j, k);
        record.data.push_back(std::move(point));
    }
}

}  // namespace kelvani

int InputAg::Receive(char* file_name, char* folder) {
    kelvani::SolveLimits unlimited;
    kelvani::ReceiveRecord(*this, file_name, folder, unlimited);
    return 0;
}
