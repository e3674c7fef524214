// The Python module `kelvani`: the in-memory entry of libkelvani with numpy arrays in and out.
//
//     result = kelvani.solve(points, c, b, kind="zonoid", alpha=0.5, weights=None, time_limit=None)
//
// Arrays are read as single-precision floats, the library's precision. The solve runs with the GIL
// released, so Python threads can solve at once; any fault raises kelvani.Error with the library's
// message, a time limit that passes kelvani.TimeLimitError, memory running out MemoryError. The solve
// takes the GIL back every few hundredths of a second to run Python's signal handlers, so that Ctrl-C
// raises KeyboardInterrupt while it runs.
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
        if (poll.raised_) return 1;
        const auto now = std::chrono::steady_clock::now();
        if (now < poll.next_) return 0;
        poll.next_ = now + kInterval;
        py::gil_scoped_acquire held;
        poll.raised_ = PyErr_CheckSignals() != 0;
        return poll.raised_ ? 1 : 0;
    }

    // Whether a handler raised; its exception is then set.
    bool raised() const { return raised_; }

private:
    std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now() + kInterval;
    bool raised_ = false;
};

using FloatArray = py::array_t<float, py::array::c_style | py::array::forcecast>;

// A new numpy array holding a copy of the values, in the given shape.
FloatArray ArrayOf(const float* values, std::vector<py::ssize_t> shape) {
    FloatArray array(shape);
    std::copy(values, values + array.size(), array.mutable_data());
    return array;
}

std::string Repr(const py::handle& value) { return py::repr(value).cast<std::string>(); }

// A single-precision number as a numpy float32, so that it keeps the library's precision in Python.
py::object Float32(float value) { return py::module_::import("numpy").attr("float32")(value); }

struct Facet {
    FloatArray normal;
    py::object h;  // a numpy float32
    FloatArray corners;  // shape (corner count, d); no rows when corners were not asked for

    std::string repr() const {
        return "Facet(normal=" + Repr(normal) + ", h=" + Repr(h) + ", corners=" + std::to_string(corners.shape(0)) +
               ")";
    }
};

struct Result {
    std::string status;  // "optimal", "unlimited" or "no solution"
    std::optional<FloatArray> x;
    py::object objective_value = py::none();  // a numpy float32, or None
    std::optional<FloatArray> normal;
    py::object h = py::none();  // a numpy float32, or None
    int passes = 0;
    int oracle_calls = 0;
    std::string certificate;
    std::vector<Facet> facets;

    std::string repr() const {
        std::string text = "Result(status=" + Repr(py::str(status));
        if (x) text += ", x=" + Repr(*x) + ", objective_value=" + Repr(objective_value);
        return text + ", passes=" + std::to_string(passes) + ", certificate=" + Repr(py::str(certificate)) + ")";
    }
};

std::string StatusName(int status) {
    switch (status) {
        case KELVANI_OPTIMAL: return "optimal";
        case KELVANI_UNLIMITED: return "unlimited";
        default: return "no solution";
    }
}

// The library's result, released whatever happens while it is copied into Python objects.
class OwnedResult {
public:
    OwnedResult() = default;
    ~OwnedResult() { kelvani_result_free(&raw_); }
    OwnedResult(const OwnedResult&) = delete;
    OwnedResult& operator=(const OwnedResult&) = delete;
    kelvani_result& raw() { return raw_; }

private:
    kelvani_result raw_{};
};

Result Convert(const kelvani_result& raw) {
    Result result;
    result.status = StatusName(raw.status);
    result.passes = raw.passes;
    result.oracle_calls = raw.oracle_calls;
    result.certificate = raw.certificate;
    const py::ssize_t d = raw.dimension;
    if (raw.status == KELVANI_OPTIMAL) {
        result.x = ArrayOf(raw.x, {d});
        result.objective_value = Float32(raw.objective_value);
        result.normal = ArrayOf(raw.normal, {d});
        result.h = Float32(raw.h);
    }
    for (int i = 0; i < raw.facet_count; ++i) {
        const kelvani_facet& facet = raw.facets[i];
        result.facets.push_back(
            Facet{ArrayOf(facet.normal, {d}), Float32(facet.h), ArrayOf(facet.corners, {facet.corner_count, d})});
    }
    return result;
}

// The caller's array as n rows of d floats, copied so that the solve can run without the GIL.
std::vector<float> Rows(const FloatArray& points, py::ssize_t d) {
    if (points.ndim() != 2 || points.shape(1) != d) {
        std::ostringstream message;
        message << "points must be an array of shape (n, d) with d = " << d << " (the length of c), not of shape (";
        for (py::ssize_t i = 0; i < points.ndim(); ++i) message << (i ? ", " : "") << points.shape(i);
        message << (points.ndim() == 1 ? ",)" : ")");
        throw Error(message.str());
    }
    return std::vector<float>(points.data(), points.data() + points.size());
}

std::vector<float> Vector(const FloatArray& values, const char* name) {
    if (values.ndim() != 1) throw Error(std::string(name) + " must be a one-dimensional array");
    return std::vector<float>(values.data(), values.data() + values.size());
}

// A Python int as the library's thread count: beyond an int it is cut to the largest one (which the
// library cuts to the machine's cores), below it to the smallest (which the library refuses by name).
int ThreadCount(const py::int_& threads) {
    int overflow = 0;
    const long long count = PyLong_AsLongLongAndOverflow(threads.ptr(), &overflow);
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

Result Solve(const FloatArray& points, const FloatArray& c, float b, const std::string& kind, float alpha,
             const std::optional<FloatArray>& weights, bool keep_facets, bool keep_corners, const std::string& method,
             const py::int_& threads, std::optional<double> time_limit) {
    const std::vector<float> objective = Vector(c, "c");
    const std::vector<float> rows = Rows(points, static_cast<py::ssize_t>(objective.size()));
    const py::ssize_t n = points.shape(0);
    std::vector<float> caller_weights;
    if (weights) {
        caller_weights = Vector(*weights, "weights");
        if (static_cast<py::ssize_t>(caller_weights.size()) != n) {
            throw Error("weights must hold one weight per point: " + std::to_string(n) + " points, " +
                        std::to_string(caller_weights.size()) + " weights");
        }
    }
    if (objective.size() > static_cast<std::size_t>(INT_MAX) || n > INT_MAX) throw Error("the problem is too large");
    CheckKeywords(kind, weights.has_value(), objective.size(), keep_facets, keep_corners);

    kelvani_problem problem{};
    problem.dimension = static_cast<int>(objective.size());
    problem.objective = objective.data();
    problem.rhs = b;
    problem.region_kind = kind.c_str();
    problem.region_param = alpha;
    problem.point_count = static_cast<int>(n);
    problem.points = rows.data();
    problem.weights = weights ? caller_weights.data() : nullptr;
    kelvani_options options{};
    options.keep_facets = keep_facets;
    options.keep_corners = keep_corners;
    options.threads = ThreadCount(threads);
    if (method == "walk") {
        options.method = KELVANI_METHOD_WALK;
    } else if (method != "exact") {
        throw Error("method must be 'exact' or 'walk', not '" + method + "'");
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
    if (signals.raised()) throw py::error_already_set();
    switch (owned.raw().status) {
        case KELVANI_OPTIMAL:
        case KELVANI_UNLIMITED:
        case KELVANI_NO_SOLUTION: return Convert(owned.raw());
        case KELVANI_TIME_LIMIT_REACHED: throw TimeLimitError(owned.raw().error);
        case KELVANI_MEMORY_EXHAUSTED: PyErr_SetString(PyExc_MemoryError, owned.raw().error); throw py::error_already_set();
        default: throw Error(owned.raw().error);
    }
}

FloatArray RegionWeights(const std::string& kind, float alpha, int n) {
    std::vector<float> weights(n > 0 ? static_cast<std::size_t>(n) : 0);
    char error[KELVANI_TEXT_SIZE];
    if (kelvani_region_weights(kind.c_str(), alpha, n, weights.data(), error, sizeof error) != 0) throw Error(error);
    return ArrayOf(weights.data(), {static_cast<py::ssize_t>(weights.size())});
}

}  // namespace

PYBIND11_MODULE(kelvani, module) {
    module.doc() =
        "Stochastic linear programs over weighted-mean trimmed regions: minimise c.x subject to a.x >= b "
        "for every a in the region of the data points.";
    module.attr("__version__") = kelvani_version();
    const py::exception<Error>& error = py::register_exception<Error>(module, "Error");
    py::register_exception<TimeLimitError>(module, "TimeLimitError", error.ptr());
    module.attr("TimeLimitError").attr("__doc__") =
        "Raised by kelvani.solve when its time_limit passed before the solve decided an outcome; a kelvani.Error.";

    py::class_<Facet>(module, "Facet", "A facet of the region: normal . y + h = 0, normal pointing outward.")
        .def_readonly("normal", &Facet::normal)
        .def_readonly("h", &Facet::h)
        .def_readonly("corners", &Facet::corners, "The corners in boundary order, one row each (d = 3 only).")
        .def("__repr__", &Facet::repr);

    py::class_<Result>(module, "Result", "What a solve found.")
        .def_readonly("status", &Result::status, "'optimal', 'unlimited' or 'no solution'")
        .def_readonly("x", &Result::x, "The optimal x (float32), or None")
        .def_readonly("objective_value", &Result::objective_value, "c.x in single precision (float32), or None")
        .def_readonly("normal", &Result::normal, "The deciding facet's unit normal u, or None")
        .def_readonly("h", &Result::h, "The deciding facet's term h (float32), so that x = -(b/h) u; or None")
        .def_readonly("passes", &Result::passes, "Passes of the facet walk (method='walk'); 0 for the exact solve")
        .def_readonly("oracle_calls", &Result::oracle_calls,
                      "Calls of the region's support oracle (one ordering of the projections each)")
        .def_readonly("certificate", &Result::certificate, "The check that decided the outcome")
        .def_readonly("facets", &Result::facets, "The facets kept: around the optimum, or those the walk stood on")
        .def("__repr__", &Result::repr);

    module.def("solve", &Solve, py::arg("points"), py::arg("c"), py::arg("b"), py::arg("kind") = "zonoid",
               py::arg("alpha") = 0.5f, py::arg("weights") = py::none(), py::kw_only(),
               py::arg("keep_facets") = false, py::arg("keep_corners") = false, py::arg("method") = "exact",
               py::arg("threads") = 0, py::arg("time_limit") = py::none(),
               "Minimises c.x subject to a.x >= b for every a in the trimmed region of `points` (n rows of d\n"
               "numbers). `kind` and `alpha` choose the region; kind='general' takes n `weights`.\n"
               "method='exact' (the default) solves the linear program over the region's vertices exactly;\n"
               "method='walk' walks the region's facets in single precision, its answer kept where it certifies.\n"
               "keep_facets lists facets (the walk's: those it stood on; the exact solve's: those around the\n"
               "optimum), the deciding facet last; keep_corners (with keep_facets, d = 3) gives them their corners.\n"
               "threads limits the threads the solve uses: 0 (the default) every core, more than the machine's\n"
               "cores are cut to them; the result is the same for every count.\n"
               "time_limit (seconds of elapsed time, None or 0 for none) stops a longer solve with\n"
               "kelvani.TimeLimitError; Ctrl-C stops it with KeyboardInterrupt.\n"
               "An unknown kind, alpha outside the kind's range, weights for a kind other than 'general' and a\n"
               "negative thread count are refused.\n"
               "Raises kelvani.Error when the problem is refused or cannot be solved, MemoryError when memory\n"
               "runs out.");
    module.def("region_weights", &RegionWeights, py::arg("kind"), py::arg("alpha"), py::arg("n"),
               "The cleaned weight vector that region `kind` with parameter `alpha` gives n points.");
    AddRegion(module);
}
