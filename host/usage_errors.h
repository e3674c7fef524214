// What a usage error says: a word that names no subcommand, an option a subcommand does not have, an
// argument too many; with the closest name suggested where the word looks like a slip of the keys.
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace kelvani::host {

// The subcommands, as `kelvani` takes them.
extern const std::vector<std::string> kSubcommands;

// Of `candidates`, the one fewest edits (insertions, deletions, substitutions, swaps of neighbours;
// case aside) from `word`, when it is near enough to be a slip: at most two edits, and fewer than half
// the word's letters. Empty otherwise.
std::string Closest(const std::string& word, const std::vector<std::string>& candidates);

// "'sovle' is not a subcommand; did you mean 'solve'? (the subcommands are ...)".
std::string UnknownSubcommand(const std::string& word);

// What is wrong with the words a parsed subcommand did not take: an unknown option, with the closest
// one suggested, or an argument too many. Empty when it took every word.
std::string Unexpected(const CLI::App& subcommand);

}  // namespace kelvani::host
