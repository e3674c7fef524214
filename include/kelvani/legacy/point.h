// Points, direction vectors, data-point differences and the shared dot product.
//
// Kept as it is for hosts of the exported C++ interface and not extended (README.md beside this file);
// new hosts use kelvani/kelvani.h.
#pragma once

#include <vector>

#include "kelvani/export.h"

// A location in d-space. Made for dimension m it holds m zeros; made without one, (0, 0, 0).
class KELVANI_API Point {
public:
    Point();
    explicit Point(int m);

    int dimension;
    std::vector<float> coordinates;
};

// A direction in d-space. Made for dimension m it holds m ones; made without one, (1, 1, 1).
class KELVANI_API Vector {
public:
    Vector();
    explicit Vector(int m);

    // The vector with p's dimension and a copy of p's coordinates.
    static Vector CreateVector(Point p);

    int dimension;
    std::vector<float> coordinates;
};

// x[perm[second_position]] - x[perm[first_position]] for two positions of a face's ordering,
// with flags telling whether each position's group is a block of the face.
class KELVANI_API DataVector : public Vector {
public:
    DataVector();

    int first_position;
    int second_position;
    bool first_in_block;
    bool second_in_block;
};

// u[0]*v[0] + ... + u[m-1]*v[m-1] with m = min(u.dimension, v.dimension), in single precision,
// summed from index 0 upward; 0 when either dimension is not positive.
KELVANI_API float Dot(const Vector& u, const Vector& v);
