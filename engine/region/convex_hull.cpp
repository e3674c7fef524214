// One qhull run per hull, each in a context of its own (the reentrant library): coplanar facets merged,
// and qhull's messages kept in memory so that a failure is an error with its text.

#include "engine/region/convex_hull.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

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

// A qhull run, released when it goes out of scope whatever happened.
class QhullRun {
public:
    explicit QhullRun(FILE* messages) { qh_zero(&qh_, messages); }
    ~QhullRun() {
        qh_freeqhull(&qh_, !qh_ALL);
        int still_long = 0, total_long = 0;
        qh_memfreeshort(&qh_, &still_long, &total_long);
    }
    QhullRun(const QhullRun&) = delete;
    QhullRun& operator=(const QhullRun&) = delete;

    qhT* get() { return &qh_; }

private:
    qhT qh_;
};

}  // namespace

Hull ConvexHull(int k, const std::vector<double>& points) {
    const int m = static_cast<int>(points.size() / static_cast<std::size_t>(k));
    MessageStream messages;
    QhullRun run(messages.file());
    qhT* qh = run.get();
    // qhull reads the points without changing them (they are not its to free); "Pp" keeps its
    // precision warnings quiet, as the facets it merges for them are what is wanted.
    std::vector<coordT> input(points.begin(), points.end());
    char options[] = "qhull Pp";
    const int code = qh_new_qhull(qh, k, m, input.data(), False, options, nullptr, messages.file());
    if (code != 0) {
        const std::string message = messages.FirstLine();
        throw SolveError("the convex hull of " + std::to_string(m) + " points in " + std::to_string(k) +
                    " dimensions failed" + (message.empty() ? "" : ": " + message));
    }

    Hull hull;
    vertexT* vertex = nullptr;
    vertexT** vertexp = nullptr;
    FORALLvertices { hull.vertices.push_back(qh_pointid(qh, vertex->point)); }
    facetT* facet = nullptr;
    FORALLfacets {
        HullFacet out;
        out.normal.assign(facet->normal, facet->normal + k);
        out.offset = facet->offset;
        FOREACHvertex_(facet->vertices) { out.vertices.push_back(qh_pointid(qh, vertex->point)); }
        std::sort(out.vertices.begin(), out.vertices.end());
        hull.facets.push_back(std::move(out));
    }
    std::sort(hull.vertices.begin(), hull.vertices.end());
    return hull;
}

}  // namespace kelvani
