// The host program's subcommands. Each registers itself on the command-line parser.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

namespace kelvani::host {

// `kelvani solve PROBLEM... [--out DIR] [--json] [--quiet] [--view] ...`; its run leaves the exit
// status in `exit_status` (host/exit_status.h).
void AddSolveCommand(CLI::App& app, int& exit_status);

// `kelvani view [DIR] [-o region.html] [--svg region.svg]`; likewise.
void AddViewCommand(CLI::App& app, int& exit_status);

// Writes "region.html" and "region.svg" into `dir` from the visualisation files and the report
// found there. Returns an empty text on success, else a one-line message saying what went wrong.
std::string WriteRegionViews(const std::string& dir);

}  // namespace kelvani::host
