// The result of kelvani.solve in the shape of an optimisation result: attributes and dict-like access
// under the names of the command line's JSON, an integer status with its text, the duals and counts.
#pragma once

#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "kelvani/kelvani.h"

namespace kelvani::python {

using DoubleArray = pybind11::array_t<double, pybind11::array::c_style | pybind11::array::forcecast>;

// A new numpy array holding a copy of the values, in the given shape.
DoubleArray ArrayOf(const double* values, std::vector<pybind11::ssize_t> shape);

struct Facet {
    DoubleArray normal;
    double h = 0.0;
    DoubleArray corners;  // shape (corner count, d); no rows when corners were not asked for

    std::string repr() const;
};

struct Result {
    pybind11::object status;  // a kelvani.Status
    std::string message;
    pybind11::object x = pybind11::none();             // a float64 array, or None
    pybind11::object fun = pybind11::none();           // c.x as a float, or None
    int nit = 0;
    double solve_seconds = 0.0;
    // The duals: the region point a* = t c where the constraint binds (optimal; the origin for no
    // solution), the region's vertices that certify it (one a row) and their convex weights; and the
    // direction y along which c.x falls without bound (unlimited). None where they do not apply.
    pybind11::object a_star = pybind11::none();
    pybind11::object vertices = pybind11::none();
    pybind11::object weights = pybind11::none();
    pybind11::object y = pybind11::none();
    std::string certificate;
    std::string method;
    int oracle_calls = 0;
    int sample_calls = 0;
    int passes = 0;
    pybind11::object facet_normal = pybind11::none();  // a float64 array, or None
    pybind11::object facet_term = pybind11::none();    // a float, or None
    std::vector<Facet> facets;

    bool success() const;
    std::string repr() const;
};

// The result of a solve that reached an outcome (optimal, unlimited or no solution).
Result ResultOf(const kelvani_result& raw, const std::string& method);

// Sets the attributes of a stopped solve on the exception `error`: lower_bound and upper_bound (the best
// bounds on the optimal c.x found, None where none was known), x (None: the library finds no feasible
// x on the way), nit and solve_seconds.
void SetStopAttributes(pybind11::handle error, const kelvani_result& raw);

// Adds kelvani.Status, kelvani.Facet and kelvani.Result to the module, and kelvani.TimeLimitError as a
// subclass of `error`, kelvani.Error.
void AddResult(pybind11::module_& module, pybind11::handle error);

}  // namespace kelvani::python
