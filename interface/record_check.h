// Whether the record that InputAg::Receive filled can be solved.
#pragma once

#include <string>

#include "kelvani/legacy/input_ag.h"

namespace kelvani {

// Why the record cannot be solved, as one line that names the problem file and the place in it:
// reading stopped early (no file, a folder, the file ends, a malformed or out-of-range token), or d or
// n leave nothing to solve. Empty when the record can be solved.
std::string FindRecordFault(const InputAg& record);

// "problem file 'PATH', line L: ", the place of the first token of `field`, to stand before a message
// about that field.
std::string PlaceOfField(const InputAg& record, InputAg::Field field);

}  // namespace kelvani
