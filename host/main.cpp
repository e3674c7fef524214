// The kelvani command: solves problem files through the loadable library and shows their regions.
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "host/commands.h"
#include "host/exit_status.h"

namespace {

// Whether the command line asks for JSON: then a usage error is printed as JSON too.
bool AsksForJson(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0) return true;
    }
    return false;
}

// The exit status once standard output has been written: a write that failed (a closed pipe, with
// SIGPIPE ignored, or a full device) is the command's own failure, since what it printed was lost.
int WithStandardOutputWritten(int exit_status) {
    errno = 0;
    std::cout.flush();
    if (std::cout) return exit_status;
    const int error = errno;
    std::cerr << "kelvani: cannot write to standard output" << (error != 0 ? std::string(": ") + std::strerror(error) : "")
              << '\n';
    return exit_status != kelvani::host::kExitSolved ? exit_status : kelvani::host::kExitCommandFailed;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Kelvani minimises c.x subject to a.x >= b for every a in the weighted-mean trimmed region of a data "
        "cloud.",
        "kelvani"};
    app.set_version_flag("--version", std::string("kelvani ") + KELVANI_VERSION);
    app.require_subcommand(1);
    app.footer(kelvani::host::kExitStatusHelp);
    int exit_status = kelvani::host::kExitSolved;
    kelvani::host::AddSolveCommand(app, exit_status);
    kelvani::host::AddViewCommand(app, exit_status);
    kelvani::host::AddRegionCommand(app, exit_status);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // --help and --version end the parse with success.
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(error);
        std::cerr << "kelvani: " << error.what() << "\nRun 'kelvani --help' or 'kelvani solve --help' for the options.\n";
        if (AsksForJson(argc, argv)) {
            nlohmann::json out;
            out["error"] = {{"code", kelvani::host::kExitUsage}, {"message", error.what()}};
            std::cout << out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        }
        return kelvani::host::kExitUsage;
    }
    return WithStandardOutputWritten(exit_status);
}
