// The kelvani command: solves problem files through the loadable library and shows their regions.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "host/commands.h"
#include "host/exit_status.h"

namespace {

const std::vector<std::string> kSubcommands = {"solve", "view", "region"};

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

// Edits (insertions, deletions, substitutions, swaps of neighbours) between two words, case aside.
std::size_t Edits(const std::string& a, const std::string& b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    const auto same = [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); };
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
            if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1])) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// Of `candidates`, the one fewest edits from `word`, when it is near enough to be a slip (at most two
// edits, and fewer than half the word's letters); else empty.
std::string Closest(const std::string& word, const std::vector<std::string>& candidates) {
    std::string closest;
    std::size_t fewest = std::min<std::size_t>(3, (word.size() + 1) / 2);
    for (const std::string& candidate : candidates) {
        if (const std::size_t edits = Edits(word, candidate); edits < fewest) {
            fewest = edits;
            closest = candidate;
        }
    }
    return closest;
}

// What is wrong with a first word that names no subcommand, with the closest one suggested.
std::string UnknownSubcommand(const std::string& word) {
    const std::string known = "the subcommands are solve, view and region";
    const std::string closest = Closest(word, kSubcommands);
    if (!closest.empty()) return "'" + word + "' is not a subcommand; did you mean '" + closest + "'? (" + known + ")";
    return "'" + word + "' is not a subcommand: " + known;
}

// What is wrong with the words a subcommand did not take: an unknown option, with the closest one
// suggested, or an argument too many.
std::string Unexpected(const CLI::App& subcommand) {
    const std::vector<std::string> extras = subcommand.remaining();
    if (extras.empty()) return "";
    const std::string& first = extras.front();
    const std::string command = "kelvani " + subcommand.get_name();
    if (first.size() < 2 || first[0] != '-') return "'" + first + "' is an argument too many for " + command;
    std::vector<std::string> options;
    for (const CLI::Option* option : subcommand.get_options()) {
        for (const std::string& name : option->get_lnames()) options.push_back("--" + name);
        for (const std::string& name : option->get_snames()) options.push_back("-" + name);
    }
    const std::string given = first.substr(0, first.find('='));
    const std::string closest = Closest(given, options);
    return "'" + given + "' is not an option of " + command + (closest.empty() ? "" : "; did you mean '" + closest + "'?");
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

    const std::string word = FirstWord(argc, argv);
    const bool json = AsksForJson(argc, argv);
    const bool known = std::find(kSubcommands.begin(), kSubcommands.end(), word) != kSubcommands.end();
    if (!word.empty() && !known) return UsageFailure(UnknownSubcommand(word), "", json);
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
            if (const std::string unexpected = Unexpected(*app.get_subcommand(word)); !unexpected.empty()) message = unexpected;
        }
        return UsageFailure(message, word, json);
    }
    return exit_status;
}
