// The rules of the options' values and their refusals; the validators that apply them to the flags;
// the environment variables read by the same rules as the library's file entry reads them.

#include "host/option_values.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

#include "host/exit_status.h"

namespace kelvani::host {
namespace {

// The text as a message quotes it: bytes outside printable ASCII as \xNN.
std::string Quoted(const std::string& text) {
    // Control bytes and bytes from 0x7f up are escaped, so a refused value cannot disturb the
    // terminal it is printed on.
    std::string quoted = "'";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            quoted.push_back(c);
        } else {
            // Room for the backslash, the x, two hexadecimal digits and the terminating null. The
            // byte is unsigned, so 0xe9 gives \xe9 and is not sign-extended to more digits.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            quoted += escape;
        }
    }
    return quoted + "'";
}

// An empty value marks the refusal, and the fault carries its message. An accepted value has an
// empty fault.
template <typename T>
Checked<T> Refused(const std::string& fault) {
    return Checked<T>{std::nullopt, fault};
}

// A decimal number read as the library reads KELVANI_TIME_LIMIT: strtod over the whole text, which
// must not pass the range of a double. Sets `out_of_range` for a number beyond it.
std::optional<double> WholeDecimal(const std::string& text, bool& out_of_range) {
    out_of_range = false;
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an earlier error
    // would otherwise be taken for this one.
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // Trailing text such as the x of "2.5x" is refused before the range is looked at. strtod also
    // accepts "inf" and "nan", so callers test the result with isfinite.
    if (end != text.c_str() + text.size() || end == text.c_str()) return std::nullopt;
    if (errno == ERANGE) {
        out_of_range = true;
        return std::nullopt;
    }
    return value;
}

// A decimal integer, the whole text, as the library reads KELVANI_THREADS: beyond a long long it reads
// as the largest one, or as -1 when negative.
std::optional<long long> WholeInteger(const std::string& text) {
    long long value = 0;
    const char* const end = text.data() + text.size();
    const std::from_chars_result read = std::from_chars(text.data(), end, value);
    // from_chars takes neither leading blanks nor a plus sign, so " 4" and "+4" are refused. On
    // overflow it still moves past all the digits, so a number that is too long passes this test
    // and reaches the next. Empty text needs its own test because there the start is already the
    // end.
    if (read.ptr != end || text.empty()) return std::nullopt;
    if (read.ec == std::errc::result_out_of_range) return text[0] == '-' ? -1 : std::numeric_limits<long long>::max();
    if (read.ec != std::errc()) return std::nullopt;
    return value;
}

// Empty text is not a number, so this is false for it.
bool AllDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

const char kThreadRange[] =
    "give 0 (every core) or a whole number of threads from 1 up (counts above the machine's cores are cut to them)";
const char kSecondsRange[] = "give a number of seconds of 0 (no limit) or more, such as 2.5";
const char kSizeRange[] =
    "give a whole number of bytes, or a number with a unit (500MB, 2GB, 1.5GiB; 1 kB = 1024 bytes); 0 for no limit";

// The bytes of a unit of --memory-limit, matched without regard to case; 0 for a word that is none.
std::size_t UnitBytes(std::string unit) {
    // tolower is undefined for negative values other than EOF, which a plain char may hold; hence
    // the cast to unsigned.
    for (char& c : unit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (unit.empty() || unit == "b") return 1;
    const std::string prefixes = "kmgt";
    // The position in the list gives the power of 1024: for "mb" it is 1, so the shift is 20 and
    // the result 1048576. "m", "mb" and "mib" all mean the same.
    const std::size_t power = prefixes.find(unit[0]);
    if (power == std::string::npos) return 0;
    const std::string rest = unit.substr(1);
    if (!rest.empty() && rest != "b" && rest != "ib") return 0;
    return std::size_t{1} << (10 * (power + 1));
}

// The text a value's option type reads back exactly (CLI11 converts it after the validators ran).
std::string Plain(const std::string& value) { return value; }
// These overloads must write text that the option's own type can parse, since it replaces what the
// user typed.
std::string Plain(long long value) { return std::to_string(value); }
std::string Plain(std::size_t value) { return std::to_string(value); }
std::string Plain(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", value);  // hexadecimal: every bit of the double
    return text;
}

// Turns a rule into a CLI11 validator, for which an empty returned string means accepted. The text
// is rewritten in place with the checked value, so "2GB" reaches the option as 2147483648, which
// converts to a number where the original would not.
template <typename T, typename Rule>
CLI::Validator ValidatorOf(Rule rule, const std::string& name) {
    return CLI::Validator(
        [rule](std::string& text) {
            const Checked<T> checked = rule(text);
            if (!checked.value) return checked.fault;
            text = Plain(*checked.value);
            return std::string();
        },
        "", name);
}

}  // namespace

// The match is exact, so "Walk" is refused.
Checked<std::string> MethodValue(const std::string& text) {
    if (text == "exact" || text == "walk") return {text, ""};
    return Refused<std::string>(Quoted(text) + " is not a method: give exact or walk");
}

Checked<long long> ThreadCountValue(const std::string& text) {
    const std::optional<long long> count = WholeInteger(text);
    if (!count) return Refused<long long>(Quoted(text) + " is not a thread count: " + kThreadRange);
    // The text can go unquoted here: having been read as an integer, it holds only digits and a
    // minus sign. A negative number too long for the type arrives as -1 and is refused here too.
    if (*count < 0) return Refused<long long>(text + " is negative: " + kThreadRange);
    return {count, ""};
}

Checked<double> SecondsValue(const std::string& text) {
    bool out_of_range = false;
    const std::optional<double> seconds = WholeDecimal(text, out_of_range);
    // The range is tested first because WholeDecimal returns nothing in both cases: "1e999" is
    // told it is too large, "abc" that it is no number.
    if (out_of_range) return Refused<double>(Quoted(text) + " is beyond the range of a number of seconds: " + kSecondsRange);
    // Without the finite test "nan" would be accepted, as it compares false with 0 below.
    if (!seconds || !std::isfinite(*seconds)) {
        return Refused<double>(Quoted(text) + " is not a number of seconds: " + kSecondsRange);
    }
    if (*seconds < 0.0) return Refused<double>(text + " is negative: " + kSecondsRange);
    return {seconds, ""};
}

Checked<std::size_t> BytesValue(const std::string& text) {
    errno = 0;
    // The digits are checked before strtoull is used, because strtoull would skip leading blanks
    // and turn "-1" into a huge positive number.
    const unsigned long long bytes = AllDigits(text) ? std::strtoull(text.c_str(), nullptr, 10) : 0;
    if (!AllDigits(text) || errno != 0 || bytes > std::numeric_limits<std::size_t>::max()) {
        return Refused<std::size_t>(Quoted(text) + " is not a number of bytes: give a whole number of 0 (no limit) or more");
    }
    return {static_cast<std::size_t>(bytes), ""};
}

// Reads a whole part, an optional fraction and an optional unit, and adds the two parts up in
// integer bytes. "1.5GiB" splits into 1, 5 and 1073741824, giving 1073741824 + 536870912 =
// 1610612736.
Checked<std::size_t> SizeValue(const std::string& text) {
    const std::size_t number_end = text.find_first_not_of("0123456789.");
    const std::string number = text.substr(0, number_end);
    // Only the first point splits the number, so "1.2.3" leaves the fraction "2.3", which fails
    // the digit test below.
    const std::size_t point = number.find('.');
    const std::string whole = number.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : number.substr(point + 1);
    const std::size_t unit = UnitBytes(number_end == std::string::npos ? "" : text.substr(number_end));
    // Tested ahead of the general refusal, which would otherwise call "-5" no size at all, since
    // its number part is empty.
    if (!text.empty() && text[0] == '-') return Refused<std::size_t>(text + " is negative: " + kSizeRange);
    // Digits are required on both sides of a point, so ".5GB" and "5.GB" are refused.
    if (!AllDigits(whole) || (point != std::string::npos && !AllDigits(fraction)) || unit == 0) {
        return Refused<std::size_t>(Quoted(text) + " is not a size: " + kSizeRange);
    }
    errno = 0;
    const unsigned long long count = std::strtoull(whole.c_str(), nullptr, 10);
    std::size_t bytes = 0;
    // errno is read here, before strtold below can change it. The multiplication reports overflow
    // instead of wrapping silently: "16777216TB" is 2^24 times 2^40, one byte more than 64 bits
    // can hold.
    const bool too_large = errno != 0 || count > std::numeric_limits<std::size_t>::max() ||
                           __builtin_mul_overflow(static_cast<std::size_t>(count), unit, &bytes);
    // The fraction of a unit, rounded down to whole bytes: below one unit, so it cannot overflow a unit.
    const auto part = static_cast<std::size_t>(std::strtold(("0." + fraction).c_str(), nullptr) * unit);
    // When the product has already overflowed, bytes holds a wrapped value, and the short circuit
    // leaves the addition out.
    if (too_large || __builtin_add_overflow(bytes, part, &bytes)) {
        return Refused<std::size_t>(Quoted(text) + " is more than this machine can address (16 EiB): " + kSizeRange);
    }
    return {bytes, ""};
}

// Negative numbers are allowed. A number out of range gets the same refusal as text that is no
// number, so the flag is not looked at.
Checked<double> NumberValue(const std::string& text) {
    bool out_of_range = false;
    const std::optional<double> number = WholeDecimal(text, out_of_range);
    if (!number || !std::isfinite(*number)) {
        return Refused<double>(Quoted(text) + " is not a number: give a finite decimal number, such as 0.25");
    }
    return {number, ""};
}

// Both ends belong to the range. A number too long for the type arrives from WholeInteger as the
// largest one, so with a range of 1 to 100 it is refused as outside it.
Checked<long long> WholeNumberValue(const std::string& text, long long low, long long high) {
    const std::string range = "give a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    const std::optional<long long> number = WholeInteger(text);
    if (!number) return Refused<long long>(Quoted(text) + " is not a whole number: " + range);
    if (*number < low || *number > high) return Refused<long long>(text + " is outside its range: " + range);
    return {number, ""};
}

CLI::Validator MethodOption() { return ValidatorOf<std::string>(MethodValue, "METHOD"); }
CLI::Validator ThreadCountOption() { return ValidatorOf<long long>(ThreadCountValue, "THREADS"); }
CLI::Validator SecondsOption() { return ValidatorOf<double>(SecondsValue, "SECONDS"); }
CLI::Validator SizeOption() { return ValidatorOf<std::size_t>(SizeValue, "SIZE"); }
CLI::Validator NumberOption() { return ValidatorOf<double>(NumberValue, "NUMBER"); }

CLI::Validator WholeNumberOption(long long low, long long high) {
    // The bounds are captured by value because the validator is used after this function has
    // returned.
    return ValidatorOf<long long>([low, high](const std::string& text) { return WholeNumberValue(text, low, high); },
                                  "WHOLE NUMBER");
}

// Catches an option whose path was forgotten: in "--svg --html" the second word would otherwise be
// taken as a file name. Empty text passes, and a lone "-" is refused.
CLI::Validator PathOption() {
    return ValidatorOf<std::string>(
        [](const std::string& text) {
            if (text.empty() || text[0] != '-') return Checked<std::string>{text, ""};
            return Refused<std::string>(Quoted(text) + " begins with '-', as an option does: for a file or folder of that "
                                        "name give ./" + text);
        },
        "PATH");
}

// Applies the same rule as the flag, but throws the fault as a UsageError that begins with the
// variable's name, such as "KELVANI_THREADS = '2x' is not a thread count". A variable that is
// unset or empty gives no value, leaving the choice of a default to the caller.
template <typename T>
std::optional<T> FromEnvironment(const char* name, Checked<T> (*rule)(const std::string&)) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return std::nullopt;
    const Checked<T> checked = rule(text);
    if (!checked.value) throw UsageError(std::string(name) + " = " + checked.fault);
    return checked.value;
}

// The template's body is in this source file, so other files can link only to the types
// instantiated here; a rule with a new value type needs its own line.
template std::optional<std::string> FromEnvironment(const char*, Checked<std::string> (*)(const std::string&));
template std::optional<long long> FromEnvironment(const char*, Checked<long long> (*)(const std::string&));
template std::optional<double> FromEnvironment(const char*, Checked<double> (*)(const std::string&));
template std::optional<std::size_t> FromEnvironment(const char*, Checked<std::size_t> (*)(const std::string&));

}  // namespace kelvani::host
