// The Python module `kelvani`: the in-memory entry of libkelvani with numpy arrays in and out.
//
//     result = kelvani.solve(points, c, b, kind="zonoid", alpha=0.5, weights=None, time_limit=None)
//
// Arrays are read as doubles, the exact solve's precision (the walk rounds them to single precision
// itself); the points are handed to the library where they lie when they are a C-ordered float64 array
// already, else as a converted copy. The solve runs with the GIL released, so Python threads can solve
// at once; any fault raises kelvani.Error with the library's message, a time limit that passes
// kelvani.TimeLimitError, memory running out MemoryError. The solve takes the GIL back every few
// hundredths of a second to run Python's signal handlers, so that Ctrl-C raises KeyboardInterrupt while
// it runs.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstddef>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "kelvani/kelvani.h"
#include "python/region_binding.h"

namespace py = pybind11;

namespace {

// Raised in Python as kelvani.Error.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised in Python as kelvani.TimeLimitError, a kelvani.Error.
class TimeLimitError : public Error {
public:
    using Error::Error;
};

// Runs Python's signal handlers while a solve runs without the GIL: the solve's cancel callback takes
// the GIL back at most every kInterval, and an exception a handler raises (KeyboardInterrupt for
// Ctrl-C) stops the solve and stays set for the caller to raise.
class SignalPoll {
public:
    static constexpr std::chrono::milliseconds kInterval{50};

    // The callback of kelvani_options.cancel; user_data is the SignalPoll.
    static int Cancel(void* user_data) {
        auto& poll = *static_cast<SignalPoll*>(user_data);
        // Once a handler has raised, each later call answers stop at once, without the GIL and
        // without running handlers over the exception still pending.
        if (poll.raised_) return 1;
        const auto now = std::chrono::steady_clock::now();
        // Between two polls a call costs one clock reading and leaves the interpreter alone,
        // however often the solve asks.
        if (now < poll.next_) return 0;
        // The next poll is counted from the reading taken before the GIL is requested, so time
        // spent waiting for the lock is part of the interval.
        poll.next_ = now + kInterval;
        py::gil_scoped_acquire held;
        // A nonzero return means a handler raised and its exception is set. Python runs signal
        // handlers on its main thread only; on another thread this call returns 0 and the solve
        // goes on.
        poll.raised_ = PyErr_CheckSignals() != 0;
        return poll.raised_ ? 1 : 0;
    }

    // Whether a handler raised; its exception is then set.
    bool raised() const { return raised_; }

private:
    // The first poll is due one interval after construction, so a solve that ends within 50 ms
    // does not take the GIL back at all.
    std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now() + kInterval;
    bool raised_ = false;
};

using DoubleArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

// A new numpy array holding a copy of the values, in the given shape.
DoubleArray ArrayOf(const double* values, std::vector<py::ssize_t> shape) {
    // The shape alone decides how many values are copied, so `values` must hold at least their
    // product: {4, 3} reads 12 doubles, {0, 3} none. numpy owns the copy, which therefore outlives
    // the library's buffer.
    DoubleArray array(shape);
    std::copy(values, values + array.size(), array.mutable_data());
    return array;
}

std::string Repr(const py::handle& value) { return py::repr(value).cast<std::string>(); }

// Copying a Facet copies references to its two arrays, not their numbers, and changes Python
// reference counts, so it must be done with the GIL held.
struct Facet {
    DoubleArray normal;
    double h = 0.0;
    DoubleArray corners;  // shape (corner count, d); no rows when corners were not asked for

    std::string repr() const {
        // Corners appear as their number only, corners=0 when none were kept, which keeps the text
        // short.
        return "Facet(normal=" + Repr(normal) + ", h=" + Repr(py::float_(h)) +
               ", corners=" + std::to_string(corners.shape(0)) + ")";
    }
};

// Holds Python objects, so it may be built, copied and destroyed only with the GIL held. The four
// members that start as None stay so unless Convert finds an optimum.
struct Result {
    std::string status;  // "optimal", "unlimited" or "no solution"
    std::string message;
    py::object x = py::none();             // a float64 array, or None
    py::object fun = py::none();           // c.x as a float, or None
    py::object facet_normal = py::none();  // a float64 array, or None
    py::object facet_term = py::none();    // a float, or None
    int iterations = 0;
    int passes = 0;
    int oracle_calls = 0;
    std::string certificate;
    std::vector<Facet> facets;

    // Worked out from status rather than stored, so the two cannot disagree and the pickled state
    // need not carry it.
    bool success() const { return status == "optimal"; }

    std::string repr() const {
        std::string text = "Result(status=" + Repr(py::str(status)) + ", success=" + (success() ? "True" : "False");
        if (success()) text += ", x=" + Repr(x) + ", fun=" + Repr(fun);
        return text + ", iterations=" + std::to_string(iterations) + ", certificate=" + Repr(py::str(certificate)) +
               ")";
    }
};

// The default stands for KELVANI_NO_SOLUTION: Solve turns each failing status into an exception
// before Convert is reached, so only the three outcomes come here.
std::string StatusName(int status) {
    switch (status) {
        case KELVANI_OPTIMAL: return "optimal";
        case KELVANI_UNLIMITED: return "unlimited";
        default: return "no solution";
    }
}

std::string StatusMessage(int status) {
    switch (status) {
        // On the facet u.y = -h, so x = -(b/h) u gives y.x = b there. With u = (-1, 0), h = 2 and
        // b = 4, x is (2, 0), and a point (2, 7) of the facet gives 2 * 2 + 7 * 0 = 4, just
        // meeting the constraint.
        case KELVANI_OPTIMAL: return "The objective ray enters the region: x = -(b/h) u on the facet it enters is optimal.";
        case KELVANI_UNLIMITED:
            return "The objective ray misses the region while the origin lies outside it: c.x falls without bound.";
        default: return "The origin lies in the region: no x has a.x >= b for every a in it.";
    }
}

// The library's result, released whatever happens while it is copied into Python objects.
class OwnedResult {
public:
    OwnedResult() = default;
    ~OwnedResult() { kelvani_result_free(&raw_); }
    // Not copyable, because two owners would hand the same buffers to kelvani_result_free twice.
    OwnedResult(const OwnedResult&) = delete;
    OwnedResult& operator=(const OwnedResult&) = delete;
    kelvani_result& raw() { return raw_; }

private:
    // Starts zeroed, so the destructor has a defined struct to release even if the solve has not
    // filled it.
    kelvani_result raw_{};
};

// Needs the GIL, since it creates Python objects. Every number is copied and nothing in the Result
// points into `raw`, so the caller may free `raw` as soon as this returns or throws.
Result Convert(const kelvani_result& raw, bool walk) {
    Result result;
    result.status = StatusName(raw.status);
    result.message = StatusMessage(raw.status);
    result.passes = raw.passes;
    result.oracle_calls = raw.oracle_calls;
    // The common count follows the method: a walk of 7 passes reports 7, an exact solve with 12
    // oracle calls reports 12. The two separate counts are kept as well.
    result.iterations = walk ? raw.passes : raw.oracle_calls;
    result.certificate = raw.certificate;
    const py::ssize_t d = raw.dimension;
    // x, the normal and their numbers are read only for an optimum; for the other outcomes the
    // Python members keep their None.
    if (raw.status == KELVANI_OPTIMAL) {
        result.x = ArrayOf(raw.x, {d});
        result.fun = py::float_(raw.objective_value);
        result.facet_normal = ArrayOf(raw.normal, {d});
        result.facet_term = py::float_(raw.h);
    }
    for (int i = 0; i < raw.facet_count; ++i) {
        const kelvani_facet& facet = raw.facets[i];
        // The corners are read as corner_count rows of d numbers, one row after another; a count
        // of 0 gives an empty array of shape (0, d).
        result.facets.push_back(Facet{ArrayOf(facet.normal, {d}), facet.h, ArrayOf(facet.corners, {facet.corner_count, d})});
    }
    return result;
}

void RequirePoints(const DoubleArray& points, py::ssize_t d) {
    // The number of dimensions is tested first, so that shape(1) is not asked of a one-dimensional
    // array, which has no such axis.
    if (points.ndim() != 2 || points.shape(1) != d) {
        std::ostringstream message;
        message << "points must be an array of shape (n, d) with d = " << d << " (the length of c), not of shape (";
        for (py::ssize_t i = 0; i < points.ndim(); ++i) message << (i ? ", " : "") << points.shape(i);
        // One dimension is written as Python writes a tuple of one, so five numbers in a row are
        // reported as shape (5,).
        message << (points.ndim() == 1 ? ",)" : ")");
        throw Error(message.str());
    }
}

// The array type forces a C-ordered layout, so the values lie one after another and a pointer
// range covers them. The copy also means that another Python thread changing c or weights during
// the solve does not affect it, unlike points, which are read in place.
std::vector<double> Vector(const DoubleArray& values, const char* name) {
    if (values.ndim() != 1) throw Error(std::string(name) + " must be a one-dimensional array");
    return std::vector<double>(values.data(), values.data() + values.size());
}

// A Python int as the library's thread count: beyond an int it is cut to the largest one (which the
// library cuts to the machine's cores), below it to the smallest (which the library refuses by name).
int ThreadCount(const py::int_& threads) {
    int overflow = 0;
    const long long count = PyLong_AsLongLongAndOverflow(threads.ptr(), &overflow);
    // The overflow flag carries the sign of a number beyond long long, while count is then -1, so
    // the flag has to be looked at too: 2**70 gives INT_MAX here, where count alone would pass for
    // a negative request.
    if (overflow > 0 || count > INT_MAX) return INT_MAX;
    if (overflow < 0 || count < INT_MIN) return INT_MIN;
    return static_cast<int>(count);
}

// The keywords that only some problems use are refused where they would be ignored.
void CheckKeywords(const std::string& kind, bool weights_given, std::size_t d, bool keep_facets, bool keep_corners) {
    if (weights_given && kind != "general") {
        throw Error("weights are given, but only kind='general' takes weights; kind is '" + kind + "'");
    }
    if (keep_corners && !keep_facets) throw Error("keep_corners=True needs keep_facets=True: corners belong to kept facets");
    if (keep_corners && d != 3) {
        throw Error("keep_corners=True needs a three-dimensional problem; this one has d = " + std::to_string(d));
    }
}

// Checks and conversions come first, with the GIL held, so that they can raise at once. The C
// structs only borrow pointers to the arguments and to locals of this function, which must
// therefore stay alive and unchanged until kelvani_solve returns.
Result Solve(const DoubleArray& points, const DoubleArray& c, double b, const std::string& kind, double alpha,
             const std::optional<DoubleArray>& weights, bool keep_facets, bool keep_corners, const std::string& method,
             const py::int_& threads, std::optional<double> time_limit) {
    const std::vector<double> objective = Vector(c, "c");
    // The length of c defines d; points must agree with it, not the other way round.
    RequirePoints(points, static_cast<py::ssize_t>(objective.size()));
    const py::ssize_t n = points.shape(0);
    std::vector<double> caller_weights;
    if (weights) {
        caller_weights = Vector(*weights, "weights");
        // Only a pointer to the weights is handed over, with n as the point count, so a shorter
        // list would be read past its end if it were not refused here.
        if (static_cast<py::ssize_t>(caller_weights.size()) != n) {
            throw Error("weights must hold one weight per point: " + std::to_string(n) + " points, " +
                        std::to_string(caller_weights.size()) + " weights");
        }
    }
    // Both sizes are narrowed to int below; without this test a larger one would wrap to a wrong
    // or negative count.
    if (objective.size() > static_cast<std::size_t>(INT_MAX) || n > INT_MAX) throw Error("the problem is too large");
    CheckKeywords(kind, weights.has_value(), objective.size(), keep_facets, keep_corners);

    kelvani_problem problem{};
    problem.dimension = static_cast<int>(objective.size());
    problem.objective = objective.data();
    problem.rhs = b;
    problem.region_kind = kind.c_str();
    problem.region_param = alpha;
    problem.point_count = static_cast<int>(n);
    // Read in place while the GIL is released: `points` holds the array (the caller's own, or the
    // conversion's) until the solve has returned.
    problem.points = points.data();
    // A null pointer tells the library that no weights were given, which it can then judge by the
    // region's kind.
    problem.weights = weights ? caller_weights.data() : nullptr;
    kelvani_options options{};
    options.keep_facets = keep_facets;
    options.keep_corners = keep_corners;
    options.threads = ThreadCount(threads);
    // Kept for Convert as well, which picks the iteration count by it.
    const bool walk = method == "walk";
    if (walk) {
        // Only the walk needs setting: the zeroed options already mean KELVANI_METHOD_EXACT, which
        // is 0.
        options.method = KELVANI_METHOD_WALK;
    } else if (method != "exact") {
        throw Error("method must be 'exact' or 'walk', not '" + method + "'");
    }
    if (time_limit) {
        // Written as a negated comparison so that NaN is refused along with negative numbers: NaN
        // >= 0.0 is false, whereas a test for < 0.0 would let it through.
        if (!(*time_limit >= 0.0)) {
            throw Error("time_limit must be a number of seconds of 0 (no limit) or more, not " + Repr(py::float_(*time_limit)));
        }
        options.time_limit_seconds = *time_limit;
    }
    // Lives on this stack frame and reaches Cancel through user_data, so it must outlast the
    // solve. Each call has its own, so solves on different threads share no polling state.
    SignalPoll signals;
    options.cancel = SignalPoll::Cancel;
    options.user_data = &signals;

    // Declared outside the block that releases the GIL, because the result and its error text are
    // still read after the lock is back.
    OwnedResult owned;
    {
        // The lock is released for the library call alone and taken back at the closing brace,
        // also when an exception leaves the block. Nothing inside may touch a Python object;
        // Cancel takes the lock for itself.
        py::gil_scoped_release released;
        kelvani_solve(&problem, &options, &owned.raw());
    }
    // Comes before the status is looked at: the handler's exception is already set in the
    // interpreter and must be raised whatever the solve reported. Returning a Result with it still
    // pending would be an error in Python.
    if (signals.raised()) throw py::error_already_set();
    switch (owned.raw().status) {
        case KELVANI_OPTIMAL:
        case KELVANI_UNLIMITED:
        case KELVANI_NO_SOLUTION: return Convert(owned.raw(), walk);
        // The exception copies the text while it is built, before `owned` is destroyed and frees
        // the result.
        case KELVANI_TIME_LIMIT_REACHED: throw TimeLimitError(owned.raw().error);
        // MemoryError is a Python built-in with no C++ class here, so it is set in the interpreter
        // first and then thrown as the pending exception.
        case KELVANI_MEMORY_EXHAUSTED: PyErr_SetString(PyExc_MemoryError, owned.raw().error); throw py::error_already_set();
        default: throw Error(owned.raw().error);
    }
}

DoubleArray RegionWeights(const std::string& kind, double alpha, int n) {
    // A negative n would become a huge size when cast, so the buffer is left empty for it, while n
    // itself goes on unchanged for the library to judge.
    std::vector<double> weights(n > 0 ? static_cast<std::size_t>(n) : 0);
    char error[KELVANI_TEXT_SIZE];
    // The buffer is read only after a nonzero return, the one case in which its text is used.
    if (kelvani_region_weights(kind.c_str(), alpha, n, weights.data(), error, sizeof error) != 0) throw Error(error);
    return ArrayOf(weights.data(), {static_cast<py::ssize_t>(weights.size())});
}

// The order normal, h, corners is the pickle format: FacetFromState reads the fields by position,
// so the two functions must change together.
py::tuple FacetState(const Facet& facet) { return py::make_tuple(facet.normal, facet.h, facet.corners); }

Facet FacetFromState(const py::tuple& state) {
    // Only the number of fields is checked here; a field of the wrong type fails in its cast.
    if (state.size() != 3) throw Error("a pickled kelvani.Facet holds 3 fields");
    return Facet{state[0].cast<DoubleArray>(), state[1].cast<double>(), state[2].cast<DoubleArray>()};
}

// Facets are flattened to tuples of their own. A field added here needs its place in
// ResultFromState and a new count there, and pickles written with the old count are then refused.
py::tuple ResultState(const Result& result) {
    py::list facets;
    for (const Facet& facet : result.facets) facets.append(FacetState(facet));
    return py::make_tuple(result.status, result.message, result.x, result.fun, result.facet_normal, result.facet_term,
                          result.iterations, result.passes, result.oracle_calls, result.certificate, facets);
}

Result ResultFromState(const py::tuple& state) {
    if (state.size() != 11) throw Error("a pickled kelvani.Result holds 11 fields");
    Result result;
    result.status = state[0].cast<std::string>();
    result.message = state[1].cast<std::string>();
    // Taken over without a cast, since each of these four may be None or a value.
    result.x = state[2];
    result.fun = state[3];
    result.facet_normal = state[4];
    result.facet_term = state[5];
    result.iterations = state[6].cast<int>();
    result.passes = state[7].cast<int>();
    result.oracle_calls = state[8].cast<int>();
    result.certificate = state[9].cast<std::string>();
    for (const py::handle facet : state[10].cast<py::list>()) result.facets.push_back(FacetFromState(facet.cast<py::tuple>()));
    return result;
}

}  // namespace

PYBIND11_MODULE(kelvani, module) {
    module.doc() =
        "Stochastic linear programs over weighted-mean trimmed regions: minimise c.x subject to a.x >= b "
        "for every a in the region of the data points.\n\n"
        "solve() returns a Result; region_weights() gives a region kind's weights. Every fault (a refused "
        "problem, an answer that could not be certified) raises kelvani.Error.";
    module.attr("__version__") = kelvani_version();
    const py::exception<Error>& error = py::register_exception<Error>(module, "Error");
    error.attr("__doc__") =
        "Raised by kelvani.solve and kelvani.region_weights when the library refuses the problem (a NULL or "
        "malformed argument, d < 1 or n < 1, a number that is not finite, c = 0, a region that alpha leaves "
        "undefined) or cannot certify an answer. str(error) is the library's message, which names the field "
        "and entry at fault. An outcome without an optimum (unlimited, no solution) is not an error: it is a "
        "Result whose success is False. A time limit that passes raises kelvani.TimeLimitError, a kind of "
        "kelvani.Error.";
    // Must stay after Error, first because Error is its Python base, and then because pybind11
    // tries the latest registered translator first. In the other order Error's translator would
    // catch this derived class and Python would see a plain kelvani.Error.
    py::register_exception<TimeLimitError>(module, "TimeLimitError", error.ptr());
    module.attr("TimeLimitError").attr("__doc__") =
        "Raised by kelvani.solve when its time_limit passed before the solve decided an outcome; a kelvani.Error.";

    // Read-only applies to the attributes: they cannot be rebound, but the arrays they return are
    // the stored ones, so writing into one changes the Facet.
    py::class_<Facet>(module, "Facet", "A facet of the region: normal . y + h = 0, normal pointing outward.")
        .def_readonly("normal", &Facet::normal, "The outward unit normal (float64)")
        .def_readonly("h", &Facet::h, "The hyperplane's term")
        .def_readonly("corners", &Facet::corners, "The corners in boundary order, one row each (d = 3 only).")
        .def("__repr__", &Facet::repr)
        .def(py::pickle(&FacetState, &FacetFromState));

    // Several names read the same member, so fun and objective_value cannot differ. The facets
    // vector is converted to a new Python list at each access, so appending to that list leaves
    // the Result as it was.
    py::class_<Result>(module, "Result",
                       "What a solve found: status and success, x and fun = c.x for an optimum, the facet it lies "
                       "on, the iterations taken and the certificate that decided the outcome. Picklable.")
        .def_readonly("status", &Result::status, "'optimal', 'unlimited' or 'no solution'")
        .def_property_readonly("success", &Result::success, "True for an optimum")
        .def_readonly("message", &Result::message, "The outcome in words")
        .def_readonly("x", &Result::x, "The optimal x (float64), or None")
        .def_readonly("fun", &Result::fun, "c.x at the optimum (a float), or None")
        .def_readonly("facet_normal", &Result::facet_normal,
                      "The unit normal u of the facet the optimum lies on (float64), or None")
        .def_readonly("facet_term", &Result::facet_term, "That facet's term h, so that x = -(b/h) u; or None")
        .def_readonly("iterations", &Result::iterations,
                      "Iterations of the solve: calls of the region's support oracle (each a step of the column "
                      "generation) for method='exact', passes of the facet walk for method='walk'")
        .def_readonly("certificate", &Result::certificate, "The check that decided the outcome")
        .def_readonly("objective_value", &Result::fun, "The same as fun")
        .def_readonly("normal", &Result::facet_normal, "The same as facet_normal")
        .def_readonly("h", &Result::facet_term, "The same as facet_term")
        .def_readonly("passes", &Result::passes, "Passes of the facet walk (method='walk'); 0 for the exact solve")
        .def_readonly("oracle_calls", &Result::oracle_calls,
                      "Calls of the region's support oracle (one ordering of the projections each)")
        .def_readonly("facets", &Result::facets,
                      "The facets kept (keep_facets): around the optimum, or those the walk stood on; worked out "
                      "in single precision")
        .def("__repr__", &Result::repr)
        .def(py::pickle(&ResultState, &ResultFromState));

    // The arguments must be listed in the order of Solve's parameters, as pybind11 matches them by
    // position. Those after kw_only can be passed by name only. No call guard releases the GIL
    // here, because Solve needs it for its checks and for building the Result, and drops it itself
    // around the library call.
    module.def("solve", &Solve, py::arg("points"), py::arg("c"), py::arg("b"), py::arg("kind") = "zonoid",
               py::arg("alpha") = 0.5, py::arg("weights") = py::none(), py::kw_only(),
               py::arg("keep_facets") = false, py::arg("keep_corners") = false, py::arg("method") = "exact",
               py::arg("threads") = 0, py::arg("time_limit") = py::none(),
               "Minimises c.x subject to a.x >= b for every a in the trimmed region of `points` (n rows of d\n"
               "numbers). `kind` and `alpha` choose the region; kind='general' takes n `weights`.\n"
               "method='exact' (the default) solves the linear program over the region's vertices exactly, in\n"
               "double precision on the numbers given; method='walk' rounds them to single precision and walks\n"
               "the region's facets, its answer kept where it certifies.\n"
               "keep_facets lists facets (the walk's: those it stood on; the exact solve's: those around the\n"
               "optimum), the deciding facet last; keep_corners (with keep_facets, d = 3) gives them their corners.\n"
               "threads limits the threads of the solve (0, the default: every core; more than the machine's cores\n"
               "are cut to them); the answer is the same for every count. time_limit (seconds of elapsed time,\n"
               "None or 0 for none) stops a longer solve with kelvani.TimeLimitError; Ctrl-C stops it with\n"
               "KeyboardInterrupt. The solve releases the interpreter lock; do not change `points` meanwhile.\n"
               "An unknown kind, alpha outside the kind's range, weights for a kind other than 'general' and a\n"
               "negative thread count are refused.\n"
               "Returns a Result (success is False when the problem is unlimited or has no solution).\n"
               "Raises kelvani.Error when the problem is refused or cannot be solved, MemoryError when memory\n"
               "runs out.");
    // Unlike solve, this keeps the GIL throughout the library call, so other Python threads wait
    // until the weights are ready.
    module.def("region_weights", &RegionWeights, py::arg("kind"), py::arg("alpha"), py::arg("n"),
               "The cleaned weight vector (float64, rising) that region `kind` with parameter `alpha` gives n\n"
               "points in the exact solve.");
    AddRegion(module);
}
