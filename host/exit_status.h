// The exit statuses of the kelvani command: the library's return codes where a run of the file entry
// decides them, and a few of the command's own; and each subcommand's table of them for its --help.
#pragma once

#include <stdexcept>

#include "kelvani/kelvani.h"

namespace kelvani::host {

// Every problem was solved, whatever its outcome (kelvani solve); the command did its work (view, region).
inline constexpr int kExitSolved = KELVANI_SOLVED;
// An unknown subcommand or option, a bad value of an option or of an environment variable the command
// reads, a missing argument.
inline constexpr int kExitUsage = 64;
// The command's own part failed: the library could not be loaded, an output folder could not be made,
// standard input could not be read or copied (or held more than its bound), standard output could not
// be written; and any other error of `kelvani view` and `kelvani region`.
inline constexpr int kExitCommandFailed = 70;
// Ctrl-C (SIGINT) cancelled the solve, as shells count a program ended by it.
inline constexpr int kExitInterrupted = 130;

// A usage error found after the command line was parsed (a value refused in the environment, a region
// kind or alpha that no region has): the command ends with kExitUsage.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The rows of the exit statuses of `kelvani solve`, for its --help, `kelvani --help` and the manual
// page; with several problems the status is that of the first one not solved.
inline constexpr char kSolveExitStatusRows[] =
    "  0    every problem was solved (optimal, unlimited or no solution)\n"
    "  1    a problem file is missing, unreadable or malformed\n"
    "  2    the region is not defined for the problem, or its outcome could not be certified\n"
    "  3    memory ran out, or the solve would need more than --memory-limit\n"
    "  4    the report could not be written into the output folder\n"
    "  5    --time-limit passed before an outcome was decided\n"
    "  64   a usage error: an unknown option, a bad value (of an option or of KELVANI_METHOD,\n"
    "       KELVANI_THREADS, KELVANI_TIME_LIMIT, KELVANI_MEMORY_LIMIT), no problem given\n"
    "  70   the command's own part failed: loading the library, making the output folder, reading\n"
    "       standard input (or more of it than its bound), writing to standard output\n"
    "  130  interrupted by Ctrl-C: the solve was cancelled\n";

// The table of `kelvani view`.
inline constexpr char kViewExitStatusHelp[] =
    "Exit status:\n"
    "  0    the page (and the picture) were written\n"
    "  64   a usage error: an unknown option, a bad value\n"
    "  70   any other error: the folder holds no solve that can be drawn, the library cannot be loaded,\n"
    "       a file or standard output cannot be written\n";

// The table of `kelvani region`.
inline constexpr char kRegionExitStatusHelp[] =
    "Exit status:\n"
    "  0    every region was built (and the picture and the page written)\n"
    "  64   a usage error: an unknown option, a bad value, a --kind that names no kind, an --alpha that\n"
    "       gives the kind no region\n"
    "  70   any other error: the data cannot be read, the problem file's own kind or alpha gives no\n"
    "       region, a region has more than --max-vertices vertices, the library cannot be loaded, a file\n"
    "       or standard output cannot be written\n";

// What `kelvani --help` adds below the solve's rows.
inline constexpr char kOtherExitStatuses[] =
    "kelvani view and kelvani region: 0 done, 64 a usage error, 70 any other error\n"
    "('kelvani SUBCOMMAND --help' gives each subcommand's own table)\n";

}  // namespace kelvani::host
