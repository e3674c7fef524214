// kelvani.region: the exact trimmed region of a cloud as numpy arrays.
//
//     region = kelvani.region(points, kind="zonoid", alpha=0.5, weights=None, max_vertices=0)
//     region.vertices   (m, d) float64        region.normals  (f, d) float64, unit, outward
//     region.facets     f int32 arrays        region.terms    (f,) float64: normals . a + terms <= 0
//     region.complete   False when the build stopped at max_vertices: the hull of the vertices found
//
// A region past max_vertices comes back as that partial hull with a kelvani.IncompleteRegionWarning
// saying the limit. Points are read as doubles; the build runs with the GIL released.
#include "python/region_binding.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "kelvani/kelvani.h"

namespace py = pybind11;

namespace {

using DoubleArray = py::array_t<double, py::array::c_style | py::array::forcecast>;
using IndexArray = py::array_t<int>;

// Raises kelvani.Error, registered by the module.
[[noreturn]] void Raise(const std::string& message) {
    // The class is looked up at the time of the raise, and the exception thrown next picks up the
    // Python error set here. Both steps need the GIL.
    PyErr_SetString(py::module_::import("kelvani").attr("Error").ptr(), message.c_str());
    throw py::error_already_set();
}

// Facet i is described by facets[i], row i of normals and terms[i] together, so the three must
// keep the same order and length. Facets may differ in their number of vertices, hence a list of
// arrays rather than one table.
struct Region {
    DoubleArray vertices;
    std::vector<IndexArray> facets;
    DoubleArray normals;
    DoubleArray terms;
    int affine_dimension = 0;
    int oracle_calls = 0;
    bool complete = true;

    // Reads shape(1), so vertices must be two-dimensional, as Convert makes it. Completeness is
    // mentioned only when it is false.
    std::string repr() const {
        return "Region(d=" + std::to_string(vertices.shape(1)) + ", vertices=" + std::to_string(vertices.shape(0)) +
               ", facets=" + std::to_string(facets.size()) + ", affine_dimension=" + std::to_string(affine_dimension) +
               (complete ? "" : ", complete=False") + ")";
    }
};

// Frees the library's result on every way out of BuildRegion, including the exceptions thrown
// after the build. Copying is deleted because two owners would free the same arrays twice.
class OwnedRegion {
public:
    OwnedRegion() = default;
    ~OwnedRegion() { kelvani_region_free(&raw_); }
    OwnedRegion(const OwnedRegion&) = delete;
    OwnedRegion& operator=(const OwnedRegion&) = delete;
    kelvani_region_result& raw() { return raw_; }

private:
    // Zeroed from the start, so the destructor never hands over indeterminate pointers.
    kelvani_region_result raw_{};
};

// Copies everything into numpy arrays, so the result shares no memory with raw, which may be freed
// afterwards. It creates Python objects and so needs the GIL.
Region Convert(const kelvani_region_result& raw) {
    const py::ssize_t d = raw.dimension;
    const py::ssize_t f = raw.facet_count;
    Region region;
    region.complete = raw.complete != 0;
    region.affine_dimension = raw.affine_dimension;
    region.oracle_calls = raw.oracle_calls;
    region.vertices = DoubleArray({static_cast<py::ssize_t>(raw.vertex_count), d});
    // size() is vertex_count * d, and both sides are row after row, so one flat copy fills the
    // table.
    std::copy(raw.vertices, raw.vertices + region.vertices.size(), region.vertices.mutable_data());
    region.normals = DoubleArray({f, d});
    region.terms = DoubleArray({f});
    for (py::ssize_t i = 0; i < f; ++i) {
        const kelvani_region_facet& facet = raw.facets[i];
        // The entries are row numbers in region.vertices, so the vertex rows must keep the
        // library's order.
        IndexArray indices(facet.vertex_count);
        std::copy(facet.vertices, facet.vertices + facet.vertex_count, indices.mutable_data());
        region.facets.push_back(std::move(indices));
        // The address of row i's first entry; the d numbers of the row follow it without gaps.
        std::copy(facet.normal, facet.normal + d, region.normals.mutable_data(i, 0));
        region.terms.mutable_at(i) = facet.h;
    }
    return region;
}

Region BuildRegion(const DoubleArray& points, const std::string& kind, double alpha,
                   const std::optional<DoubleArray>& weights, int max_vertices) {
    if (points.ndim() != 2) Raise("points must be an array of shape (n, d), one point a row");
    // Checked before the casts to int below, which would otherwise cut a larger shape to a wrong
    // number.
    if (points.shape(0) > INT_MAX || points.shape(1) > INT_MAX) Raise("the cloud is too large");
    const int n = static_cast<int>(points.shape(0));
    const int d = static_cast<int>(points.shape(1));
    // The build reads this copy, not the numpy array, because other Python threads may change the
    // array while the GIL is released.
    const std::vector<double> rows(points.data(), points.data() + points.size());
    std::vector<double> caller_weights;
    if (weights) {
        // Tested before the copy below, which reads n entries.
        if (weights->ndim() != 1 || weights->shape(0) != n) {
            Raise("weights must hold one weight per point: " + std::to_string(n) + " points");
        }
        caller_weights.assign(weights->data(), weights->data() + n);
    }
    OwnedRegion owned;
    {
        // The braces limit the release to the library call, which works on C++ data alone. The GIL
        // is held again at the closing brace, before the warnings, errors and arrays that need it.
        py::gil_scoped_release released;
        kelvani_region(d, n, rows.data(), kind.c_str(), alpha, weights ? caller_weights.data() : nullptr, max_vertices,
                       &owned.raw());
    }
    // Reaching the limit is not a failure: after the warning, control goes on to Convert and the
    // partial hull is returned.
    if (owned.raw().status == KELVANI_REGION_TOO_LARGE) {
        // A warning, which a caller's filter may turn into an error.
        const py::object category = py::module_::import("kelvani").attr("IncompleteRegionWarning");
        // Nonzero means that a filter turned the warning into an exception, which is already set
        // and only has to be passed on. Stack level 1 places the warning at the Python line that
        // called region.
        if (PyErr_WarnEx(category.ptr(), owned.raw().error, 1) != 0) throw py::error_already_set();
    } else if (owned.raw().status != KELVANI_REGION_BUILT) {
        Raise(owned.raw().error);
    }
    // The arrays are complete before owned goes out of scope and frees the library's memory.
    return Convert(owned.raw());
}

}  // namespace

// Registers the warning class, the Region type and the function. The names Error and
// IncompleteRegionWarning are looked up on the module when region runs, so both must be attributes
// of it by then.
void AddRegion(py::module_& module) {
    // The call returns a new reference, which steal takes over without counting it again.
    // UserWarning as the base lets Python's usual warning filters apply.
    module.attr("IncompleteRegionWarning") = py::reinterpret_steal<py::object>(
        PyErr_NewExceptionWithDoc("kelvani.IncompleteRegionWarning",
                                  "kelvani.region stopped at max_vertices: the region it returns is the hull of the "
                                  "vertices found first, inside the trimmed region.",
                                  PyExc_UserWarning, nullptr));
    // Registered before the function below, so that its generated signature can name Region.
    // Read-only means that an attribute cannot be rebound; facets is converted to a new Python
    // list at each access.
    py::class_<Region>(module, "Region",
                       "The exact trimmed region: its vertices and its facets, normals . a + terms <= 0 on it.")
        .def_readonly("vertices", &Region::vertices, "The vertices, one row each (float64), in lexicographic order")
        .def_readonly("facets", &Region::facets,
                      "Per facet the indices of its vertices: a cycle round its boundary for d = 3 (counter-clockwise\n"
                      "seen from outside), the edge's ends counter-clockwise for d = 2, ascending otherwise")
        .def_readonly("normals", &Region::normals, "The facets' outward unit normals, one row each (float64)")
        .def_readonly("terms", &Region::terms, "The facets' terms h: normal . a + h = 0 on the facet")
        .def_readonly("affine_dimension", &Region::affine_dimension,
                      "The dimension of the region's affine hull: d, or less for data that span fewer dimensions")
        .def_readonly("oracle_calls", &Region::oracle_calls, "Calls of the support oracle the build took")
        .def_readonly("complete", &Region::complete,
                      "False when the build stopped at max_vertices: then the vertices are the first ones found\n"
                      "and the facets those of their hull, inside the region")
        .def("__repr__", &Region::repr);
    // None for weights arrives as an empty optional, which BuildRegion passes to the library as a
    // null pointer.
    module.def("region", &BuildRegion, py::arg("points"), py::arg("kind") = "zonoid", py::arg("alpha") = 0.5,
               py::arg("weights") = py::none(), py::kw_only(), py::arg("max_vertices") = 0,
               "The exact trimmed region of `points` (n rows of d numbers) for `kind` and `alpha` (kind='general'\n"
               "takes n `weights`): every facet checked against the whole region. Past max_vertices vertices (0:\n"
               "100000) the hull of the first ones found, with complete=False and a kelvani.IncompleteRegionWarning\n"
               "that says the limit. Raises kelvani.Error when the input is refused.");
}
