// The span's factorisations: Householder QR of the rows [1, a_j] chunk by chunk (or, with n <= d, of
// the d x n matrix of the points first), then a column-pivoted QR of the centred triangle for the rank
// and the basis, and the triangles of the cloud's coordinates in the affine hull and the linear span.
// Every factorisation is Eigen's Householder reflections driven column by column, so that the limits are
// polled between columns; every sum runs in a fixed order, so the span is the same for any thread count.

#include "engine/solve/span_presolve.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include <Eigen/Dense>

#include "engine/common/large_pages.h"
#include "engine/region/side_by_side.h"
#include "geometry/dot.h"

namespace kelvani {
namespace {

using Matrix = Eigen::MatrixXd;
using Vector = Eigen::VectorXd;
using Index = Eigen::Index;

constexpr double kUnitRoundoff = 0x1p-53;
// A direction along which the cloud spreads (root mean square) less than this many roundings of its
// radius, times min(n, d) + 1, counts as absent: the data's own rounding, and the factorisations', is
// of that order, so no digit of the given numbers tells such a cloud from a flat one.
constexpr double kFlatRoundings = 32.0;
// Rows of a chunk of the factorisation: at most kChunkRows and about kChunkEntries entries, never fewer
// than its columns. A function of d alone, so that each chunk's triangle is the same for any thread count.
constexpr std::size_t kChunkRows = 16384;
constexpr std::size_t kChunkEntries = std::size_t{1} << 20;
// Chunks factorised side by side before their triangles are folded into the running one: about
// kGroupEntries entries, at most kMostGroupChunks.
constexpr std::size_t kGroupEntries = std::size_t{1} << 23;
constexpr std::size_t kMostGroupChunks = 32;

// Entries a reflector is applied to between two polls: a few milliseconds of work.
constexpr Index kEntriesPerPoll = Index{1} << 21;
// Entries written between two polls where a matrix is filled or copied: about one large page.
constexpr Index kEntriesPerBand = Index{1} << 18;

// A rows x columns matrix, its entries not yet written, in large pages where the system offers them
// (engine/common/large_pages.h): at thousands of dimensions the factorisations hold matrices of
// hundreds of megabytes.
Matrix LargeMatrix(Index rows, Index columns) {
    Matrix matrix(rows, columns);
    AdviseLargePages(matrix.data(), static_cast<std::size_t>(matrix.size()) * sizeof(double));
    return matrix;
}

// Columns of a band of `rows` rows written between two polls (each band about a large page, so that a
// first write faults at most a few pages between polls).
Index BandColumns(Index rows) { return std::max<Index>(1, kEntriesPerBand / std::max<Index>(rows, 1)); }

// to = from, band by band of columns with a poll between them.
template <typename To, typename From>
void CopyPolled(To&& to, const From& from, const SolveLimits& limits) {
    const Index band = BandColumns(from.rows());
    for (Index first = 0; first < from.cols(); first += band) {
        limits.Poll();
        const Index columns = std::min(band, from.cols() - first);
        to.middleCols(first, columns) = from.middleCols(first, columns);
    }
}

// The upper triangle (zeros below the diagonal) of a's first `kept` rows, band by band.
Matrix UpperOf(const Matrix& a, Index kept, const SolveLimits& limits) {
    Matrix triangle = LargeMatrix(kept, a.cols());
    CopyPolled(triangle, a.topRows(kept), limits);
    for (Index j = 0; j + 1 < std::min(kept, a.cols()); ++j) {
        if (j % BandColumns(kept) == 0) limits.Poll();
        triangle.col(j).tail(kept - j - 1).setZero();
    }
    return triangle;
}

// Applies the reflector of column k (its essential part below a(k, k), coefficient tau) to the columns
// after k, in blocks of columns with a poll between them; each column's update is its own, so the
// blocks leave the same numbers as one application would.
void ReflectRest(Matrix& a, Index k, double tau, Vector& workspace, const SolveLimits& limits) {
    const Index m = a.rows();
    const Index c = a.cols();
    const Index block = std::max<Index>(1, kEntriesPerPoll / std::max<Index>(1, m - k));
    for (Index first = k + 1; first < c; first += block) {
        const Index columns = std::min(block, c - first);
        a.block(k, first, m - k, columns).applyHouseholderOnTheLeft(a.col(k).tail(m - k - 1), tau, workspace.data());
        if (first + columns < c) limits.Poll();
    }
}

// Householder QR in place: a (m x c) = Q R, with R in the upper triangle of a's first min(m, c) rows
// and the reflectors' essential parts below it, their coefficients in `taus`. Polls before every column
// and between blocks of a column's reflection.
void Triangularise(Matrix& a, Vector& taus, const SolveLimits& limits) {
    const Index m = a.rows();
    const Index c = a.cols();
    const Index steps = std::min(m, c);
    taus.resize(steps);
    Vector workspace(std::max<Index>(c, 1));
    for (Index k = 0; k < steps; ++k) {
        limits.Poll();
        double beta = 0.0;
        a.col(k).tail(m - k).makeHouseholderInPlace(taus(k), beta);
        a(k, k) = beta;
        ReflectRest(a, k, taus(k), workspace, limits);
    }
}

// The upper triangle (or trapezoid) R of a, min(rows, columns) x columns.
Matrix TriangleOf(Matrix a, const SolveLimits& limits) {
    Vector taus;
    Triangularise(a, taus, limits);
    return UpperOf(a, std::min(a.rows(), a.cols()), limits);
}

// Householder QR with column pivoting, a P = Q R: at every step the remaining column of the largest
// norm (the first of equal ones) comes next, so |R_kk| does not increase with k.
struct PivotedQr {
    Matrix factored;
    Vector taus;
};

PivotedQr PivotedTriangle(Matrix a, const SolveLimits& limits) {
    const Index m = a.rows();
    const Index c = a.cols();
    const Index steps = std::min(m, c);
    PivotedQr qr;
    qr.taus.resize(steps);
    Vector workspace(std::max<Index>(c, 1));
    for (Index k = 0; k < steps; ++k) {
        limits.Poll();
        Index best = k;
        double best_norm = -1.0;
        const Index per_poll = std::max<Index>(1, kEntriesPerPoll / std::max<Index>(1, m - k));
        for (Index j = k; j < c; ++j) {
            if (j > k && (j - k) % per_poll == 0) limits.Poll();
            const double norm = a.col(j).tail(m - k).squaredNorm();
            if (norm > best_norm) {
                best = j;
                best_norm = norm;
            }
        }
        if (best != k) a.col(k).swap(a.col(best));
        double beta = 0.0;
        a.col(k).tail(m - k).makeHouseholderInPlace(qr.taus(k), beta);
        a(k, k) = beta;
        ReflectRest(a, k, qr.taus(k), workspace, limits);
    }
    qr.factored = std::move(a);
    return qr;
}

// vectors = Q vectors for the reflectors of `factored` (Q = H_0 H_1 ... H_(s-1)): the reflectors applied
// from the last to the first, each in blocks of columns with a poll between them, as the sequence's own
// unblocked product applies them.
template <typename Vectors>
void ApplyQ(const Matrix& factored, const Vector& taus, Vectors&& vectors, const SolveLimits& limits) {
    const Index m = factored.rows();
    const Index c = vectors.cols();
    if (c == 0) return;
    Vector workspace(c);
    for (Index k = taus.size(); k-- > 0;) {
        const Index block = std::max<Index>(1, kEntriesPerPoll / std::max<Index>(1, m - k));
        for (Index first = 0; first < c; first += block) {
            limits.Poll();
            const Index columns = std::min(block, c - first);
            vectors.block(k, first, m - k, columns)
                .applyHouseholderOnTheLeft(factored.col(k).tail(m - k - 1), taus(k), workspace.data());
        }
    }
}

// The first `columns` columns of the rows x rows identity, band by band.
Matrix IdentityColumns(Index rows, Index columns, const SolveLimits& limits) {
    Matrix identity = LargeMatrix(rows, columns);
    const Index band = BandColumns(rows);
    for (Index first = 0; first < columns; first += band) {
        limits.Poll();
        const Index width = std::min(band, columns - first);
        identity.middleCols(first, width).setZero();
        for (Index j = first; j < first + width; ++j) identity(j, j) = 1.0;
    }
    return identity;
}

// A copy of `from` in large pages, band by band.
template <typename From>
Matrix PolledCopy(const From& from, const SolveLimits& limits) {
    Matrix copy = LargeMatrix(from.rows(), from.cols());
    CopyPolled(copy, from, limits);
    return copy;
}

// The triangle of the rows [1, p_j] for the n points p_j of f coordinates that point(j, i) gives,
// factorised in fixed chunks side by side and folded into one triangle in chunk order.
template <typename Coordinate>
Matrix CloudTriangle(std::size_t f, std::size_t n, const Coordinate& point, SolveLimits& limits) {
    const std::size_t columns = f + 1;
    const std::size_t rows = std::max(columns, std::min(kChunkRows, kChunkEntries / columns));
    const FixedChunks split{n, rows};
    const std::size_t group = std::clamp<std::size_t>(kGroupEntries / (rows * columns), 1, kMostGroupChunks);
    const std::size_t at_once = std::min(group, split.chunks());
    limits.Claim(BytesOf(at_once, (std::min(rows, n) + 2 * columns) * columns * sizeof(double)),
                 "the factorisation of the data's span");
    std::vector<Matrix> triangles(group);
    Matrix running(0, static_cast<Index>(columns));
    for (std::size_t first = 0; first < split.chunks(); first += group) {
        const std::size_t last = std::min(split.chunks(), first + group);
        ForEachIndex(last - first, n >= static_cast<std::size_t>(kSideBySidePoints), [&](std::size_t slot) {
            const std::size_t chunk = first + slot;
            const auto block_rows = static_cast<Index>(split.end(chunk) - split.begin(chunk));
            Matrix block = LargeMatrix(block_rows, static_cast<Index>(columns));
            block.col(0).setOnes();
            // Band by band of columns, so that the first writes of a new block fault a few pages
            // between polls.
            const auto band = static_cast<std::size_t>(BandColumns(block_rows));
            for (std::size_t low = 0; low < f; low += band) {
                limits.Poll();
                const std::size_t high = std::min(f, low + band);
                for (std::size_t j = split.begin(chunk); j < split.end(chunk); ++j) {
                    const auto r = static_cast<Index>(j - split.begin(chunk));
                    for (std::size_t i = low; i < high; ++i) block(r, static_cast<Index>(i + 1)) = point(j, i);
                }
            }
            triangles[slot] = TriangleOf(std::move(block), limits);
        });
        limits.Poll();
        Index stacked_rows = running.rows();
        for (std::size_t slot = 0; slot < last - first; ++slot) stacked_rows += triangles[slot].rows();
        Matrix stacked = LargeMatrix(stacked_rows, static_cast<Index>(columns));
        CopyPolled(stacked.topRows(running.rows()), running, limits);
        Index at = running.rows();
        for (std::size_t slot = 0; slot < last - first; ++slot) {
            CopyPolled(stacked.middleRows(at, triangles[slot].rows()), triangles[slot], limits);
            at += triangles[slot].rows();
        }
        running = TriangleOf(std::move(stacked), limits);
    }
    return running;
}

// The span in the coordinates the triangle r0 of the rows [1, p_j] was formed in (f of them): the
// centre, the affine basis and offset, and the two coordinate triangles.
struct FrameSpan {
    // The norm of the centred points' parts outside the affine hull, over all of them.
    double left_out = 0.0;
    Vector centre;
    Matrix affine_basis;  // f x k_a
    Matrix affine_triangle;
    Vector offset_direction;  // f entries, or none
    double offset = 0.0;
    Matrix linear_basis;  // f x k_l
    Matrix linear_triangle;
};

// The k x k triangle of the coordinates (r0's rows) times `basis`.
// The product is formed in bands of its columns with a poll between them: at thousands of dimensions
// the whole product is seconds of work.
template <typename Rows>
Matrix CoordinateTriangle(const Rows& rows, const Matrix& basis, const SolveLimits& limits) {
    if (basis.cols() == 0) return Matrix(0, 0);
    Matrix product = LargeMatrix(rows.rows(), basis.cols());
    const Index band = std::max<Index>(1, kEntriesPerPoll / std::max<Index>(1, rows.rows() * rows.cols()));
    for (Index first = 0; first < basis.cols(); first += band) {
        limits.Poll();
        const Index columns = std::min(band, basis.cols() - first);
        product.middleCols(first, columns).noalias() = rows * basis.middleCols(first, columns);
    }
    const Matrix triangle = TriangleOf(std::move(product), limits);
    if (triangle.rows() == basis.cols()) return triangle;
    // Fewer rows than columns: the trapezoid's rows on top of zeros.
    Matrix square = Matrix::Zero(basis.cols(), basis.cols());
    square.topRows(triangle.rows()) = triangle;
    return square;
}

FrameSpan SpanOfTriangle(const Matrix& r0, std::size_t n, double flat_spread, const SolveLimits& limits) {
    const Index f = r0.cols() - 1;
    FrameSpan span;
    // [1, P] = Q r0: Q's first column is 1 / r0(0, 0), so the centre is r0's first row over r0(0, 0), and
    // the other columns of Q, orthogonal to 1, carry the centred points: their triangle is the rest.
    span.centre = r0.row(0).tail(f).transpose() / r0(0, 0);
    const Matrix centred = PolledCopy(r0.bottomRightCorner(r0.rows() - 1, f), limits);
    const double flat_triangle = flat_spread * std::sqrt(static_cast<double>(n));

    Index rank = 0;
    Matrix basis(f, 0);
    if (centred.rows() > 0) {
        // The row space of the centred triangle: the leading columns of the pivoted QR of its transpose.
        const PivotedQr qr = PivotedTriangle(PolledCopy(centred.transpose(), limits), limits);
        const Index steps = qr.taus.size();
        while (rank < steps && std::fabs(qr.factored(rank, rank)) > flat_triangle) ++rank;
        basis = IdentityColumns(f, rank, limits);
        ApplyQ(qr.factored, qr.taus, basis, limits);
        // The rows of the triangle past the rank hold the centred points' parts outside the hull.
        span.left_out = qr.factored.bottomRightCorner(qr.factored.rows() - rank, qr.factored.cols() - rank)
                            .triangularView<Eigen::Upper>()
                            .toDenseMatrix()
                            .norm();
    }
    span.affine_basis = PolledCopy(basis, limits);
    span.affine_triangle = CoordinateTriangle(centred, basis, limits);

    if (rank < f) {
        // The centre's part outside the hull's directions, taken twice for orthogonality.
        Vector outside = span.centre;
        for (int pass = 0; pass < 2; ++pass) outside -= basis * (basis.transpose() * outside);
        const double offset = outside.norm();
        if (offset > flat_spread) {
            span.offset = offset;
            span.offset_direction = outside / offset;
        }
    }
    span.linear_basis = std::move(basis);
    if (span.offset_direction.size() > 0) {
        span.linear_basis.conservativeResize(f, rank + 1);
        span.linear_basis.col(rank) = span.offset_direction;
    }
    span.linear_triangle = CoordinateTriangle(r0.rightCols(f), span.linear_basis, limits);
    return span;
}

// Writes the frame's vectors (f entries each, the columns of `vectors`) in the data's d coordinates
// into `out` (d x columns, one vector after another).
using Lift = std::function<void(const Matrix& vectors, std::vector<double>& out)>;

CloudSpan InData(int d, std::size_t n, double flat_spread, const FrameSpan& frame, const Lift& lift) {
    CloudSpan span;
    span.d = d;
    span.n = n;
    span.flat_spread = flat_spread;
    span.distance_bound = frame.left_out;
    const Vector diagonal = frame.linear_triangle.diagonal().cwiseAbs();
    span.well_spread = frame.affine_basis.cols() == d && diagonal.size() > 0 &&
                       diagonal.minCoeff() >= kWellSpread * diagonal.maxCoeff();
    if (span.well_spread) return span;
    SpanCoordinates& coordinates = span.coordinates;
    coordinates.d = d;
    coordinates.root_n = std::sqrt(static_cast<double>(n));
    const bool on_hull = frame.offset_direction.size() > 0;
    const Matrix& basis = on_hull ? frame.affine_basis : frame.linear_basis;
    const Matrix& triangle = on_hull ? frame.affine_triangle : frame.linear_triangle;
    coordinates.k = static_cast<int>(basis.cols());
    lift(basis, coordinates.basis);
    coordinates.triangle.assign(triangle.data(), triangle.data() + triangle.size());
    if (on_hull) {
        lift(frame.centre, coordinates.origin);
        lift(frame.offset_direction, span.offset_direction);
        span.offset = frame.offset;
    }
    return span;
}

}  // namespace

// ---- Coordinates in a span ----

namespace {

Eigen::Map<const Matrix> BasisOf(const SpanCoordinates& s) { return {s.basis.data(), s.d, s.k}; }
Eigen::Map<const Matrix> TriangleMap(const SpanCoordinates& s) { return {s.triangle.data(), s.k, s.k}; }
std::vector<double> Entries(const Vector& v) { return std::vector<double>(v.data(), v.data() + v.size()); }

}  // namespace

std::vector<double> SpanCoordinates::Outside(const double* v) const {
    std::vector<double> entries(v, v + d);
    Eigen::Map<Vector> outside(entries.data(), d);
    for (int pass = 0; pass < 2 && k > 0; ++pass) outside -= BasisOf(*this) * (BasisOf(*this).transpose() * outside);
    return entries;
}

std::vector<double> SpanCoordinates::OfDirection(const double* v) const {
    // z = sqrt(n) T^-T V^T v: T^T z = sqrt(n) V^T v.
    Vector inside = BasisOf(*this).transpose() * Eigen::Map<const Vector>(v, d);
    inside *= root_n;
    TriangleMap(*this).transpose().triangularView<Eigen::Lower>().solveInPlace(inside);
    return Entries(inside);
}

std::vector<double> SpanCoordinates::Coordinates(const double* a) const {
    if (origin.empty()) return OfDirection(a);
    Vector relative = Eigen::Map<const Vector>(a, d) - Eigen::Map<const Vector>(origin.data(), d);
    return OfDirection(relative.data());
}

// The vectors of d entries below are formed in place in the vector returned: with d in the millions a
// second copy would be the size of a data point's column.
std::vector<double> SpanCoordinates::Multiplier(const double* y) const {
    // P y = sqrt(n) V T^-1 y.
    Vector solved = Eigen::Map<const Vector>(y, k);
    TriangleMap(*this).triangularView<Eigen::Upper>().solveInPlace(solved);
    std::vector<double> multiplier(static_cast<std::size_t>(d));
    Eigen::Map<Vector>(multiplier.data(), d).noalias() = BasisOf(*this) * (root_n * solved);
    return multiplier;
}

std::vector<double> SpanCoordinates::Point(const double* z) const {
    const Vector along = TriangleMap(*this).transpose().triangularView<Eigen::Lower>() * Eigen::Map<const Vector>(z, k);
    std::vector<double> point(static_cast<std::size_t>(d));
    Eigen::Map<Vector> entries(point.data(), d);
    entries.noalias() = BasisOf(*this) * (along / root_n);
    if (!origin.empty()) entries += Eigen::Map<const Vector>(origin.data(), d);
    return point;
}

double SpanCoordinates::SpreadRatio() const {
    const Vector diagonal = TriangleMap(*this).diagonal().cwiseAbs();
    if (diagonal.size() == 0 || !(diagonal.minCoeff() > 0.0)) return 1.0;
    return diagonal.maxCoeff() / diagonal.minCoeff();
}

std::vector<double> CloudSpan::OutsideLinearSpan(const double* v) const {
    if (!on_affine_hull()) return coordinates.Outside(v);
    // The hull's directions and the offset direction, orthonormal together: both parts taken off,
    // twice for orthogonality.
    std::vector<double> outside(v, v + d);
    const Eigen::Map<const Vector> e(offset_direction.data(), d);
    for (int pass = 0; pass < 2; ++pass) {
        Eigen::Map<Vector> rest(outside.data(), d);
        if (coordinates.k > 0) rest -= BasisOf(coordinates) * (BasisOf(coordinates).transpose() * rest);
        rest -= e * e.dot(rest);
    }
    return outside;
}

CloudSpan FindSpan(int d, const double* points, std::size_t n, const std::vector<double>& scales, double radius,
                   SolveLimits& limits) {
    const auto size = static_cast<std::size_t>(d);
    const double flat_spread =
        kFlatRoundings * static_cast<double>(std::min(n, size) + 1) * kUnitRoundoff * radius;
    const auto scaled = [&](std::size_t j, std::size_t i) { return points[j * size + i] / scales[i]; };
    if (n > size) {
        const Matrix r0 = CloudTriangle(size, n, scaled, limits);
        return InData(d, n, flat_spread, SpanOfTriangle(r0, n, flat_spread, limits),
                      [](const Matrix& vectors, std::vector<double>& out) {
                          out.assign(vectors.data(), vectors.data() + vectors.size());
                      });
    }
    // n <= d: the points' own span first. Their d x n matrix A^T = Q R, so point j is Q times column j
    // of R, and the span is found among the n coordinates of R's columns, then lifted by Q.
    limits.Claim(BytesOf(size, n * sizeof(double)), "the frame of the data's span");
    Matrix frame(static_cast<Index>(size), static_cast<Index>(n));
    for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t i = 0; i < size; ++i) frame(static_cast<Index>(i), static_cast<Index>(j)) = scaled(j, i);
    }
    Vector taus;
    Triangularise(frame, taus, limits);
    const Matrix r = frame.topRows(static_cast<Index>(n)).triangularView<Eigen::Upper>();
    const Matrix r0 = CloudTriangle(n, n, [&](std::size_t j, std::size_t i) {
        return r(static_cast<Index>(i), static_cast<Index>(j));
    }, limits);
    const Lift lift = [&](const Matrix& vectors, std::vector<double>& out) {
        limits.Claim(BytesOf(size, static_cast<std::size_t>(vectors.cols()) * sizeof(double)), "a basis of the data's span");
        out.assign(size * static_cast<std::size_t>(vectors.cols()), 0.0);
        if (vectors.cols() == 0) return;
        Eigen::Map<Matrix> lifted(out.data(), static_cast<Index>(size), vectors.cols());
        lifted.topRows(vectors.rows()) = vectors;
        ApplyQ(frame, taus, lifted, limits);
    };
    return InData(d, n, flat_spread, SpanOfTriangle(r0, n, flat_spread, limits), lift);
}

}  // namespace kelvani
