// The exported point and vector types: points made of zeros and vectors of ones (three of them when no
// dimension is given), and their single-precision dot product.

#include "kelvani/legacy/point.h"

#include <algorithm>
#include <cstddef>

#include "geometry/dot.h"

namespace {

std::size_t CountFor(int m) { return m > 0 ? static_cast<std::size_t>(m) : 0; }

}  // namespace

Point::Point() : Point(3) {}

Point::Point(int m) : dimension(m), coordinates(CountFor(m), 0.0f) {}

Vector::Vector() : Vector(3) {}

Vector::Vector(int m) : dimension(m), coordinates(CountFor(m), 1.0f) {}

Vector Vector::CreateVector(Point p) {
    Vector v(0);
    v.dimension = p.dimension;
    v.coordinates = std::move(p.coordinates);
    return v;
}

DataVector::DataVector()
    : Vector(0), first_position(0), second_position(0), first_in_block(false), second_in_block(false) {}

float Dot(const Vector& u, const Vector& v) {
    const int m = std::min(u.dimension, v.dimension);
    return kelvani::DotN(u.coordinates.data(), v.coordinates.data(), m);
}
