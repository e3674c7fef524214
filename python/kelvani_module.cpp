// The Python module `kelvani`: the in-memory entry of libkelvani with numpy arrays in and out.
//
//     result = kelvani.solve(points, c, b, kind, alpha=None, weights=None, *, time_limit=None, ...)
//
// Arrays are read as doubles, the exact solve's precision (the walk rounds them to single precision
// itself); the points are handed to the library where they lie when they are a C-ordered float64 array
// already, else as a converted copy; complex numbers are refused. The solve runs with the GIL released,
// so Python threads can solve at once; any fault raises kelvani.Error with the library's message (in
// Python's names), a time limit that passes kelvani.TimeLimitError with the bounds found, memory running
// out MemoryError. The solve takes the GIL back every few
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
#include "python/solve_result.h"

namespace py = pybind11;

namespace {

// Raised in Python as kelvani.Error.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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

using kelvani::python::DoubleArray;

std::string Repr(const py::handle& value) { return py::repr(value).cast<std::string>(); }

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

// The kinds whose weights follow alpha; "manual" and "general" do not use it.
bool NeedsAlpha(const std::string& kind) {
    return kind == "zonoid" || kind == "ECH" || kind == "ECH*" || kind == "geometrical";
}

// `values` as an array of doubles, refused when they are not real numbers: numpy would drop the
// imaginary part of a complex array with no more than a warning.
DoubleArray RealArray(const py::object& values, const char* name) {
    const py::array array = py::module_::import("numpy").attr("asarray")(values);
    const char kind = array.dtype().kind();
    if (kind == 'c') {
        throw Error(std::string(name) + " holds complex numbers (" + Repr(array.dtype()) + "); give real numbers");
    }
    if (kind == 'U' || kind == 'S' || kind == 'M' || kind == 'm') {
        throw Error(std::string(name) + " must hold real numbers, not " + Repr(array.dtype()));
    }
    return array.cast<DoubleArray>();
}

// A word handed to the library as a C text: refused with a NUL in it, where the C text would end.
void RequireNoNul(const std::string& word, const char* name) {
    if (word.find('\0') != std::string::npos) {
        throw Error(std::string(name) + " " + Repr(py::str(word)) + " holds a NUL character; give the word alone");
    }
}

// The library's message in Python's words: its names of the C options are the keyword arguments here.
std::string InPythonWords(std::string message) {
    const std::string option = "options.threads";
    if (message.rfind(option, 0) == 0) message.replace(0, option.size(), "threads");
    return message;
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

kelvani::python::Result Solve(const py::object& given_points, const py::object& given_c, double b, const std::string& kind,
                              std::optional<double> alpha, const std::optional<py::object>& given_weights, bool keep_facets,
                              bool keep_corners, const std::string& method, const py::int_& threads,
                              std::optional<double> time_limit) {
    RequireNoNul(kind, "kind");
    if (NeedsAlpha(kind) && !alpha) {
        throw Error("kind=" + Repr(py::str(kind)) + " needs alpha, the region's parameter: give alpha=... (its range: see "
                    "help(kelvani.solve))");
    }
    const bool general = kind == "general";
    const bool weights_given = given_weights && !given_weights->is_none();
    const DoubleArray c = RealArray(given_c, "c");
    const DoubleArray points = RealArray(given_points, "points");
    const std::vector<double> objective = Vector(c, "c");
    RequirePoints(points, static_cast<py::ssize_t>(objective.size()));
    const py::ssize_t n = points.shape(0);
    if (general && !weights_given) {
        throw Error("kind='general' needs weights: one weight per point (" + std::to_string(n) +
                    " here), finite, not negative and not all zero");
    }
    std::vector<double> caller_weights;
    if (weights_given) {
        caller_weights = Vector(RealArray(*given_weights, "weights"), "weights");
        if (static_cast<py::ssize_t>(caller_weights.size()) != n) {
            throw Error("weights must hold one weight per point: " + std::to_string(n) + " points, " +
                        std::to_string(caller_weights.size()) + " weights");
        }
    }
    if (objective.size() > static_cast<std::size_t>(INT_MAX) || n > INT_MAX) throw Error("the problem is too large");
    CheckKeywords(kind, weights_given, objective.size(), keep_facets, keep_corners);

    kelvani_problem problem{};
    problem.dimension = static_cast<int>(objective.size());
    problem.objective = objective.data();
    problem.rhs = b;
    problem.region_kind = kind.c_str();
    problem.region_param = alpha.value_or(std::nan(""));
    problem.point_count = static_cast<int>(n);
    // Read in place while the GIL is released: `points` holds the array (the caller's own, or the
    // conversion's) until the solve has returned.
    problem.points = points.data();
    problem.weights = weights_given ? caller_weights.data() : nullptr;
    kelvani_options options{};
    options.keep_facets = keep_facets;
    options.keep_corners = keep_corners;
    options.threads = ThreadCount(threads);
    if (method == "walk") {
        options.method = KELVANI_METHOD_WALK;
    } else if (method != "exact") {
        throw Error("method must be 'exact' or 'walk', not " + Repr(py::str(method)));
    }
    if (time_limit) {
        if (!(*time_limit >= 0.0)) {
            throw Error("time_limit must be a number of seconds of 0 (no limit) or more, not " + Repr(py::float_(*time_limit)));
        }
        options.time_limit_seconds = *time_limit;
    }
    SignalPoll signals;
    options.cancel = SignalPoll::Cancel;
    options.user_data = &signals;

    OwnedResult owned;
    {
        py::gil_scoped_release released;
        kelvani_solve(&problem, &options, &owned.raw());
    }
    const kelvani_result& raw = owned.raw();
    if (signals.raised()) {
        // The handler's exception (KeyboardInterrupt for Ctrl-C) carries what the solve had found.
        py::error_already_set raised;
        kelvani::python::SetStopAttributes(raised.value(), raw);
        throw raised;
    }
    switch (raw.status) {
        case KELVANI_OPTIMAL:
        case KELVANI_UNLIMITED:
        case KELVANI_NO_SOLUTION: return kelvani::python::ResultOf(raw, method);
        case KELVANI_TIME_LIMIT_REACHED: {
            const py::object error = py::module_::import("kelvani").attr("TimeLimitError")(raw.error);
            kelvani::python::SetStopAttributes(error, raw);
            PyErr_SetObject(error.get_type().ptr(), error.ptr());
            throw py::error_already_set();
        }
        case KELVANI_MEMORY_EXHAUSTED: PyErr_SetString(PyExc_MemoryError, raw.error); throw py::error_already_set();
        default: throw Error(InPythonWords(raw.error));
    }
}

DoubleArray RegionWeights(const std::string& kind, double alpha, int n) {
    RequireNoNul(kind, "kind");
    std::vector<double> weights(n > 0 ? static_cast<std::size_t>(n) : 0);
    char error[KELVANI_TEXT_SIZE];
    if (kelvani_region_weights(kind.c_str(), alpha, n, weights.data(), error, sizeof error) != 0) throw Error(error);
    return kelvani::python::ArrayOf(weights.data(), {static_cast<py::ssize_t>(weights.size())});
}

}  // namespace

PYBIND11_MODULE(kelvani, module) {
    module.doc() =
        "Stochastic linear programs over weighted-mean trimmed regions: minimise c.x subject to a.x >= b "
        "for every a in the region of the data points.\n\n"
        "solve() returns a Result (attributes and a mapping, like an optimisation result; its status a "
        "kelvani.Status); region_weights() gives a region kind's weights; region() the region itself. Every "
        "fault (a refused problem, an answer that could not be certified) raises kelvani.Error.";
    module.attr("__version__") = kelvani_version();
    const py::exception<Error>& error = py::register_exception<Error>(module, "Error");
    error.attr("__doc__") =
        "Raised by kelvani.solve and kelvani.region_weights when the library refuses the problem (a missing or "
        "malformed argument, d < 1 or n < 1, a number that is not finite or not real, c = 0, a region that alpha "
        "leaves undefined) or cannot certify an answer. str(error) says what is wrong and names the argument "
        "and entry at fault. An outcome without an optimum (unlimited, no solution) is not an error: it is a "
        "Result whose success is False. A time limit that passes raises kelvani.TimeLimitError, a kind of "
        "kelvani.Error that carries the bounds the solve had found.";
    kelvani::python::AddResult(module, error);

    module.def("solve", &Solve, py::arg("points"), py::arg("c"), py::arg("b"), py::arg("kind"),
               py::arg("alpha") = py::none(), py::arg("weights") = py::none(), py::kw_only(),
               py::arg("keep_facets") = false, py::arg("keep_corners") = false, py::arg("method") = "exact",
               py::arg("threads") = 0, py::arg("time_limit") = py::none(),
               "Minimises c.x subject to a.x >= b for every a in the trimmed region of `points` (n rows of d\n"
               "real numbers). `kind` and `alpha` choose the region: 'zonoid' (0 < alpha < 1), 'ECH'\n"
               "(0 < alpha <= 0.5), 'ECH*' (0 < alpha < 1) and 'geometrical' (0 <= alpha < 1) need alpha;\n"
               "'manual' (the convex hull of the points) does not use it, and 'general' takes n `weights`.\n"
               "method='exact' (the default) solves the linear program over the region's vertices exactly, in\n"
               "double precision on the numbers given; method='walk' rounds them to single precision and walks\n"
               "the region's facets, its answer kept where it certifies.\n"
               "keep_facets lists facets (the walk's: those it stood on; the exact solve's: those around the\n"
               "optimum), the deciding facet last; keep_corners (with keep_facets, d = 3) gives them their corners.\n"
               "threads limits the threads of the solve (0, the default: every core; more than the machine's cores\n"
               "are cut to them); the answer is the same for every count. time_limit (seconds of elapsed time,\n"
               "None or 0 for none) stops a longer solve with kelvani.TimeLimitError; Ctrl-C stops it with\n"
               "KeyboardInterrupt; both carry the best bounds on c.x found (lower_bound, upper_bound). The solve\n"
               "releases the interpreter lock; do not change `points` meanwhile.\n"
               "An unknown kind, a missing or out-of-range alpha, weights for a kind other than 'general', complex\n"
               "numbers and a negative thread count are refused.\n"
               "Returns a Result (success is False when the problem is unlimited or has no solution).\n"
               "Raises kelvani.Error when the problem is refused or cannot be solved, MemoryError when memory\n"
               "runs out.");
    module.def("region_weights", &RegionWeights, py::arg("kind"), py::arg("alpha"), py::arg("n"),
               "The cleaned weight vector (float64, rising with the rank) that region `kind` with parameter\n"
               "`alpha` gives n points in the exact solve: rank n - 1 holds the largest weight, which goes with\n"
               "the point of smallest projection.");
    AddRegion(module);
}
