// Ctrl-C while the command solves: the first SIGINT is noted, so that the solve in progress is
// cancelled at its next step and the command ends cleanly; a second one ends the program at once, as
// the default action does. A program started with SIGINT ignored leaves it ignored.
#pragma once

namespace kelvani::host {

class InterruptWatch {
public:
    // Notes SIGINT from now on.
    InterruptWatch();
    // Restores the handling of SIGINT found at construction.
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // Whether SIGINT arrived since construction.
    static bool Interrupted();

    // The library's cancel callback: non-zero once SIGINT arrived.
    static int Cancel(void* unused);
};

}  // namespace kelvani::host
