// The region part of the Python module.
#pragma once

#include <pybind11/pybind11.h>

// Adds kelvani.Region and kelvani.region to the module.
void AddRegion(pybind11::module_& module);
