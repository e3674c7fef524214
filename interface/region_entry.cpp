// The exported region: kelvani_region and kelvani_region_free. Each call builds its own oracle and
// shares nothing, so calls on different threads may run at once.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "engine/region/kind_weights.h"
#include "engine/region/exact_weights.h"
#include "engine/common/number_text.h"
#include "engine/region/engine_region.h"
#include "engine/region/exact_region.h"
#include "engine/common/failure_text.h"
#include "engine/solve/solve_parameters.h"
#include "engine/common/solve_error.h"
#include "kelvani/kelvani.h"

namespace {

// The vertex limit when the caller gives none.
constexpr int kDefaultMaxVertices = 100000;

// A value the region's oracle can hold: it keeps the points in single precision.
float Coordinate(double value, const std::string& name) {
    // Tested before the range, because a NaN makes the comparison below false and would pass it.
    if (!std::isfinite(value)) throw kelvani::SolveError(name + " is not a finite number");
    if (std::fabs(value) > std::numeric_limits<float>::max()) {
        throw kelvani::SolveError(name + " = " + kelvani::ShortestText(static_cast<float>(value)) +
                             " lies beyond the range of single precision");
    }
    // Only values too large are refused; one too small for single precision, such as 1e-60,
    // becomes 0 without an error.
    return static_cast<float>(value);
}

// Blocks for the C caller, released with std::free in kelvani_region_free, so they must not come
// from new. No constructor runs, so T has to be a plain type.
template <typename T>
T* Allocated(std::size_t count) {
    if (count == 0) return nullptr;
    // The zero fill matters for facets: their pointers start as NULL and their counts as 0, so a
    // facet whose copies failed can still be freed.
    auto* block = static_cast<T*>(std::calloc(count, sizeof(T)));
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

// A malloc'ed copy of the values; NULL for none.
template <typename T>
T* CopyOut(const std::vector<T>& values) {
    T* copy = Allocated<T>(values.size());
    // An empty vector may give a null data pointer, which memcpy must not receive even for a size
    // of 0.
    if (!values.empty()) std::memcpy(copy, values.data(), values.size() * sizeof(T));
    return copy;
}

// Checks the arguments in the order in which later steps rely on them, rounds the numbers to
// single precision, then builds the region. A bad argument leaves as a SolveError, which
// kelvani_region turns into a status and a text.
kelvani::ExactRegionShape Build(int d, int n, const double* points, const char* kind, double alpha,
                                const double* weights, int max_vertices) {
    if (kind == nullptr) throw kelvani::SolveError("no region kind given: kind is NULL");
    if (max_vertices < 0) throw kelvani::SolveError("max_vertices = " + std::to_string(max_vertices) + " is negative");
    const bool general = kelvani::TakesCallerWeights(kind);
    // With n below 1 there are no weights to miss, so the size check below deals with the count
    // first.
    if (general && weights == nullptr && n >= 1) {
        throw kelvani::SolveError("region kind 'general' needs n = " + std::to_string(n) + " caller weights, but weights is NULL");
    }
    // Must precede the product n * d and the array reads: a negative size converted to size_t
    // would become a huge count.
    kelvani::CheckEngineSizes(kind, d, n, general ? static_cast<std::size_t>(n) : 0);
    if (points == nullptr) throw kelvani::SolveError("no data points given: points is NULL");
    if (!std::isfinite(alpha)) throw kelvani::SolveError("alpha is not a finite number");
    const auto param = static_cast<float>(alpha);

    // Widened before multiplying: n = 100000 with d = 50000 is 5000000000, more than a 32-bit int
    // holds.
    const std::size_t count = static_cast<std::size_t>(n) * static_cast<std::size_t>(d);
    // Rounded to single precision (and held widened, for the region's oracle to read in place).
    std::vector<double> coordinates(count);
    for (std::size_t k = 0; k < count; ++k) {
        // The flat index is named as point and coordinate, both from 0: k = 7 with d = 3 is
        // points[2, 1].
        coordinates[k] = Coordinate(points[k], "points[" + std::to_string(k / d) + ", " + std::to_string(k % d) + "]");
    }
    std::vector<double> caller_weights;
    // For other kinds the list stays empty and the weights pointer is never read, even when the
    // caller gave one.
    if (general) {
        for (int j = 0; j < n; ++j) {
            const float w = Coordinate(weights[j], "weights[" + std::to_string(j) + "]");
            if (w < 0.0f) throw kelvani::SolveError("weights[" + std::to_string(j) + "] is negative");
            caller_weights.push_back(w);
        }
    }
    // The file entry's ProcessRecord passes kLenient here, under which unknown words are weighted
    // like "zonoid"; this entry asks for the strict reading.
    const std::vector<double> checked_weights =
        kelvani::CheckedRegionWeights(kind, param, d, n, caller_weights, kelvani::KindWords::kStrict);
    const int limit = max_vertices > 0 ? max_vertices : kDefaultMaxVertices;
    // The region's build is bounded by its vertex limit, not by a solve's limits.
    kelvani::SolveLimits unlimited;
    // The region reads `coordinates` in place, so it must not outlive this function; the shape
    // returned is built while both still exist.
    kelvani::EngineRegion region =
        kelvani::RegionOf(d, coordinates.data(), kelvani::ExactRisingWeights(kind, param, n, checked_weights), unlimited);
    return kelvani::BuildExactRegion(region, static_cast<std::size_t>(limit));
}

// Expects a result fresh from EmptyRegion, since facet_count is counted up from 0. An allocation
// can throw midway; what was stored by then stays reachable from the result for
// kelvani_region_free.
void Fill(const kelvani::ExactRegionShape& shape, kelvani_region_result& result) {
    result.dimension = shape.dimension;
    result.affine_dimension = shape.affine_dimension;
    result.oracle_calls = shape.oracle_calls;
    result.vertices = CopyOut(shape.vertices);
    result.vertex_count = shape.vertex_count();
    result.facets = Allocated<kelvani_region_facet>(shape.facets.size());
    for (const kelvani::RegionFacet& facet : shape.facets) {
        // Counted before it is filled, so that kelvani_region_free releases a facet left half filled.
        kelvani_region_facet& out = result.facets[result.facet_count++];
        out.vertices = CopyOut(facet.vertices);
        out.vertex_count = static_cast<int>(facet.vertices.size());
        out.normal = CopyOut(facet.normal);
        out.h = facet.term;
    }
    // Set last, so a copy that fails partway leaves the error status in place.
    result.status = shape.complete ? KELVANI_REGION_BUILT : KELVANI_REGION_TOO_LARGE;
    result.complete = shape.complete ? 1 : 0;
}

kelvani_region_result EmptyRegion(int status) {
    kelvani_region_result result{};
    result.status = status;
    return result;
}

}  // namespace

// The result is overwritten without being freed, so one still holding an earlier region must go
// through kelvani_region_free first. Exceptions end here and do not reach the C caller.
extern "C" KELVANI_API int kelvani_region(int dimension, int point_count, const double* points, const char* kind,
                                          double alpha, const double* weights, int max_vertices,
                                          kelvani_region_result* result) {
    if (result == nullptr) return KELVANI_REGION_ERROR;
    *result = EmptyRegion(KELVANI_REGION_ERROR);
    try {
        Fill(Build(dimension, point_count, points, kind, alpha, weights, max_vertices), *result);
        // Too large is an outcome and not a failure: the partial hull stays in the result, still
        // to be freed by the caller, and only the text is added.
        if (result->status == KELVANI_REGION_TOO_LARGE) {
            const std::string limit = max_vertices > 0 ? std::to_string(max_vertices) + " vertices, the limit given"
                                                       : std::to_string(kDefaultMaxVertices) +
                                                             " vertices, the default limit (max_vertices = 0)";
            const std::string held =
                result->vertex_count > 0
                    ? "the result holds the hull of the first " + std::to_string(result->vertex_count) +
                          " found, inside the region"
                    : "the result holds no hull: so few vertices do not span the region";
            std::snprintf(result->error, sizeof result->error, "the region has more than %s; %s", limit.c_str(),
                          held.c_str());
        }
    } catch (...) {
        // Freeing comes first because it also clears the error text. The status it keeps may
        // already be a later one than the error status, so it is set again.
        kelvani_region_free(result);
        result->status = KELVANI_REGION_ERROR;
        kelvani::DescribeCurrentFailure(result->error, sizeof result->error);
    }
    return result->status;
}

// The struct itself stays the caller's. Its pointers and counts are cleared and its status kept,
// so a second call frees nothing twice.
extern "C" KELVANI_API void kelvani_region_free(kelvani_region_result* result) {
    if (result == nullptr) return;
    // Each facet's own arrays go before the block that holds their pointers.
    for (int i = 0; i < result->facet_count; ++i) {
        std::free(result->facets[i].vertices);
        std::free(result->facets[i].normal);
    }
    std::free(result->facets);
    std::free(result->vertices);
    *result = EmptyRegion(result->status);
}
