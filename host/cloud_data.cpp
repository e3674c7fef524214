// Reading the data of a picture: a problem file's tokens in the classic locale, or a table of points
// separated by blanks or commas; a file is a problem file when its head reads as one (d, then d + 1
// numbers, then the kind's word).

#include "host/cloud_data.h"

#include <cmath>
#include <iterator>
#include <locale>
#include <sstream>

#include "host/regular_file.h"
#include "kelvani/legacy/error.h"

namespace kelvani::host {
namespace {

// The whitespace-separated tokens of a problem file, read in the classic locale.
class Tokens {
public:
    // The file is read whole before the first token is taken, and the locale is set before any
    // extraction, so '.' is the decimal point whatever the user's locale.
    Tokens(const std::string& path) : path_(path), text_(ReadRegularFile(path)) { text_.imbue(std::locale::classic()); }

    // Counts the token before reading it, so an error names the failing token, from 1 on.
    // Extraction into a float fails for a value beyond single precision's range, so 1e39 is an
    // error too.
    float Number(const char* what) {
        ++count_;
        float value = 0.0f;
        if (!(text_ >> value) || !std::isfinite(value)) {
            throw Error("problem file '" + path_ + "', token " + std::to_string(count_) + ": expected " + what);
        }
        return value;
    }
    std::string Word(const char* what) {
        ++count_;
        std::string word;
        if (!(text_ >> word)) throw Error("problem file '" + path_ + "', token " + std::to_string(count_) + ": expected " + what);
        return word;
    }

private:
    std::string path_;
    std::istringstream text_;
    int count_ = 0;
};

// True only when the token is one number from end to end: nothing may be left after the value, so
// "12abc" is refused.
bool IsNumber(const std::string& token) {
    std::istringstream in(token);
    in.imbue(std::locale::classic());
    double value = 0.0;
    return (in >> value) && in.peek() == std::char_traits<char>::eof();
}

}  // namespace

// Each call moves the one stream on, so the order of these reads is the file's format. With d = 2
// and n = 3 it takes 1 + 2 + 1 + 1 + 1 + 1 + 6 = 13 tokens; whatever follows the last coordinate
// stays unread.
ProblemData ReadProblemData(const std::string& path) {
    Tokens tokens(path);
    const float d = tokens.Number("d, the dimension");
    // Reading d as a float lets "2.5" be refused here instead of being split into two tokens. The
    // upper bound also keeps the cast to int in range.
    if (d < 1 || d != std::floor(d) || d > 1e6f) throw Error("problem file '" + path + "': d is not a positive integer");
    ProblemData problem;
    problem.cloud.dimension = static_cast<int>(d);
    for (int i = 0; i < problem.cloud.dimension; ++i) problem.objective.push_back(tokens.Number("an entry of c"));
    problem.rhs = tokens.Number("b");
    problem.region_kind = tokens.Word("the region kind");
    problem.region_param = tokens.Number("alpha");
    const float n = tokens.Number("n, the number of points");
    if (n < 1 || n != std::floor(n)) throw Error("problem file '" + path + "': n is not a positive integer");
    // Multiplied as std::size_t, since the product can outgrow an int: 50000 points in 50000
    // dimensions have 2.5e9 coordinates.
    const auto count = static_cast<std::size_t>(n) * static_cast<std::size_t>(problem.cloud.dimension);
    for (std::size_t k = 0; k < count; ++k) problem.cloud.points.push_back(tokens.Number("a coordinate of a point"));
    return problem;
}

bool LooksLikeProblemFile(const std::string& path) {
    std::istringstream text(ReadRegularFile(path));
    std::string first;
    if (!(text >> first) || !IsNumber(first)) return false;
    const double d = std::stod(first);
    if (d < 1 || d != std::floor(d) || d > 1e6) return false;
    std::string token;
    for (int i = 0; i <= static_cast<int>(d); ++i) {
        if (!(text >> token) || !IsNumber(token)) return false;
    }
    // The word decides. A table with the rows "2 3", "4 5", "6 7" passes as d = 2 with the numbers
    // 3, 4 and 5, and fails here because 6 is a number.
    return (text >> token) && !IsNumber(token);
}

Cloud ReadPointTable(const std::string& path) {
    std::istringstream text(ReadRegularFile(path));
    Cloud cloud;
    int line_number = 0;
    for (std::string line; std::getline(text, line);) {
        ++line_number;
        for (char& c : line) {
            if (c == ',' || c == ';' || c == '\t' || c == '\r') c = ' ';
        }
        std::istringstream fields(line);
        std::vector<std::string> words{std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()};
        // Skipped lines have already been counted, so messages give the line as an editor shows
        // it. The test looks at the first word, so an indented '#' also starts a comment.
        if (words.empty() || words.front()[0] == '#') continue;
        const std::string where = "'" + path + "', line " + std::to_string(line_number);
        // Zero means no point has been read yet; the first one fixes the dimension for the rest.
        if (cloud.dimension == 0) cloud.dimension = static_cast<int>(words.size());
        if (static_cast<int>(words.size()) != cloud.dimension) {
            throw Error(where + ": " + std::to_string(words.size()) + " numbers, but the first point has " +
                        std::to_string(cloud.dimension));
        }
        for (const std::string& word : words) {
            std::istringstream in(word);
            in.imbue(std::locale::classic());
            double value = 0.0;
            if (!(in >> value) || in.peek() != std::char_traits<char>::eof() || !std::isfinite(value)) {
                throw Error(where + ": '" + word + "' is not a finite number");
            }
            cloud.points.push_back(value);
        }
    }
    if (cloud.dimension == 0) throw Error("'" + path + "' holds no points");
    return cloud;
}

}  // namespace kelvani::host
