#include "engine/radix_sort.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace kelvani {
namespace {

constexpr int kDigitBits = 11;
constexpr int kDigits = (64 + kDigitBits - 1) / kDigitBits;
constexpr std::size_t kBuckets = std::size_t{1} << kDigitBits;

// The key's bits as an unsigned integer that orders as the double does: negative numbers have every
// bit flipped (the larger their magnitude, the smaller), the others only the sign bit set.
std::uint64_t OrderedBits(double key) {
    std::uint64_t bits;
    std::memcpy(&bits, &key, sizeof bits);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

struct Entry {
    std::uint64_t bits;
    int index;
};

}  // namespace

void RadixSortIndices(const std::vector<double>& keys, std::vector<int>& indices) {
    const std::size_t n = keys.size();
    indices.resize(n);
    if (n == 0) return;
    std::vector<Entry> entries(n);
    std::vector<Entry> spare(n);
    // The counts of every digit in one read of the keys.
    std::vector<std::array<std::size_t, kBuckets>> counts(kDigits);
    for (auto& count : counts) count.fill(0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t bits = OrderedBits(keys[i]);
        entries[i] = Entry{bits, static_cast<int>(i)};
        for (int digit = 0; digit < kDigits; ++digit) {
            ++counts[digit][(bits >> (digit * kDigitBits)) & (kBuckets - 1)];
        }
    }
    // Each pass is stable, so after the last the entries are in the order of their whole bits, and of
    // their indices where the bits are equal. A digit that all keys share moves nothing.
    for (int digit = 0; digit < kDigits; ++digit) {
        std::array<std::size_t, kBuckets>& count = counts[digit];
        const std::size_t first = (entries[0].bits >> (digit * kDigitBits)) & (kBuckets - 1);
        if (count[first] == n) continue;
        std::size_t start = 0;
        for (std::size_t& c : count) start += std::exchange(c, start);
        for (const Entry& entry : entries) {
            spare[count[(entry.bits >> (digit * kDigitBits)) & (kBuckets - 1)]++] = entry;
        }
        entries.swap(spare);
    }
    for (std::size_t i = 0; i < n; ++i) indices[i] = entries[i].index;
}

}  // namespace kelvani
