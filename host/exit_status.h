// The exit statuses of the kelvani command: the library's return codes where a run of the file entry
// decides them, and a few of the command's own.
#pragma once

#include "kelvani/kelvani.h"

namespace kelvani::host {

// Every problem was solved, whatever its outcome.
inline constexpr int kExitSolved = KELVANI_SOLVED;
// An unknown option, a bad value, a missing argument.
inline constexpr int kExitUsage = 64;
// The command's own part failed: the library could not be loaded, an output folder could not be made,
// standard input could not be read or copied (or held more than its bound), standard output could not
// be written; and any error of `kelvani view` and `kelvani region`.
inline constexpr int kExitCommandFailed = 70;
// Ctrl-C (SIGINT) cancelled the solve, as shells count a program ended by it.
inline constexpr int kExitInterrupted = 130;

// The table of exit statuses for --help and the README.
inline constexpr char kExitStatusHelp[] =
    "Exit status (with several problems: that of the first one not solved):\n"
    "  0    every problem was solved (optimal, unlimited or no solution)\n"
    "  1    a problem file is missing, unreadable or malformed\n"
    "  2    the region is not defined for the problem, or its outcome could not be certified\n"
    "  3    memory ran out, or the solve would need more than --memory-limit\n"
    "  4    the report could not be written into the output folder\n"
    "  5    --time-limit passed before an outcome was decided\n"
    "  64   a usage error: an unknown option, a bad value, no problem given\n"
    "  70   the command's own part failed: loading the library, making the output folder, reading\n"
    "       standard input (or more of it than its bound), writing to standard output; kelvani view\n"
    "       and kelvani region after any error\n"
    "  130  interrupted by Ctrl-C: the solve was cancelled\n";

}  // namespace kelvani::host
