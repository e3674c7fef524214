// Telling a problem file (read by the library's own reader) from a table of points, and reading the
// table: points separated by blanks or commas; a file is a problem file when its head reads as one (d,
// then d + 1 numbers, then the kind's word).

#include "host/cloud_data.h"

#include <cmath>
#include <iterator>
#include <locale>
#include <sstream>

#include "host/regular_file.h"
#include "kelvani/legacy/error.h"

namespace kelvani::host {
namespace {

// True only when the token is one number from end to end: nothing may be left after the value, so
// "12abc" is refused.
bool IsNumber(const std::string& token) {
    std::istringstream in(token);
    in.imbue(std::locale::classic());
    double value = 0.0;
    return (in >> value) && in.peek() == std::char_traits<char>::eof();
}

}  // namespace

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
