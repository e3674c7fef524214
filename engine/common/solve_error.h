// The one exception type the solve throws for input it cannot give a defined result for: a region whose
// weights are not defined, a master problem that does not converge, an answer that cannot be certified.
// Its message is written for the user; the solve turns it into an outcome with that message, so no
// SolveError ever leaves the library.
#pragma once

#include <stdexcept>
#include <string>

namespace kelvani {

class SolveError : public std::runtime_error {
public:
    explicit SolveError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace kelvani
