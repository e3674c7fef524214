// The kelvani command: solves problem files through the loadable library and shows their regions.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "host/commands.h"
#include "host/exit_status.h"
#include "host/usage_errors.h"

namespace {

// Whether the command line asks for JSON: then a usage error is printed as JSON too.
bool AsksForJson(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0) return true;
    }
    return false;
}

// The first word that is not an option: the subcommand, as the program takes no other word of its own.
// Empty when there is none.
std::string FirstWord(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-') return argv[i];
    }
    return "";
}

// Ends a usage error: the message on stderr with where to read more, and as JSON when asked for.
int UsageFailure(const std::string& message, const std::string& subcommand, bool json) {
    std::cerr << "kelvani: " << message << "\nRun 'kelvani " << (subcommand.empty() ? "" : subcommand + " ")
              << "--help' for " << (subcommand.empty() ? "the subcommands" : "its options") << ".\n";
    if (json) {
        nlohmann::json out;
        out["error"] = {{"code", kelvani::host::kExitUsage}, {"message", message}};
        std::cout << out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    }
    return kelvani::host::kExitUsage;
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

// The exit status of the parsed command line, with its usage errors said in the command's words.
int Run(CLI::App& app, int argc, char** argv, const int& exit_status) {
    using kelvani::host::kSubcommands;
    const std::string word = FirstWord(argc, argv);
    const bool json = AsksForJson(argc, argv);
    const bool known = std::find(kSubcommands.begin(), kSubcommands.end(), word) != kSubcommands.end();
    if (!word.empty() && !known) return UsageFailure(kelvani::host::UnknownSubcommand(word), "", json);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // --help and --version end the parse with success.
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(error);
        if (word.empty() && dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
            return UsageFailure("no subcommand given: the subcommands are solve, view and region", "", json);
        }
        std::string message = error.what();
        if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr && !word.empty()) {
            const std::string unexpected = kelvani::host::Unexpected(*app.get_subcommand(word));
            if (!unexpected.empty()) message = unexpected;
        }
        return UsageFailure(message, word, json);
    }
    return exit_status;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Kelvani minimises c.x subject to a.x >= b for every a in the weighted-mean trimmed region of a data "
        "cloud.",
        "kelvani"};
    app.set_version_flag("--version", std::string("kelvani ") + KELVANI_VERSION);
    app.require_subcommand(1);
    app.footer(std::string("Exit status of kelvani solve (with several problems: that of the first one not solved):\n") +
               kelvani::host::kSolveExitStatusRows + kelvani::host::kOtherExitStatuses);
    int exit_status = kelvani::host::kExitSolved;
    kelvani::host::AddSolveCommand(app, exit_status);
    kelvani::host::AddViewCommand(app, exit_status);
    kelvani::host::AddRegionCommand(app, exit_status);
    return WithStandardOutputWritten(Run(app, argc, argv, exit_status));
}
