// Each chunk skips the part of a token that began in the chunk before, then reads the tokens that
// begin inside it (the last may run past its end), counting the line ends in the blanks it skips, and stops
// at its first token that is not one whole number. Joined in order, the chunks' counts place that
// token and its line; a fault after the wanted coordinates is no fault, as a reading from the start
// never reaches it. The chunks are read a group at a time, the limits polled between groups.

#include "interface/files/coordinate_chunks.h"

#include <tbb/task_arena.h>

#include <algorithm>
#include <cstddef>

#include "engine/region/side_by_side.h"
#include "interface/files/number_token.h"

namespace kelvani {
namespace {

// A chunk takes about a millisecond to read; a group of four a thread stays well below the 20 ms
// between polls.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
constexpr std::size_t kChunksPerThread = 4;

ChunkRead ReadChunk(const char* text_begin, const char* text_end, const char* begin, const char* end) {
    ChunkRead chunk;
    // Room for the most numbers the chunk can hold (a digit and a blank each): only what is written
    // of it is ever resident.
    chunk.values.reserve(static_cast<std::size_t>(end - begin) / 2 + 1);
    // The end of a token that began in the chunk before; a token that runs through the whole chunk
    // leaves it nothing to read.
    const char* at = begin;
    if (at != text_begin && !IsBlank(at[-1])) {
        while (at < end && !IsBlank(*at)) ++at;
    }
    while (true) {
        for (; at < end && IsBlank(*at); ++at) {
            if (*at == '\n') ++chunk.line_ends;
        }
        if (at >= end) return chunk;
        const TokenScan scan = ScanToken(at, text_end);
        const NumberToken<float> token = ReadRealToken(at, scan.end, scan.plain);
        if (token.read != TokenRead::kWhole) {
            chunk.fault = at;
            return chunk;
        }
        chunk.values.push_back(token.value);
        at = scan.end;
    }
}

}  // namespace

CoordinateRead ReadCoordinates(const char* begin, const char* end, long long line, long long wanted,
                               SolveLimits& limits) {
    const FixedChunks chunks{static_cast<std::size_t>(end - begin), kChunkBytes};
    // At most two floats for every three bytes (a digit and a blank each, the last without one).
    const auto most = std::min<std::size_t>(static_cast<std::size_t>(wanted), (chunks.count + 1) / 2);
    limits.Claim(BytesOf(most, sizeof(float)), "the coordinates as read");
    const std::size_t group =
        kChunksPerThread * static_cast<std::size_t>(std::max(1, tbb::this_task_arena::max_concurrency()));

    CoordinateRead result;
    result.chunks.resize(chunks.chunks());
    std::size_t joined = 0;  // the chunks that hold the coordinates read
    result.resume = end;
    for (std::size_t first = 0; first < chunks.chunks() && !result.complete && result.resume == end; first += group) {
        limits.Poll();
        const std::size_t last = std::min(chunks.chunks(), first + group);
        ForEachIndex(last - first, last - first > 1, [&](std::size_t i) {
            const std::size_t c = first + i;
            result.chunks[c] = ReadChunk(begin, end, begin + chunks.begin(c), begin + chunks.end(c));
        });
        for (std::size_t c = first; c < last; ++c) {
            const ChunkRead& chunk = result.chunks[c];
            joined = c + 1;
            const auto values = static_cast<long long>(chunk.values.size());
            if (result.count + values >= wanted) {
                result.count = wanted;
                result.complete = true;
                break;
            }
            result.count += values;
            if (chunk.fault != nullptr) {
                result.resume = chunk.fault;
                result.line = line + chunk.line_ends;
                break;
            }
            line += chunk.line_ends;
        }
    }
    if (result.resume == end && !result.complete) result.line = line;
    result.chunks.resize(joined);
    return result;
}

std::vector<double> JoinedCoordinates(CoordinateRead read, SolveLimits& limits) {
    const auto count = static_cast<std::size_t>(read.count);
    limits.Claim(BytesOf(count, sizeof(double)), "the data points");
    std::vector<double> values(count);
    std::vector<std::size_t> offsets(read.chunks.size() + 1, 0);
    for (std::size_t c = 0; c < read.chunks.size(); ++c) offsets[c + 1] = offsets[c] + read.chunks[c].values.size();
    ForEachIndex(read.chunks.size(), read.chunks.size() > 1, [&](std::size_t c) {
        const std::size_t stop = std::min(offsets[c + 1], count);
        for (std::size_t k = offsets[c]; k < stop; ++k) values[k] = read.chunks[c].values[k - offsets[c]];
        std::vector<float>().swap(read.chunks[c].values);
    });
    return values;
}

}  // namespace kelvani
