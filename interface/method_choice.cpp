// KELVANI_METHOD read and named: an unknown value is an error that names the variable, never a quiet
// fallback to the default method.

#include "interface/method_choice.h"

#include <cstdlib>
#include <string>

#include "kelvani/kelvani.h"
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

SolveMethod SolveMethodOfOption(int method) {
    switch (method) {
        case KELVANI_METHOD_EXACT: return SolveMethod::kExact;
        case KELVANI_METHOD_WALK: return SolveMethod::kWalk;
    }
    throw Error("options.method = " + std::to_string(method) +
                " is not a method: give KELVANI_METHOD_EXACT (0) or KELVANI_METHOD_WALK (1)");
}

}  // namespace kelvani
