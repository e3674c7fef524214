// The 3-D files formatted into buffers: the data file, the only large one, in fixed chunks of points
// formatted side by side and written in order, so that its bytes are the same for any thread count;
// the facet and edge files in one buffer each.

#include "interface/files/scene_files.h"

#include <tbb/task_arena.h>

#include <algorithm>
#include <memory>

#include "engine/region/side_by_side.h"
#include "interface/files/float_text.h"
#include "interface/files/output_file.h"

namespace kelvani {
namespace {

constexpr int kDrawnDimension = 3;
constexpr char kDataFile[] = "tmp_vis_dt.dat";
constexpr char kFacetFile[] = "tmp_vis_fc.dat";
constexpr char kRegionFile[] = "tmp_vis_rg.dat";
constexpr char kOriginLine[] = "0 0 0\n";

// The longest line: three numbers, two blanks and the line end.
constexpr std::size_t kLineMax = kDrawnDimension * kFloatTextMax + kDrawnDimension;
// Points formatted as one piece, and pieces formatted side by side per thread before they are
// written: about 200 kB each, a few MB in all.
constexpr std::size_t kPointsPerPiece = 4096;
constexpr std::size_t kPiecesPerThread = 2;
constexpr std::size_t kPrefetchDistance = 16;

// Corner indices of the triangles a facet is cut into, three per triangle, in writing order.
constexpr int kTriangle[] = {0, 1, 2};
constexpr int kHexagonTriangles[] = {0, 1, 2, 2, 3, 4, 0, 5, 4, 2, 0, 4};
constexpr int kParallelogramTriangles[] = {0, 1, 2, 2, 3, 0};

std::string What(const char* name) { return std::string("the visualisation file '") + name + "'"; }

// "x y z\n" of the point at `p`, each coordinate in single precision.
char* WritePointLine(char* at, const double* p) {
    at = WriteFloatText(at, static_cast<float>(p[0]));
    *at++ = ' ';
    at = WriteFloatText(at, static_cast<float>(p[1]));
    *at++ = ' ';
    at = WriteFloatText(at, static_cast<float>(p[2]));
    *at++ = '\n';
    return at;
}

void AppendPointLine(std::string& text, const double* p) {
    char line[kLineMax];
    text.append(line, WritePointLine(line, p));
}

std::optional<std::string> WriteDataFile(const double* points, std::size_t n, const std::vector<int>& order) {
    OutputFile file(kDataFile, What(kDataFile));
    file.Write(kOriginLine, sizeof kOriginLine - 1);
    const FixedChunks pieces{n, kPointsPerPiece};
    const std::size_t batch =
        std::min(pieces.chunks(), kPiecesPerThread * static_cast<std::size_t>(tbb::this_task_arena::max_concurrency()));
    std::vector<std::unique_ptr<char[]>> buffers(batch);
    std::vector<std::size_t> lengths(batch);
    for (std::unique_ptr<char[]>& buffer : buffers) buffer.reset(new char[kPointsPerPiece * kLineMax]);
    for (std::size_t first = 0; first < pieces.chunks() && !file.failed(); first += batch) {
        const std::size_t count = std::min(batch, pieces.chunks() - first);
        ForEachIndex(count, count > 1, [&](std::size_t i) {
            char* at = buffers[i].get();
            const std::size_t end = pieces.end(first + i);
            for (std::size_t position = pieces.begin(first + i); position < end; ++position) {
                // The order jumps about the points: the one a few lines on is fetched while these are
                // formatted.
                if (!order.empty() && position + kPrefetchDistance < end) {
                    __builtin_prefetch(points + kDrawnDimension * static_cast<std::size_t>(order[position + kPrefetchDistance]));
                }
                const std::size_t index = order.empty() ? position : static_cast<std::size_t>(order[position]);
                at = WritePointLine(at, points + kDrawnDimension * index);
            }
            lengths[i] = static_cast<std::size_t>(at - buffers[i].get());
        });
        for (std::size_t i = 0; i < count; ++i) file.Write(buffers[i].get(), lengths[i]);
    }
    return file.Close();
}

template <std::size_t kCount>
void AppendTriangles(std::string& text, const DrawnFacet& facet, const int (&corners)[kCount]) {
    for (const int corner : corners) AppendPointLine(text, facet.corners + kDrawnDimension * corner);
}

std::optional<std::string> WriteFacetFile(const std::vector<DrawnFacet>& facets) {
    std::string text;
    for (const DrawnFacet& facet : facets) {
        if (facet.triangle) AppendTriangles(text, facet, kTriangle);
    }
    for (const DrawnFacet& facet : facets) {
        if (facet.triangle) continue;
        if (facet.corner_count == 6) {
            AppendTriangles(text, facet, kHexagonTriangles);
        } else {
            AppendTriangles(text, facet, kParallelogramTriangles);
        }
    }
    OutputFile file(kFacetFile, What(kFacetFile));
    file.Write(text);
    return file.Close();
}

std::optional<std::string> WriteRegionFile(const std::vector<DrawnFacet>& facets, const std::vector<double>& objective) {
    std::string text;
    for (const DrawnFacet& facet : facets) {
        for (std::size_t i = 0; i < facet.corner_count; ++i) {
            AppendPointLine(text, facet.corners + kDrawnDimension * i);
            AppendPointLine(text, facet.corners + kDrawnDimension * ((i + 1) % facet.corner_count));
        }
    }
    text += kOriginLine;
    AppendPointLine(text, objective.data());
    OutputFile file(kRegionFile, What(kRegionFile));
    file.Write(text);
    return file.Close();
}

}  // namespace

std::vector<DrawnFacet> DrawnFacets(const std::vector<FacetRecord>& facets) {
    std::vector<DrawnFacet> drawn;
    for (const FacetRecord& facet : facets) {
        const std::size_t corner_count = facet.corners.size() / kDrawnDimension;
        if (corner_count < 3) continue;
        drawn.push_back({facet.corners.data(), corner_count, corner_count == 3});
    }
    return drawn;
}

std::optional<std::string> WriteSceneFiles(const double* points, std::size_t n, int d, const std::vector<int>& order,
                                           const std::vector<DrawnFacet>& facets, const std::vector<double>& objective) {
    if (d != kDrawnDimension || objective.size() != kDrawnDimension) return std::nullopt;
    const std::optional<std::string> failures[] = {WriteDataFile(points, n, order), WriteFacetFile(facets),
                                                   WriteRegionFile(facets, objective)};
    for (const std::optional<std::string>& failure : failures) {
        if (failure) return failure;
    }
    return std::nullopt;
}

}  // namespace kelvani
