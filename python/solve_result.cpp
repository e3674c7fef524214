// kelvani.Result, kelvani.Facet, kelvani.Status and kelvani.TimeLimitError: the library's result copied
// into Python objects, read as attributes or as a mapping, pickled, and printed on one line.
#include "python/solve_result.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <pybind11/eval.h>
#include <pybind11/stl.h>

namespace kelvani::python {
namespace py = pybind11;

namespace {

// The classes the module defines in Python: the status, an integer enumeration whose text is the
// command line's JSON "status", and the time limit's exception with the bounds the solve had found.
constexpr char kPythonClasses[] = R"(
import enum as _enum


class Status(_enum.IntEnum):
    """The outcome of kelvani.solve: an integer with a text.

    ===  ===========  =============  ===================================================
    int  member       str()          meaning
    ===  ===========  =============  ===================================================
    0    OPTIMAL      'optimal'      the ray along c enters the region: x is optimal
    1    UNLIMITED    'unlimited'    c.x falls without bound along the direction y
    2    NO_SOLUTION  'no solution'  the origin lies in the region: no x is feasible
    ===  ===========  =============  ===================================================

    The numbers are the C library's KelvaniStatus codes, the texts the command line's JSON "status".
    Comparing a status with its text ("optimal") still works in this release, with a
    DeprecationWarning: compare with kelvani.Status.OPTIMAL (or 0), or compare str(status).
    """

    OPTIMAL = 0
    UNLIMITED = 1
    NO_SOLUTION = 2

    @property
    def text(self):
        """'optimal', 'unlimited' or 'no solution'."""
        return ("optimal", "unlimited", "no solution")[self]

    def __str__(self):
        return self.text

    def __format__(self, spec):
        if spec[-1:] in ("b", "d", "n", "o", "x", "X"):
            return int.__format__(self, spec)
        return format(self.text, spec)

    def _same_text(self, other):
        import warnings
        warnings.warn(
            "kelvani.Status is an integer: compare it with kelvani.Status.%s (or %d), or compare str(status) "
            "with %r" % (self.name, self, other), DeprecationWarning, stacklevel=3)
        return self.text == other

    def __eq__(self, other):
        if isinstance(other, str):
            return self._same_text(other)
        return int.__eq__(self, other)

    def __ne__(self, other):
        if isinstance(other, str):
            return not self._same_text(other)
        return int.__ne__(self, other)

    __hash__ = int.__hash__


class TimeLimitError(Error):
    """Raised by kelvani.solve when its time_limit passed before the solve decided an outcome; a
    kelvani.Error. str(error) says after how long and how many iterations it stopped.

    lower_bound, upper_bound  the best bounds on the optimal c.x the solve had found
                              (lower_bound <= c.x* <= upper_bound); None while none was known
    x                         None: the solve finds bounds on its way, not a feasible x
    nit, solve_seconds        the iterations and the elapsed seconds before the stop

    A KeyboardInterrupt raised by Ctrl-C during a solve carries the same attributes.
    """

    def __init__(self, *args):
        super().__init__(*args)
        self.lower_bound = None
        self.upper_bound = None
        self.x = None
        self.nit = 0
        self.solve_seconds = None


del _enum
)";

// The names a result answers to as a mapping, in the order keys() gives them: the command line's
// JSON names where both have the field.
const std::vector<std::string> kKeys = {"x",        "fun",          "status",       "success",     "message",
                                        "nit",      "solve_seconds", "a_star",       "vertices",    "weights",
                                        "y",        "certificate",  "method",       "oracle_calls", "sample_calls",
                                        "passes",   "facet_normal", "facet_term",   "facets"};

// Runs Python's own repr(), so arrays, enum members and None read here as they do at a prompt. An
// exception raised by that repr comes out as a C++ exception.
std::string Repr(const py::handle& value) { return py::repr(value).cast<std::string>(); }

// NaN stands for "no value known" and becomes None; an infinite value passes through as a Python
// float. Both arms are wrapped in py::object because the conditional operator needs one common
// type.
py::object FloatOrNone(double value) { return std::isnan(value) ? py::object(py::none()) : py::object(py::float_(value)); }

// A null pointer means the field does not apply and gives None, whatever the shape says. Otherwise
// the values are copied by ArrayOf, so the array outlives the memory they came from.
py::object ArrayOrNone(const double* values, std::vector<py::ssize_t> shape) {
    return values == nullptr ? py::object(py::none()) : py::object(ArrayOf(values, std::move(shape)));
}

// Decides which names the mapping access answers to. It keeps r['keys'] from handing out a bound
// method, and it leaves out the attribute aliases: r.h works, while r['h'] raises KeyError and 'h'
// in r is False.
bool IsKey(const std::string& key) { return std::find(kKeys.begin(), kKeys.end(), key) != kKeys.end(); }

// Serves r['x'], and dict(r) too: dict() sees that the object has keys() and then fetches each
// name through __getitem__. The result comes in as a Python object, not a Result, so that the
// lookup runs through the attributes bound in AddResult and the two ways of reading cannot differ.
py::object Item(const py::object& result, const std::string& key) {
    // Checked before the attribute lookup, since a missing name must raise KeyError, as a mapping
    // does, and not AttributeError.
    if (!IsKey(key)) throw py::key_error(key);
    return result.attr(key.c_str());
}

// The order of these three fields is the pickle format; FacetFromState reads them back by
// position.
py::tuple FacetState(const Facet& facet) { return py::make_tuple(facet.normal, facet.h, facet.corners); }

// Inverse of FacetState. The casts raise if a field has the wrong type, so a damaged state fails
// to load instead of giving a half-filled facet.
Facet FacetFromState(const py::tuple& state) {
    if (state.size() != 3) throw py::value_error("a pickled kelvani.Facet holds 3 fields");
    return Facet{state[0].cast<DoubleArray>(), state[1].cast<double>(), state[2].cast<DoubleArray>()};
}

// One fewer than the 19 names in kKeys: success is worked out from status and is not stored.
// ResultFromState tells the pickle layouts apart by length alone, so a changed layout needs a
// count other than 18 and 11, and ResultState, ResultFromState and this number have to change
// together.
constexpr std::size_t kStateFields = 18;
// Results pickled by the versions before status became an integer: status (its text), message, x,
// fun, facet_normal, facet_term, iterations, passes, oracle_calls, certificate, facets.
constexpr std::size_t kEarlierStateFields = 11;

// Reads the 11-field layout, whose order differs from the present one: the iterations stand at
// index 6 here and at 4 in ResultFromState. Fields this layout lacks keep their defaults, so
// solve_seconds and sample_calls are 0 and a_star, vertices, weights and y are None.
Result EarlierResult(const py::tuple& state) {
    Result r;
    const std::string status = state[0].cast<std::string>();
    // Turns the stored text into the integer code: "optimal" gives 0, "unlimited" gives 1, and
    // every other text gives 2, NO_SOLUTION.
    r.status = py::module_::import("kelvani").attr("Status")(status == "optimal" ? 0 : status == "unlimited" ? 1 : 2);
    r.message = state[1].cast<std::string>();
    r.x = state[2];
    r.fun = state[3];
    r.facet_normal = state[4];
    r.facet_term = state[5];
    r.nit = state[6].cast<int>();
    r.passes = state[7].cast<int>();
    r.oracle_calls = state[8].cast<int>();
    r.certificate = state[9].cast<std::string>();
    // The old layout has no method field, so it is inferred from the walk's pass count: 3 passes
    // give "walk", 0 passes give "exact".
    r.method = r.passes > 0 ? "walk" : "exact";
    for (const py::handle facet : state[10].cast<py::list>()) r.facets.push_back(FacetFromState(facet.cast<py::tuple>()));
    return r;
}

// Flattens a result into a tuple for pickle. Facets become nested 3-tuples through FacetState, and
// the arrays go in as the objects the result already holds, without a copy here.
py::tuple ResultState(const Result& r) {
    py::list facets;
    for (const Facet& facet : r.facets) facets.append(FacetState(facet));
    // Positions 0 to 17 are the format ResultFromState reads by index. Inserting or moving a field
    // here without the same change there would load values into the wrong members.
    return py::make_tuple(py::int_(r.status), r.message, r.x, r.fun, r.nit, r.solve_seconds, r.a_star, r.vertices,
                          r.weights, r.y, r.certificate, r.method, r.oracle_calls, r.sample_calls, r.passes, r.facet_normal,
                          r.facet_term, facets);
}

// Entry point for unpickling. The length selects the reader: 11 fields go to EarlierResult, 18 are
// read below, and any other length raises ValueError before a field is touched.
Result ResultFromState(const py::tuple& state) {
    if (state.size() == kEarlierStateFields) return EarlierResult(state);
    // A tuple of 12 fields, for example, is refused with "holds 18 fields, not 12".
    if (state.size() != kStateFields) {
        throw py::value_error("a pickled kelvani.Result holds " + std::to_string(kStateFields) + " fields, not " +
                              std::to_string(state.size()));
    }
    Result r;
    // Calling the enumeration with a value looks up its member, so a code other than 0, 1 or 2
    // raises ValueError here. The class is fetched at call time, so kelvani must be importable and
    // expose Status when a pickle is loaded.
    r.status = py::module_::import("kelvani").attr("Status")(state[0]);
    r.message = state[1].cast<std::string>();
    r.x = state[2];
    r.fun = state[3];
    r.nit = state[4].cast<int>();
    r.solve_seconds = state[5].cast<double>();
    r.a_star = state[6];
    r.vertices = state[7];
    r.weights = state[8];
    r.y = state[9];
    r.certificate = state[10].cast<std::string>();
    r.method = state[11].cast<std::string>();
    r.oracle_calls = state[12].cast<int>();
    r.sample_calls = state[13].cast<int>();
    r.passes = state[14].cast<int>();
    r.facet_normal = state[15];
    r.facet_term = state[16];
    // The cast to a tuple and the size check in FacetFromState apply to each entry, so one
    // malformed facet makes the whole load fail.
    for (const py::handle facet : state[17].cast<py::list>()) r.facets.push_back(FacetFromState(facet.cast<py::tuple>()));
    return r;
}

// Gives the wording stored in Result::message. ResultOf calls it with the raw status code.
std::string StatusMessage(int status) {
    switch (status) {
        case KELVANI_OPTIMAL: return "The objective ray enters the region: x = -(b/h) u on the facet it enters is optimal.";
        case KELVANI_UNLIMITED:
            return "The objective ray misses the region while the origin lies outside it: c.x falls without bound along y.";
        // Takes every code besides the two above, so callers may pass only the status of a solve
        // that reached an outcome; an error code would get this text too.
        default: return "The origin lies in the region: no x has a.x >= b for every a in it.";
    }
}

}  // namespace

// The product of the shape is the number of doubles read from values, row by row: a shape of {2,
// 3} reads 6, the first 3 forming row 0. The pointer must cover that many, and null is acceptable
// only when the product is 0; ArrayOrNone handles pointers that may be null.
DoubleArray ArrayOf(const double* values, std::vector<py::ssize_t> shape) {
    // This constructor allocates the memory without filling it, so the copy below has to cover
    // every element.
    DoubleArray array(shape);
    std::copy(values, values + array.size(), array.mutable_data());
    return array;
}

// Gives the number of corners instead of their coordinates, which keeps the text short; a facet
// kept without corners shows corners=0.
std::string Facet::repr() const {
    return "Facet(normal=" + Repr(normal) + ", h=" + Repr(py::float_(h)) + ", corners=" + std::to_string(corners.shape(0)) +
           ")";
}

// Derived from status on every call, so the two cannot disagree. It compares integers and so stays
// clear of the text comparison in Status, which warns. Status is a null object in a freshly made
// Result, which is why each function that builds one sets it before any other field.
bool Result::success() const { return py::int_(status).cast<int>() == KELVANI_OPTIMAL; }

// Shows only the fields that mean something for the outcome. An unlimited result reads
// Result(status=<Status.UNLIMITED: 1>, success=False, y=array(...), nit=4, certificate='...'),
// with x and fun left out.
std::string Result::repr() const {
    std::string text = "Result(status=" + Repr(status) + ", success=" + (success() ? "True" : "False");
    if (success()) text += ", x=" + Repr(x) + ", fun=" + Repr(fun);
    if (!y.is_none()) text += ", y=" + Repr(y);
    // The certificate goes through a Python str so that repr() adds the quotes and escapes special
    // characters.
    return text + ", nit=" + std::to_string(nit) + ", certificate=" + Repr(py::str(certificate)) + ")";
}

// Copies every array and text out of raw, so the caller can free raw afterwards and the Python
// objects stay valid. It creates Python objects throughout, so the calling thread must hold the
// interpreter lock.
Result ResultOf(const kelvani_result& raw, const std::string& method) {
    Result result;
    result.status = py::module_::import("kelvani").attr("Status")(raw.status);
    result.message = StatusMessage(raw.status);
    result.nit = raw.iterations;
    result.solve_seconds = raw.solve_seconds;
    result.certificate = raw.certificate;
    result.method = method;
    result.oracle_calls = raw.oracle_calls;
    result.sample_calls = raw.sample_calls;
    result.passes = raw.passes;
    const py::ssize_t d = raw.dimension;
    // These four fields are read only for an optimum. For the other outcomes they stay None, so
    // Python code never sees a number that does not belong to a solution.
    if (raw.status == KELVANI_OPTIMAL) {
        result.x = ArrayOf(raw.x, {d});
        result.fun = py::float_(raw.objective_value);
        result.facet_normal = ArrayOf(raw.normal, {d});
        result.facet_term = py::float_(raw.h);
    }
    // The duals depend on the outcome, and here a null pointer, not the status, decides which
    // become None.
    result.a_star = ArrayOrNone(raw.ray_point, {d});
    result.vertices = ArrayOrNone(raw.vertices, {raw.vertex_count, d});
    result.weights = ArrayOrNone(raw.vertex_weights, {raw.vertex_count});
    result.y = ArrayOrNone(raw.direction, {d});
    for (int i = 0; i < raw.facet_count; ++i) {
        const kelvani_facet& facet = raw.facets[i];
        // The corners form one row each. With a corner count of 0 the array has shape (0, d), so
        // corners is an empty array and never None, and its first dimension can still be read by
        // repr().
        result.facets.push_back(Facet{ArrayOf(facet.normal, {d}), facet.h, ArrayOf(facet.corners, {facet.corner_count, d})});
    }
    return result;
}

// Sets all five attributes itself and relies on no defaults, so it works on any exception object
// that accepts new attributes, not just on a TimeLimitError whose __init__ has already created
// them.
void SetStopAttributes(py::handle error, const kelvani_result& raw) {
    // A bound that is NaN in raw was not found and shows as None.
    error.attr("lower_bound") = FloatOrNone(raw.lower_bound);
    error.attr("upper_bound") = FloatOrNone(raw.upper_bound);
    error.attr("x") = py::none();
    error.attr("nit") = raw.iterations;
    error.attr("solve_seconds") = raw.solve_seconds;
}

// Call once while the module is being set up, before any result is made or unpickled: ResultOf and
// ResultFromState look up the Status class defined here.
void AddResult(py::module_& module, py::handle error) {
    // Running the source in the module's own dictionary makes the classes attributes of the
    // module, and they take their __module__ from its __name__, which pickle uses to find them
    // again.
    py::dict scope = module.attr("__dict__");
    // Has to come before the exec, because the class statement for TimeLimitError looks up its
    // base under the name Error. It also leaves Error as an attribute of the module.
    scope["Error"] = error;
    py::exec(kPythonClasses, scope);

    py::class_<Facet>(module, "Facet", "A facet of the region: normal . y + h = 0, normal pointing outward.")
        .def_readonly("normal", &Facet::normal, "The outward unit normal (float64)")
        .def_readonly("h", &Facet::h, "The hyperplane's term")
        .def_readonly("corners", &Facet::corners, "The corners in boundary order, one row each (d = 3 only).")
        .def("__repr__", &Facet::repr)
        .def(py::pickle(&FacetState, &FacetFromState));

    // The fields are read-only from Python. Reading facets converts the C++ vector to a new list
    // each time, so appending to that list leaves the result unchanged.
    py::class_<Result>(module, "Result",
                       "What a solve found, read as attributes (r.x) or as a mapping (r['x'], r.keys(), dict(r)), under\n"
                       "the names of the command line's JSON:\n"
                       "  x, fun          the optimal x (float64) and c.x; None without an optimum\n"
                       "  status          a kelvani.Status: 0 'optimal', 1 'unlimited', 2 'no solution'\n"
                       "  success         True for an optimum\n"
                       "  message         the outcome in words\n"
                       "  nit             iterations: oracle calls of the exact solve, passes of the walk\n"
                       "  solve_seconds   elapsed seconds of the solve\n"
                       "  a_star          the region point t c where the constraint binds: the worst case a\n"
                       "                  (optimal; the origin for no solution), else None\n"
                       "  vertices,       region vertices (one a row) and their convex weights, which combine\n"
                       "  weights           to a_star: the certificate that no x does better (is feasible)\n"
                       "  y               unlimited: a direction with c.y < 0 along which x stays feasible\n"
                       "  certificate     the check that decided the outcome, in words\n"
                       "  method          'exact' or 'walk'\n"
                       "  oracle_calls, sample_calls, passes   the solve's counts\n"
                       "  facet_normal, facet_term   u and h of the facet the optimum lies on (x = -(b/h) u)\n"
                       "  facets          the facets kept (keep_facets)\n"
                       "The names objective_value, normal, h and iterations of earlier versions still work as\n"
                       "attributes. Picklable; prints on one line.")
        .def_readonly("status", &Result::status, "A kelvani.Status: 0 OPTIMAL, 1 UNLIMITED, 2 NO_SOLUTION")
        .def_property_readonly("success", &Result::success, "True for an optimum")
        .def_readonly("message", &Result::message, "The outcome in words")
        .def_readonly("x", &Result::x, "The optimal x (float64), or None")
        .def_readonly("fun", &Result::fun, "c.x at the optimum (a float), or None")
        .def_readonly("nit", &Result::nit,
                      "Iterations of the solve: calls of the region's support oracle (each a step of the column "
                      "generation) for method='exact', passes of the facet walk for method='walk'")
        .def_readonly("solve_seconds", &Result::solve_seconds, "Elapsed (wall-clock) seconds of the solve")
        .def_readonly("a_star", &Result::a_star,
                      "The point a* = t c of the region where the ray along c meets it: the worst case a of the "
                      "constraint at the optimum (the origin for 'no solution'); None for 'unlimited'")
        .def_readonly("vertices", &Result::vertices,
                      "Vertices of the region, one a row, whose convex combination by `weights` is a_star; None for "
                      "'unlimited'")
        .def_readonly("weights", &Result::weights, "The convex weights of `vertices` (they sum to 1); None for 'unlimited'")
        .def_readonly("y", &Result::y,
                      "For 'unlimited': a direction with c.y < 0 and a.y >= 0 on the whole region, so that x + s y "
                      "stays feasible for every s >= 0 while c.x falls; None otherwise")
        .def_readonly("certificate", &Result::certificate, "The check that decided the outcome")
        .def_readonly("method", &Result::method, "'exact' or 'walk'")
        .def_readonly("facet_normal", &Result::facet_normal,
                      "The unit normal u of the facet the optimum lies on (float64), or None")
        .def_readonly("facet_term", &Result::facet_term, "That facet's term h, so that x = -(b/h) u; or None")
        .def_readonly("passes", &Result::passes, "Passes of the facet walk (method='walk'); 0 for the exact solve")
        .def_readonly("oracle_calls", &Result::oracle_calls,
                      "Calls of the region's support oracle (one ordering of the projections each)")
        .def_readonly("sample_calls", &Result::sample_calls,
                      "Calls of the support oracle on a sample of the cloud before those on the whole cloud")
        .def_readonly("facets", &Result::facets,
                      "The facets kept (keep_facets): around the optimum, or those the walk stood on; worked out "
                      "in single precision")
        .def_readonly("objective_value", &Result::fun, "The same as fun")
        .def_readonly("normal", &Result::facet_normal, "The same as facet_normal")
        .def_readonly("h", &Result::facet_term, "The same as facet_term")
        .def_readonly("iterations", &Result::nit, "The same as nit")
        .def("keys", [](const Result&) { return kKeys; }, "The names of the result's fields, as a mapping has them")
        .def("values", [](const py::object& self) {
            // Follows the order of kKeys, so values() lines up with keys() and items(), and reads
            // through the Python attributes, so the computed success is included.
            py::list values;
            for (const std::string& key : kKeys) values.append(self.attr(key.c_str()));
            return values;
        })
        .def("items", [](const py::object& self) {
            py::list items;
            for (const std::string& key : kKeys) items.append(py::make_tuple(key, self.attr(key.c_str())));
            return items;
        })
        .def("get", [](const py::object& self, const std::string& key, const py::object& fallback) {
            // An unknown name gives the fallback instead of the KeyError that r[key] raises.
            return IsKey(key) ? self.attr(key.c_str()) : fallback;
        }, py::arg("key"), py::arg("default") = py::none())
        .def("__getitem__", &Item)
        .def("__contains__", [](const Result&, const py::object& key) {
            // The type test comes first because the cast would throw for an object such as 3; with
            // it, 3 in r is simply False.
            return py::isinstance<py::str>(key) && IsKey(key.cast<std::string>());
        })
        .def("__iter__", [](const Result&) { return py::iter(py::cast(kKeys)); })
        .def("__len__", [](const Result&) { return kKeys.size(); })
        .def("__repr__", &Result::repr)
        .def(py::pickle(&ResultState, &ResultFromState));
}

}  // namespace kelvani::python
