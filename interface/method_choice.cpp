// KELVANI_METHOD read and named: an unknown value is an error that names the variable, never a quiet
// fallback to the default method.

#include "interface/method_choice.h"

#include <cstdlib>
#include <string>

#include "kelvani/legacy/error.h"

namespace kelvani {

SolveMethod SolveMethodFromEnvironment() {
    const char* text = std::getenv("KELVANI_METHOD");
    if (text == nullptr || *text == '\0') return SolveMethod::kExact;
    try {
        return SolveMethodNamed(text);
    } catch (const Error& failure) {
        throw Error(std::string("KELVANI_METHOD: ") + failure.what());
    }
}

}  // namespace kelvani
