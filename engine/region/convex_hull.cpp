// One qhull context per hull (the reentrant library): coplanar facets merged, qhull's messages kept in
// memory so that a failure is an error with its text, and points joined to the hull under qhull's
// error exit.

#include "engine/region/convex_hull.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <set>
#include <unordered_set>
#include <vector>

#include <libqhull_r/qhull_ra.h>

#include "engine/common/solve_error.h"

namespace kelvani {
namespace {

// qhull writes its messages to a stream; this one keeps them in memory for the error text.
class MessageStream {
public:
    MessageStream() : file_(open_memstream(&text_, &size_)) {}
    ~MessageStream() {
        if (file_ != nullptr) std::fclose(file_);
        std::free(text_);
    }
    MessageStream(const MessageStream&) = delete;
    MessageStream& operator=(const MessageStream&) = delete;

    FILE* file() const { return file_; }
    // The first line qhull wrote.
    std::string FirstLine() {
        if (file_ == nullptr) return "";
        std::fflush(file_);
        const std::string text = text_ != nullptr ? std::string(text_, size_) : std::string();
        return text.substr(0, text.find('\n'));
    }

private:
    char* text_ = nullptr;
    std::size_t size_ = 0;
    FILE* file_;
};

// A qhull context, released when it goes out of scope whatever happened.
class QhullContext {
public:
    explicit QhullContext(FILE* messages) { qh_zero(&qh_, messages); }
    ~QhullContext() {
        qh_freeqhull(&qh_, !qh_ALL);
        int still_long = 0, total_long = 0;
        qh_memfreeshort(&qh_, &still_long, &total_long);
    }
    QhullContext(const QhullContext&) = delete;
    QhullContext& operator=(const QhullContext&) = delete;

    qhT* get() { return &qh_; }
    const qhT* get() const { return &qh_; }

private:
    qhT qh_;
};

// Builds the hull of the m points of k coordinates, read in place, into `qh`. "Pp" keeps qhull's
// precision warnings quiet, as the facets it merges for them are what is wanted.
void BuildInto(qhT* qh, MessageStream& messages, int k, int m, double* points) {
    char options[] = "qhull Pp";
    const int code = qh_new_qhull(qh, k, m, points, False, options, nullptr, messages.file());
    if (code != 0) {
        const std::string message = messages.FirstLine();
        throw SolveError("the convex hull of " + std::to_string(m) + " points in " + std::to_string(k) +
                    " dimensions failed" + (message.empty() ? "" : ": " + message));
    }
}

// Joins the point to the hull where it lies outside: 1 when it did, 0 when the point lies inside or on
// the hull, -1 when qhull failed. qhull leaves by longjmp on a failure, so nothing here has a
// destructor to skip.
int JoinUnderErrorExit(qhT* qh, pointT* point) {
    volatile int joined = 0;
    qh->NOerrexit = False;
    if (setjmp(qh->errexit) == 0) {
        realT distance = 0.0;
        boolT outside = False;
        facetT* facet = qh_findbestfacet(qh, point, !qh_ALL, &distance, &outside);
        if (outside) joined = qh_addpoint(qh, point, facet, False) ? 1 : -1;
    } else {
        joined = -1;
    }
    qh->NOerrexit = True;
    return joined;
}

// The hull in `qh`, each point named by `index_of`.
template <typename IndexOf>
Hull HullOf(const qhT* constant_qh, int k, const IndexOf& index_of) {
    // The FORALL macros read the context through a pointer named qh.
    qhT* qh = const_cast<qhT*>(constant_qh);
    Hull hull;
    vertexT* vertex = nullptr;
    vertexT** vertexp = nullptr;
    FORALLvertices { hull.vertices.push_back(index_of(vertex->point)); }
    facetT* facet = nullptr;
    FORALLfacets {
        HullFacet out;
        out.normal.assign(facet->normal, facet->normal + k);
        out.offset = facet->offset;
        out.id = facet->id;
        FOREACHvertex_(facet->vertices) { out.vertices.push_back(index_of(vertex->point)); }
        std::sort(out.vertices.begin(), out.vertices.end());
        hull.facets.push_back(std::move(out));
    }
    std::sort(hull.vertices.begin(), hull.vertices.end());
    return hull;
}

}  // namespace

struct GrowingHull::Run {
    MessageStream messages;
    QhullContext context{messages.file()};
    std::unordered_set<unsigned> marked;
};

GrowingHull::GrowingHull(int k, const std::vector<double>& points, std::size_t room) : k_(k), points_(points) {
    Build(points.size() / static_cast<std::size_t>(k) + std::max<std::size_t>(room, 1));
}

GrowingHull::~GrowingHull() = default;

void GrowingHull::Build(std::size_t capacity) {
    // The marks by the facets' vertices, for the run that replaces this one.
    std::set<std::vector<int>> marked_vertices;
    if (run_) {
        for (const HullFacet& facet : Current().facets) {
            if (Marked(facet.id)) marked_vertices.insert(facet.vertices);
        }
    }
    std::vector<double> block;
    block.reserve(capacity * static_cast<std::size_t>(k_));
    block.assign(points_.begin(), points_.end());
    auto run = std::make_unique<Run>();
    BuildInto(run->context.get(), run->messages, k_, count(), block.data());
    run_ = std::move(run);
    points_ = std::move(block);  // a move keeps the block where qhull reads it
    if (!marked_vertices.empty()) {
        for (const HullFacet& facet : Current().facets) {
            if (marked_vertices.count(facet.vertices) > 0) Mark(facet.id);
        }
    }
}

bool GrowingHull::Add(const double* point) {
    if (points_.size() + static_cast<std::size_t>(k_) > points_.capacity()) Build(2 * static_cast<std::size_t>(count()) + 1);
    points_.insert(points_.end(), point, point + k_);
    qhT* qh = run_->context.get();
    // The new point is qhull's input's last, so that qhull names it by its place.
    qh->num_points = count();
    const int joined = JoinUnderErrorExit(qh, points_.data() + points_.size() - static_cast<std::size_t>(k_));
    if (joined < 0) {
        const std::string message = run_->messages.FirstLine();
        throw SolveError("adding a point to the convex hull in " + std::to_string(k_) + " dimensions failed" +
                    (message.empty() ? "" : ": " + message));
    }
    return joined == 1;
}

Hull GrowingHull::Current() const {
    qhT* qh = const_cast<qhT*>(run_->context.get());
    return HullOf(qh, k_, [qh](const pointT* point) { return qh_pointid(qh, const_cast<pointT*>(point)); });
}

std::size_t GrowingHull::vertex_count() const { return static_cast<std::size_t>(run_->context.get()->num_vertices); }

void GrowingHull::Mark(unsigned id) { run_->marked.insert(id); }

bool GrowingHull::Marked(unsigned id) const { return run_->marked.count(id) > 0; }

}  // namespace kelvani
