// The SIGINT handler of the command and its installation: the first signal sets the flag the cancel
// callback reads and resets the handler to the default action, so that a second one ends the program.

#include "host/interrupt.h"

#include <csignal>

namespace kelvani::host {
namespace {

volatile std::sig_atomic_t interrupted = 0;
struct sigaction previous;

extern "C" void NoteInterrupt(int) { interrupted = 1; }

}  // namespace

InterruptWatch::InterruptWatch() {
    interrupted = 0;
    sigaction(SIGINT, nullptr, &previous);
    // A program started with SIGINT ignored (a background job of a script) keeps ignoring it.
    if (previous.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = NoteInterrupt;
    sigemptyset(&action.sa_mask);
    // The handler is reset to the default as it runs: a second Ctrl-C ends the program.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
}

InterruptWatch::~InterruptWatch() { sigaction(SIGINT, &previous, nullptr); }

bool InterruptWatch::Interrupted() { return interrupted != 0; }

int InterruptWatch::Cancel(void*) { return interrupted != 0 ? 1 : 0; }

}  // namespace kelvani::host
