// The host program's subcommands. Each registers itself on the command-line parser.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

namespace kelvani::host {

// `kelvani solve PROBLEM... [--out DIR] [--json] [--quiet] [--view] ...`; its run leaves the exit
// status in `exit_status` (host/exit_status.h).
void AddSolveCommand(CLI::App& app, int& exit_status);

// `kelvani view [DIR] [-o region.html] [--svg region.svg] [--library PATH]`; likewise.
void AddViewCommand(CLI::App& app, int& exit_status);

// `kelvani region DATA --kind K --alpha A[,A2,...] [--svg F] [--html F]`; likewise.
void AddRegionCommand(CLI::App& app, int& exit_status);

// Writes "region.html" and "region.svg" into `dir` from the solve found there (its record, else the
// visualisation files). Returns an empty text on success, else a one-line message saying what went
// wrong.
std::string WriteRegionViews(const std::string& dir, const std::string& library_path = "");

}  // namespace kelvani::host
