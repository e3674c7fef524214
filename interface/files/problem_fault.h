// Whether a problem file as read holds a problem, and the places of its fields for messages.
#pragma once

#include <string>

#include "interface/files/problem_read.h"

namespace kelvani {

// Why the file holds no problem, as one line that names the problem file and the place in it:
// reading stopped early (no file, a folder, the file ends, a malformed, out-of-range or too small
// token), or d or n leave nothing to solve. Empty when it holds one.
std::string ProblemFault(const ProblemRead& problem);

// "problem file 'PATH', line L: ", the place of the first token of `field`, to stand before a message
// about that field.
std::string PlaceOfField(const ProblemRead& problem, ProblemField field);

}  // namespace kelvani
