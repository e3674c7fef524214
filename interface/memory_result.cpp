// Filling and freeing the caller's kelvani_result: every array malloc'ed so that ReleaseResult frees it
// with std::free, the outcome as the C status codes, and each facet counted before it is filled, so that
// an allocation failing part-way leaves nothing unfreed.

#include "interface/memory_result.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cstddef>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "interface/outcome_codes.h"

namespace kelvani {
namespace {

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// A malloc'ed copy of the values as doubles: the caller frees it with std::free, as ReleaseResult does.
template <typename Real>
double* CopyOut(const std::vector<Real>& values) {
    if (values.empty()) return nullptr;
    auto* copy = static_cast<double*>(std::malloc(values.size() * sizeof(double)));
    if (copy == nullptr) throw std::bad_alloc();
    std::copy(values.begin(), values.end(), copy);
    return copy;
}

// CopyOut, the values released once copied: with d in the millions the outcome's arrays and the
// result's would otherwise be held twice.
double* HandedOut(std::vector<double>& values) {
    double* const copy = CopyOut(values);
    std::vector<double>().swap(values);
    return copy;
}

// The vertices (d entries each) one after another in one malloc'ed array, each released once copied.
double* HandedOut(std::vector<std::vector<double>>& vertices, int dimension) {
    if (vertices.empty()) return nullptr;
    const auto d = static_cast<std::size_t>(dimension);
    auto* copy = static_cast<double*>(std::malloc(vertices.size() * d * sizeof(double)));
    if (copy == nullptr) throw std::bad_alloc();
    for (std::size_t k = 0; k < vertices.size(); ++k) {
        std::copy(vertices[k].begin(), vertices[k].end(), copy + k * d);
        std::vector<double>().swap(vertices[k]);
    }
    vertices.clear();
    return copy;
}

void FillFacet(const FacetRecord& facet, int dimension, kelvani_facet& out) {
    out.normal = CopyOut(facet.normal);
    out.h = facet.h;
    if (facet.corners.empty()) return;
    out.corners = CopyOut(facet.corners);
    out.corner_count = static_cast<int>(facet.corners.size() / static_cast<std::size_t>(dimension));
}

// Copies `text` into `buffer`, cut to fit and terminated.
template <std::size_t size>
void CopyText(const std::string& text, char (&buffer)[size]) {
    const std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

}  // namespace

kelvani_result EmptyResult(int status) {
    kelvani_result result{};
    result.status = status;
    result.objective_value = kNotANumber;
    result.h = kNotANumber;
    result.lower_bound = kNotANumber;
    result.upper_bound = kNotANumber;
    return result;
}

void FillResult(Outcome&& outcome, int dimension, kelvani_result& result) {
    result.status = MemoryStatus(outcome);
    result.dimension = dimension;
    result.passes = outcome.passes;
    result.oracle_calls = outcome.oracle_calls;
    result.sample_calls = outcome.sample_calls;
    result.iterations = outcome.iterations;
    result.solve_seconds = outcome.times.elapsed_seconds;
    if (outcome.ending != Ending::kSolved) {
        CopyText(outcome.message, result.error);
        result.lower_bound = outcome.lower_bound;
        result.upper_bound = outcome.upper_bound;
        return;
    }
    CopyText(outcome.certificate, result.certificate);
    result.ray_point = HandedOut(outcome.ray_point);
    result.vertices = HandedOut(outcome.vertices, dimension);
    result.vertex_weights = CopyOut(outcome.vertex_weights);
    result.vertex_count = static_cast<int>(outcome.vertex_weights.size());
    result.direction = HandedOut(outcome.direction);
    if (outcome.status != kOptimal) return;
    result.x = HandedOut(outcome.x);
    result.objective_value = outcome.objective_value;
    result.normal = HandedOut(outcome.normal);
    result.h = outcome.h;
    if (outcome.facets.empty()) return;

    auto* kept = static_cast<kelvani_facet*>(std::calloc(outcome.facets.size(), sizeof(kelvani_facet)));
    if (kept == nullptr) throw std::bad_alloc();
    result.facets = kept;
    // Counted before it is filled, so that ReleaseResult frees a facet left half filled.
    for (const FacetRecord& facet : outcome.facets) FillFacet(facet, dimension, result.facets[result.facet_count++]);
}

void ReleaseResult(kelvani_result& result) {
    for (int i = 0; i < result.facet_count; ++i) {
        std::free(result.facets[i].normal);
        std::free(result.facets[i].corners);
    }
    std::free(result.facets);
    std::free(result.x);
    std::free(result.normal);
    std::free(result.ray_point);
    std::free(result.vertices);
    std::free(result.vertex_weights);
    std::free(result.direction);
    result = EmptyResult(result.status);
}

}  // namespace kelvani
