#include "engine/region/support_oracle.h"

#include <algorithm>
#include <cmath>
#include <execution>
#include <utility>

#include <tbb/parallel_for.h>

#include "geometry/fixed_dimension.h"
#include "kelvani/error.h"

namespace kelvani {
namespace {

// Below this many points one thread is faster than handing out work.
constexpr int kParallelPoints = 50000;
// Ranks summed per chunk of the vertex sum; fixed, so that the sum's rounding does not depend on the
// number of threads.
constexpr std::size_t kSumChunk = 8192;
// Past this many runs of equal weights, one sort of the weighted ranks is cheaper than a selection
// per run.
constexpr std::size_t kMaxSelectedRuns = 24;

template <typename R>
bool Before(const R& a, const R& b) {
    return a.projection < b.projection || (a.projection == b.projection && a.index < b.index);
}

}  // namespace

SupportOracle::SupportOracle(int d, std::vector<double> coordinates, const std::vector<double>& ascending_weights)
    : d_(d), n_(static_cast<int>(ascending_weights.size())), coordinates_(std::move(coordinates)) {
    if (d < 1 || n_ < 1 || coordinates_.size() != static_cast<std::size_t>(n_) * static_cast<std::size_t>(d)) {
        throw Error("the support oracle needs n >= 1 points of d >= 1 coordinates and one weight per point");
    }
    for (int j = 0; j < n_; ++j) {
        double squares = 0.0;
        for (int i = 0; i < d; ++i) squares += point(j)[i] * point(j)[i];
        radius_ = std::max(radius_, std::sqrt(squares));
    }
    for (auto w = ascending_weights.rbegin(); w != ascending_weights.rend() && *w > 0.0; ++w) {
        if (!rank_weights_.empty() && *w != rank_weights_.back()) run_ends_.push_back(rank_weights_.size());
        rank_weights_.push_back(*w);
    }
    run_ends_.push_back(rank_weights_.size());
    ranked_.resize(static_cast<std::size_t>(n_));
    negated_.resize(static_cast<std::size_t>(d));
}

void SupportOracle::Project(const double* y) {
    WithFixedDimension(d_, [&](auto fixed) {
        constexpr int D = decltype(fixed)::value;
        const int d = D > 0 ? D : d_;
        const auto project = [&](int begin, int end) {
            for (int j = begin; j < end; ++j) {
                const double* x = point(j);
                double p = 0.0;
                for (int i = 0; i < d; ++i) p += x[i] * y[i];
                ranked_[static_cast<std::size_t>(j)] = {p, static_cast<std::uint32_t>(j)};
            }
        };
        if (n_ < kParallelPoints) {
            project(0, n_);
        } else {
            tbb::parallel_for(tbb::blocked_range<int>(0, n_, 16384),
                              [&](const tbb::blocked_range<int>& r) { project(r.begin(), r.end()); });
        }
    });
}

// Puts the weighted ranks in place: the k smallest projections first, and every run of equal weights
// holding exactly the projections of its ranks.
void SupportOracle::Order() {
    const auto by_rank = [](const Ranked& a, const Ranked& b) { return Before(a, b); };
    const auto begin = ranked_.begin();
    const std::size_t k = rank_weights_.size();
    if (k < ranked_.size()) std::nth_element(begin, begin + static_cast<std::ptrdiff_t>(k), ranked_.end(), by_rank);
    if (run_ends_.size() <= kMaxSelectedRuns) {
        std::size_t start = 0;
        for (std::size_t run = 0; run + 1 < run_ends_.size(); ++run) {
            const auto from = begin + static_cast<std::ptrdiff_t>(start);
            const auto at = begin + static_cast<std::ptrdiff_t>(run_ends_[run]);
            std::nth_element(from, at, begin + static_cast<std::ptrdiff_t>(k), by_rank);
            start = run_ends_[run];
        }
    } else if (k >= static_cast<std::size_t>(kParallelPoints)) {
        std::sort(std::execution::par, begin, begin + static_cast<std::ptrdiff_t>(k), by_rank);
    } else {
        std::sort(begin, begin + static_cast<std::ptrdiff_t>(k), by_rank);
    }
}

// sum_r w[r] p[r] and sum_r w[r] x[r] over the weighted ranks, chunk by chunk.
double SupportOracle::Sum(double* vertex) const {
    const std::size_t k = rank_weights_.size();
    const std::size_t chunks = (k + kSumChunk - 1) / kSumChunk;
    const std::size_t width = static_cast<std::size_t>(d_) + 1;
    std::vector<double> partial(chunks * width, 0.0);
    WithFixedDimension(d_, [&](auto fixed) {
        constexpr int D = decltype(fixed)::value;
        const int d = D > 0 ? D : d_;
        const auto sum_chunk = [&](std::size_t chunk) {
            double* out = &partial[chunk * width];
            const std::size_t end = std::min(k, (chunk + 1) * kSumChunk);
            for (std::size_t r = chunk * kSumChunk; r < end; ++r) {
                const double w = rank_weights_[r];
                const double* x = point(static_cast<int>(ranked_[r].index));
                out[0] += w * ranked_[r].projection;
                for (int i = 0; i < d; ++i) out[i + 1] += w * x[i];
            }
        };
        if (k < static_cast<std::size_t>(kParallelPoints)) {
            for (std::size_t chunk = 0; chunk < chunks; ++chunk) sum_chunk(chunk);
        } else {
            tbb::parallel_for(std::size_t{0}, chunks, sum_chunk);
        }
    });
    double value = 0.0;
    std::fill(vertex, vertex + d_, 0.0);
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
        value += partial[chunk * width];
        for (int i = 0; i < d_; ++i) vertex[i] += partial[chunk * width + 1 + static_cast<std::size_t>(i)];
    }
    return value;
}

double SupportOracle::Lowest(const double* y, double* vertex) {
    ++calls_;
    Project(y);
    Order();
    return Sum(vertex);
}

double SupportOracle::Highest(const double* y, double* vertex) {
    for (int i = 0; i < d_; ++i) negated_[static_cast<std::size_t>(i)] = -y[i];
    return -Lowest(negated_.data(), vertex);
}

}  // namespace kelvani
