// The limits in force on each thread: one pointer a thread, set and restored by the scopes.

#include "engine/common/pass_limits.h"

namespace kelvani {
namespace {

thread_local const SolveLimits* in_force = nullptr;

}  // namespace

PassLimits::PassLimits(const SolveLimits* limits) : previous_(in_force) { in_force = limits; }

PassLimits::~PassLimits() { in_force = previous_; }

const SolveLimits* PassLimits::Current() { return in_force; }

}  // namespace kelvani
