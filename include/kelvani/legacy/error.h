// The one exception type the library throws internally.
//
// Engine operations that meet input they cannot give a defined result for (a rotation step with no
// critical vector, weights that make the region degenerate, ...) throw a kelvani::Error whose message
// is written for the user. The exported entry catches it and turns it into an "Error: ..." report; no
// exception ever leaves SolveSLP_WMTR.
//
// Kept as it is for hosts of the exported C++ interface and not extended (README.md beside this file);
// new hosts use kelvani/kelvani.h.
#pragma once

#include <stdexcept>
#include <string>

#include "kelvani/export.h"

namespace kelvani {

class KELVANI_API Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace kelvani
