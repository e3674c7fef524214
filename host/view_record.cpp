// The view record's file beside the report: written after a solve, read and checked against the
// problem file and the output files by their digests before a picture is drawn.

#include "host/view_record.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <cstring>
#include <iterator>
#include <vector>

#include <nlohmann/json.hpp>

#include "kelvani/legacy/error.h"

namespace kelvani::host {
namespace {

namespace fs = std::filesystem;

// The writer and the checker both find the report by this name. The visualisation names below
// serve the writer alone, since the checker takes its names from the record.
constexpr const char* kReportFile = "slp-WMTR.dat";
constexpr const char* kVisualisationFiles[] = {"tmp_vis_dt.dat", "tmp_vis_fc.dat", "tmp_vis_rg.dat"};

// The digests a record holds: "fnv1a-64" (the 64-bit FNV-1a hash of the bytes, a byte at a time), kept
// for the records of earlier releases, which name no scheme; "lanes-64", four lanes of 64-bit words
// mixed by multiplication and rotation, read a block at a time at memory speed, for new records. Either
// is enough to tell one solve's files from another's.
constexpr const char* kOldDigest = "fnv1a-64";
constexpr const char* kDigest = "lanes-64";

// Nothing means the file could not be opened, while an empty file gives an empty string. Binary
// mode keeps the bytes as they are on disk, so the digests cover exactly those.
std::optional<std::string> Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Hex(std::uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

class FnvDigest {
public:
    void Add(const unsigned char* bytes, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            hash_ ^= bytes[i];
            hash_ *= 0x100000001b3ULL;
        }
    }
    std::string Text() const { return Hex(hash_); }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// Words of 8 bytes go round-robin into four lanes; the bytes after the last whole group of 32 are
// taken one by one. The result does not depend on how the bytes were split into calls of Add only
// when every call but the last adds a multiple of 32 bytes, which File below keeps to.
class LaneDigest {
public:
    void Add(const unsigned char* bytes, std::size_t count) {
        std::size_t i = 0;
        for (; i + 32 <= count; i += 32) {
            for (int lane = 0; lane < 4; ++lane) {
                std::uint64_t word = 0;
                std::memcpy(&word, bytes + i + 8 * lane, 8);
                lanes_[lane] = Rotated(lanes_[lane] ^ (word * kPrime1), 31) * kPrime2;
            }
        }
        for (; i < count; ++i) lanes_[0] = Rotated(lanes_[0] ^ (bytes[i] * kPrime2), 23) * kPrime1;
        total_ += count;
    }
    std::string Text() const {
        std::uint64_t hash = total_ * kPrime1;
        for (const std::uint64_t lane : lanes_) hash = Rotated(hash ^ (lane * kPrime2), 27) * kPrime1;
        hash ^= hash >> 33;
        hash *= kPrime2;
        hash ^= hash >> 29;
        return Hex(hash);
    }

private:
    static constexpr std::uint64_t kPrime1 = 0x9e3779b185ebca87ULL;
    static constexpr std::uint64_t kPrime2 = 0xc2b2ae3d27d4eb4fULL;
    static std::uint64_t Rotated(std::uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

    std::uint64_t lanes_[4] = {1, 2, 3, 4};
    std::uint64_t total_ = 0;
};

// The digest of the file at `path`, read in blocks of 1 MiB; empty when it cannot be read.
template <typename Digest>
std::string File(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    std::vector<unsigned char> block(std::size_t{1} << 20);
    Digest digest;
    while (in) {
        in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size()));
        digest.Add(block.data(), static_cast<std::size_t>(in.gcount()));
    }
    return digest.Text();
}

std::string FileDigest(const fs::path& path, const std::string& scheme) {
    return scheme == kOldDigest ? File<FnvDigest>(path) : File<LaneDigest>(path);
}

}  // namespace

void WriteViewRecord(const fs::path& dir, const fs::path& problem) {
    nlohmann::json record;
    record["problem"] = fs::absolute(problem).string();
    record["digest"] = kDigest;
    record["problem_digest"] = FileDigest(problem, kDigest);
    record["report"] = Contents(dir / kReportFile).value_or("");
    for (const char* name : kVisualisationFiles) record["files"][name] = FileDigest(dir / name, kDigest);
    std::ofstream out(dir / kViewRecordFile, std::ios::binary | std::ios::trunc);
    out << record.dump(2, ' ', true, nlohmann::json::error_handler_t::replace) << '\n';
    out.close();
    if (!out) throw Error((dir / kViewRecordFile).string() + ": cannot be written");
}

std::optional<ViewRecord> ReadViewRecord(const fs::path& dir) {
    const std::optional<std::string> text = Contents(dir / kViewRecordFile);
    if (!text) return std::nullopt;
    try {
        const nlohmann::json json = nlohmann::json::parse(*text);
        ViewRecord record;
        record.problem = json.at("problem").get<std::string>();
        record.problem_digest = json.at("problem_digest").get<std::string>();
        record.digest = json.value("digest", std::string(kOldDigest));
        record.report = json.at("report").get<std::string>();
        for (const auto& [name, digest] : json.at("files").items()) record.files[name] = digest.get<std::string>();
        return record;
    } catch (const nlohmann::json::exception& e) {
        throw Error((dir / kViewRecordFile).string() + ": not a record of a solve (" + e.what() + ")");
    }
}

void CheckViewRecord(const fs::path& dir, const ViewRecord& record) {
    const std::string recorded = (dir / kViewRecordFile).string();
    if (Contents(dir / kReportFile).value_or("") != record.report) {
        throw Error((dir / kReportFile).string() + " comes from another solve than " + recorded +
                    " records: solve again into this folder, or view the folder of that solve");
    }
    for (const auto& [name, digest] : record.files) {
        if (FileDigest(dir / name, record.digest) != digest) {
            throw Error((dir / name).string() + " comes from another solve than the report beside it (" + recorded +
                        " records other contents)");
        }
    }
    if (FileDigest(record.problem, record.digest) != record.problem_digest) {
        throw Error("the problem file '" + record.problem + "' has changed or gone since its solve (" + recorded + ")");
    }
}

}  // namespace kelvani::host
