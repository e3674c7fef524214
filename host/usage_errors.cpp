// The messages of usage errors and the edit distance that finds the name a mistyped word meant.

#include "host/usage_errors.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

namespace kelvani::host {
namespace {

// Edits between two words: insertions, deletions, substitutions and swaps of neighbours, case aside.
std::size_t Edits(const std::string& a, const std::string& b) {
    const auto same = [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    };
    // d[i][j] holds the fewest edits that turn the first i characters of a into the first j of b;
    // row 0 and column 0 are pure insertions or deletions.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
            // A swap of neighbours costs one edit instead of two substitutions: "sovle" reaches
            // "solve" with d[4][4] = d[2][2] + 1 = 1. The tests on i and j keep the unsigned
            // indices from wrapping below zero.
            if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1])) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace

const std::vector<std::string> kSubcommands = {"solve", "view", "region"};

std::string Closest(const std::string& word, const std::vector<std::string>& candidates) {
    std::string closest;
    // An exclusive limit: five letters or more allow two edits, three or four allow one, one or
    // two only a difference of case, and an empty word matches nothing.
    std::size_t fewest = std::min<std::size_t>(3, (word.size() + 1) / 2);
    for (const std::string& candidate : candidates) {
        // The limit tightens with each match, so on a tie the earlier candidate stays.
        if (const std::size_t edits = Edits(word, candidate); edits < fewest) {
            fewest = edits;
            closest = candidate;
        }
    }
    return closest;
}

std::string UnknownSubcommand(const std::string& word) {
    // Spelled out apart from kSubcommands, so a change to that list must be repeated here.
    const std::string known = "the subcommands are solve, view and region";
    const std::string closest = Closest(word, kSubcommands);
    if (!closest.empty()) return "'" + word + "' is not a subcommand; did you mean '" + closest + "'? (" + known + ")";
    return "'" + word + "' is not a subcommand: " + known;
}

std::string Unexpected(const CLI::App& subcommand) {
    const std::vector<std::string> extras = subcommand.remaining();
    if (extras.empty()) return "";
    // Only the first leftover word is reported.
    const std::string& first = extras.front();
    const std::string command = "kelvani " + subcommand.get_name();
    // A lone "-" counts as an argument, not as an option.
    if (first.size() < 2 || first[0] != '-') return "'" + first + "' is an argument too many for " + command;
    std::vector<std::string> options;
    for (const CLI::Option* option : subcommand.get_options()) {
        // CLI11 returns names without their dashes; they are put back to compare with the word as
        // typed.
        for (const std::string& name : option->get_lnames()) options.push_back("--" + name);
        for (const std::string& name : option->get_snames()) options.push_back("-" + name);
    }
    // Drops an attached value, so "--svgg=a.svg" is compared as "--svgg"; without '=' the whole
    // word stays.
    const std::string given = first.substr(0, first.find('='));
    const std::string closest = Closest(given, options);
    return "'" + given + "' is not an option of " + command + (closest.empty() ? "" : "; did you mean '" + closest + "'?");
}

}  // namespace kelvani::host
