// The outcome of a solve as the C interface names it: one table for the in-memory entry's statuses and
// one for the file entry's return codes.
#pragma once

#include "engine/solve/outcome.h"

namespace kelvani {

// The KelvaniStatus of an outcome (kelvani_solve, and Python through it).
int MemoryStatus(const Outcome& outcome);

// The KelvaniReturnCode of an outcome of the file entry whose problem file was read (SolveSLP_WMTR,
// kelvani_solve_file): KELVANI_SOLVED for a certified outcome, else the ending's code.
int FileReturnCode(const Outcome& outcome);

// The KelvaniReturnCode of a file entry's run that `ending` ended before its solve (reading the file).
int FileReturnCode(Ending ending);

}  // namespace kelvani
