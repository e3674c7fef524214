// The values the command's options take, each checked by one rule whose refusal names the value and
// the range it must lie in, in plain numbers: as validators of the flags (CLI11 puts the option's name
// in front of the refusal), and for the environment variables the library's file entry reads
// (KELVANI_METHOD, KELVANI_THREADS, KELVANI_TIME_LIMIT, KELVANI_MEMORY_LIMIT), which `kelvani solve`
// takes where its flag is not given, by the file entry's own rules.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

namespace kelvani::host {

// A value read by a rule: the value, or what is wrong with the text (without the option's name).
template <typename T>
struct Checked {
    std::optional<T> value;
    std::string fault;
};

// "exact" or "walk".
Checked<std::string> MethodValue(const std::string& text);
// A whole number of threads, 0 (every core) or more; beyond a long long it reads as the largest one (a
// count above the machine's cores is cut to them in any case).
Checked<long long> ThreadCountValue(const std::string& text);
// A decimal number of seconds, 0 (no limit) or more, finite.
Checked<double> SecondsValue(const std::string& text);
// A whole number of bytes, 0 (no limit) or more: the file entry's KELVANI_MEMORY_LIMIT.
Checked<std::size_t> BytesValue(const std::string& text);
// A number of bytes, whole or with a unit (500MB, 2GB, 1.5GiB; 1 kB = 1024 bytes): --memory-limit.
Checked<std::size_t> SizeValue(const std::string& text);
// A finite decimal number (an alpha).
Checked<double> NumberValue(const std::string& text);
// A whole number from `low` to `high`.
Checked<long long> WholeNumberValue(const std::string& text, long long low, long long high);

// Validators for CLI11 over the rules above; each replaces the text by the value's plain form, which
// the option's type then reads back exactly.
CLI::Validator MethodOption();
CLI::Validator ThreadCountOption();
CLI::Validator SecondsOption();
CLI::Validator SizeOption();
CLI::Validator NumberOption();
CLI::Validator WholeNumberOption(long long low, long long high);
// A file or folder name: refused when it begins with '-', where it is far likelier an option than a
// name (CLI11 hands "--out -q" the value "-q").
CLI::Validator PathOption();

// The value of environment variable `name` by `rule`; nothing when it is unset or empty. Throws
// UsageError ("NAME = 'text' " and the fault) for a value the rule refuses.
template <typename T>
std::optional<T> FromEnvironment(const char* name, Checked<T> (*rule)(const std::string&));

}  // namespace kelvani::host
