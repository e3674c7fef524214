// Reading the four files a three-dimensional solve leaves: lines of three finite coordinates, the
// triangles three lines each, the region file's segments chained back into closed facet boundaries with
// the objective segment last, and the report's outcome. Every fault names the file and the line.

#include "host/scene.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <utility>

#include "kelvani/legacy/error.h"

namespace kelvani::host {
namespace {

namespace fs = std::filesystem;

// These names are fixed: ReadScene joins each one to the directory it is given, so a solve's four
// files must stand together in one directory.
constexpr const char* kDataFile = "tmp_vis_dt.dat";
constexpr const char* kFacetFile = "tmp_vis_fc.dat";
constexpr const char* kRegionFile = "tmp_vis_rg.dat";
constexpr const char* kReportFile = "slp-WMTR.dat";

constexpr Vec3 kOrigin{0, 0, 0};

// A point of a visualisation file with the number of the line it stands on.
struct NumberedPoint {
    Vec3 point;
    // Counted from 1, so that a fault found after reading, such as an open boundary, can still
    // name its line.
    int line;
};

// Binary mode keeps the bytes as they are, so a carriage return can survive; the whitespace
// splitting of ReadPointLines and Trimmed both drop it.
std::string ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error(path.string() + ": cannot be opened");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Where(const fs::path& path, int line) { return path.string() + ":" + std::to_string(line); }

// The whole token must be one number: "1.5x" stops at the x, before `end`, and is refused.
// std::from_chars ignores the locale, so the decimal separator is a point wherever the host runs.
double ParseCoordinate(const std::string& token, const fs::path& path, int line) {
    double value = 0;
    const char* end = token.data() + token.size();
    const auto [stop, error] = std::from_chars(token.data(), end, value);
    if (error != std::errc() || stop != end) {
        throw Error(Where(path, line) + ": '" + token + "' is not a number");
    }
    // std::from_chars accepts "inf" and "nan" as numbers, so they reach this line and have to be
    // refused here.
    if (!std::isfinite(value)) throw Error(Where(path, line) + ": '" + token + "' is not a finite coordinate");
    return value;
}

// Every line of the file as a point "x y z".
std::vector<NumberedPoint> ReadPointLines(const fs::path& path) {
    std::istringstream text(ReadWholeFile(path));
    std::vector<NumberedPoint> points;
    int line_number = 0;
    // A newline at the end of the file adds no extra line, and an empty file gives no points; each
    // caller decides whether that is allowed.
    for (std::string line; std::getline(text, line);) {
        ++line_number;
        std::istringstream tokens(line);
        const std::vector<std::string> words{std::istream_iterator<std::string>(tokens),
                                             std::istream_iterator<std::string>()};
        // A blank line has zero words and is refused too, even at the end of the file.
        if (words.size() != 3) {
            throw Error(Where(path, line_number) + ": expected three coordinates 'x y z', found '" + line + "'");
        }
        points.push_back({{ParseCoordinate(words[0], path, line_number), ParseCoordinate(words[1], path, line_number),
                           ParseCoordinate(words[2], path, line_number)},
                          line_number});
    }
    return points;
}

void RequireOrigin(const NumberedPoint& p, const fs::path& path, const char* what) {
    if (p.point != kOrigin) throw Error(Where(path, p.line) + ": " + what + " should be the origin '0 0 0'");
}

std::vector<Vec3> ReadDataCloud(const fs::path& path) {
    const std::vector<NumberedPoint> lines = ReadPointLines(path);
    // This check must come before lines.front(), which needs at least one line.
    if (lines.empty()) throw Error(path.string() + ": empty; its first line should be the origin '0 0 0'");
    RequireOrigin(lines.front(), path, "the first line");
    std::vector<Vec3> points;
    // The origin line is checked but not kept, so a file holding that line alone gives an empty
    // cloud.
    for (auto it = std::next(lines.begin()); it != lines.end(); ++it) points.push_back(it->point);
    return points;
}

std::vector<Triangle> ReadTriangles(const fs::path& path) {
    const std::vector<NumberedPoint> lines = ReadPointLines(path);
    // Whole triples keep lines[i + 2] within range below. An empty file passes, since 0 % 3 is 0,
    // and gives no triangles.
    if (lines.size() % 3 != 0) {
        throw Error(path.string() + ": " + std::to_string(lines.size()) +
                    " lines do not make whole triangles (three lines each)");
    }
    std::vector<Triangle> triangles;
    for (std::size_t i = 0; i < lines.size(); i += 3) {
        triangles.push_back({lines[i].point, lines[i + 1].point, lines[i + 2].point});
    }
    return triangles;
}

// The region file: the facets' boundaries, each a chain of segments C1 C2, C2 C3, ..., Ck C1, then
// the objective segment from the origin.
void ReadBoundariesAndObjective(const fs::path& path, Scene& scene) {
    const std::vector<NumberedPoint> lines = ReadPointLines(path);
    if (lines.size() % 2 != 0) {
        throw Error(path.string() + ": " + std::to_string(lines.size()) +
                    " lines do not make whole segments (two lines each)");
    }
    // Zero lines pass the even test above, and the unsigned size() - 2 below would then wrap round
    // to a huge index.
    if (lines.empty()) throw Error(path.string() + ": the objective segment (the last two lines) is missing");

    const std::size_t objective_at = lines.size() - 2;
    RequireOrigin(lines[objective_at], path, "the objective segment's first point");
    scene.objective = lines[objective_at + 1].point;

    // A facet far smaller than the six digits of the files can show has corners that read back equal:
    // a boundary closes whenever it is back at its first corner, and one of a single point (left open
    // at the end too) is drawn as nothing.
    const auto distinct = [](const Boundary& b) {
        std::size_t count = 0;
        // A corner counts only where it first occurs, so A, B, A gives 2 and an empty boundary
        // gives 0.
        for (std::size_t i = 0; i < b.size(); ++i) count += std::find(b.begin(), b.begin() + i, b[i]) == b.begin() + i;
        return count;
    };
    // The corners of the boundary being followed, without the first repeated at the end; empty
    // means that the next segment begins a new one. Segments A B, B C, C A grow it to A, B, C, and
    // the third stores it as a facet.
    Boundary open;
    int open_line = 0;
    for (std::size_t i = 0; i < objective_at; i += 2) {
        const Vec3& from = lines[i].point;
        const Vec3& to = lines[i + 1].point;
        if (open.empty()) {
            open = {from};
            // When both ends read back equal only one corner is kept; the next segment must still
            // start there, since it is also open.back().
            if (to != from) open.push_back(to);
            open_line = lines[i].line;
        } else if (from != open.back()) {
            // Corners are compared exactly, so the end of one segment and the start of the next
            // must read back as the same numbers.
            throw Error(Where(path, lines[i].line) + ": the segment does not continue the facet boundary begun at line " +
                        std::to_string(open_line));
        } else if (to == open.front()) {
            if (distinct(open) > 1) scene.facets.push_back(std::move(open));
            // Clearing is needed on both paths: it discards a single-point boundary, and it makes
            // the moved-from vector surely empty, which the test for a new boundary relies on.
            open.clear();
        } else {
            open.push_back(to);
        }
    }
    // Nothing left open counts 0 and a lone point counts 1, so both pass; two or more distinct
    // corners mean a chain that never closed.
    if (distinct(open) > 1) {
        throw Error(Where(path, open_line) + ": the facet boundary begun here does not return to its first corner");
    }
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    // The search from the end cannot fail here, because a character that is not blank was already
    // found.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The entries of "( a, b, c,  )": every entry is followed by a comma.
std::vector<std::string> ParseSolutionEntries(const std::string& list, const std::string& file) {
    const std::string entries = Trimmed(list);
    // The size test comes first: it guards front() and back() against an empty string, and stops a
    // single character from serving as both parentheses.
    if (entries.size() < 2 || entries.front() != '(' || entries.back() != ')') {
        throw Error(file + ":2: expected the solution as '( x1, x2, ...,  )', found '" + entries + "'");
    }
    std::vector<std::string> x;
    std::istringstream parts(entries.substr(1, entries.size() - 2));
    for (std::string part; std::getline(parts, part, ',');) {
        // For "( 1, 2,  )" the parts are " 1", " 2" and "  "; the blank one after the last comma
        // is dropped. Entries stay as printed text and are not checked to be numbers.
        if (!Trimmed(part).empty()) x.push_back(Trimmed(part));
    }
    if (x.empty()) throw Error(file + ":2: the solution has no entries");
    return x;
}

}  // namespace

Report ParseReport(const std::string& text, const std::string& file) {
    static const std::string kOptimal = "The optimal solution of the SLP is:";
    static const std::string kErrorPrefix = "Error: ";
    Report report;
    // The two fixed sentences must be the whole report apart from surrounding blanks, whereas the
    // error and optimal forms are matched by prefix at the very first byte of the untrimmed text.
    const std::string sentence = Trimmed(text);
    if (sentence == "The solution is unlimited") {
        report.outcome = Outcome::kUnlimited;
    } else if (sentence == "No solution") {
        report.outcome = Outcome::kNoSolution;
    } else if (text.compare(0, kErrorPrefix.size(), kErrorPrefix) == 0) {
        report.outcome = Outcome::kError;
        report.message = Trimmed(text.substr(kErrorPrefix.size()));
    } else if (text.compare(0, kOptimal.size(), kOptimal) == 0 && text.find('\n') != std::string::npos) {
        report.outcome = Outcome::kOptimal;
        // Everything after the first line is the solution list; the branch required a newline, so
        // this offset is valid.
        report.x = ParseSolutionEntries(text.substr(text.find('\n') + 1), file);
    } else {
        // Without a newline, find gives npos and substr quotes the whole text.
        throw Error(file + ": not a solution report (it begins '" + text.substr(0, text.find('\n')) + "')");
    }
    return report;
}

std::string DescribeOutcome(const Report& report) {
    switch (report.outcome) {
        case Outcome::kOptimal: {
            std::string x;
            // The separator goes before each entry but the first, so 1 and 2 become "1, 2".
            for (const std::string& entry : report.x) x += (x.empty() ? "" : ", ") + entry;
            return "Optimal solution x = (" + x + ")";
        }
        case Outcome::kUnlimited:
            return "The solution is unlimited";
        case Outcome::kNoSolution:
            return "No solution";
        case Outcome::kError:
            // Leaves the switch for the return below it, which builds the error text.
            break;
    }
    return "Error: " + report.message;
}

std::string DescribeContents(const Scene& scene) {
    const auto counted = [](std::size_t count, const char* one, const char* many) {
        // Only 1 takes the singular, so an empty scene reads "0 data points, 0 facets recorded".
        return std::to_string(count) + " " + (count == 1 ? one : many);
    };
    return counted(scene.points.size(), "data point", "data points") + ", " +
           counted(scene.facets.size(), "facet recorded", "facets recorded");
}

Scene ReadScene(const fs::path& dir) {
    Scene scene;
    scene.points = ReadDataCloud(dir / kDataFile);
    scene.triangles = ReadTriangles(dir / kFacetFile);
    // Fills both scene.objective and scene.facets through the reference.
    ReadBoundariesAndObjective(dir / kRegionFile, scene);
    const fs::path report = dir / kReportFile;
    // The path is passed along only to name the file in faults. A throw from any of the four reads
    // leaves ReadScene at once, so a caller never receives a partly filled scene.
    scene.report = ParseReport(ReadWholeFile(report), report.string());
    return scene;
}

}  // namespace kelvani::host
