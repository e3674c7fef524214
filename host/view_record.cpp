// The view record's file beside the report: written after a solve, read and checked against the
// problem file and the output files by their digests before a picture is drawn.

#include "host/view_record.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "kelvani/legacy/error.h"

namespace kelvani::host {
namespace {

namespace fs = std::filesystem;

// The writer and the checker both find the report by this name. The visualisation names below
// serve the writer alone, since the checker takes its names from the record.
constexpr const char* kReportFile = "slp-WMTR.dat";
constexpr const char* kVisualisationFiles[] = {"tmp_vis_dt.dat", "tmp_vis_fc.dat", "tmp_vis_rg.dat"};

// Nothing means the file could not be opened, while an empty file gives an empty string. Binary
// mode keeps the bytes as they are on disk, so the digests cover exactly those.
std::optional<std::string> Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The 64-bit FNV-1a hash of the bytes, in hexadecimal: enough to tell one solve's files from another's.
std::string Digest(const std::string& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xe9 would otherwise widen to 0xffffffffffffffe9
        // and alter the upper bits of the hash too.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    // Sixteen digits, zero-padded, and the terminator.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// An absent file gives the empty text, which no digest equals: even a file of zero bytes has
// sixteen digits.
std::string FileDigest(const fs::path& path) {
    const std::optional<std::string> bytes = Contents(path);
    return bytes ? Digest(*bytes) : "";
}

}  // namespace

void WriteViewRecord(const fs::path& dir, const fs::path& problem) {
    nlohmann::json record;
    // Absolute, so that a later run started in another working folder still finds the problem
    // file.
    record["problem"] = fs::absolute(problem).string();
    record["problem_digest"] = FileDigest(problem);
    record["report"] = Contents(dir / kReportFile).value_or("");
    for (const char* name : kVisualisationFiles) record["files"][name] = FileDigest(dir / name);
    std::ofstream out(dir / kViewRecordFile, std::ios::binary | std::ios::trunc);
    // With the strict handler, dump would throw on text that is not valid UTF-8.
    out << record.dump(2, ' ', true, nlohmann::json::error_handler_t::replace) << '\n';
    // Closing flushes the buffer, so a write that fails only then, as on a full disk, still shows
    // in the test below.
    out.close();
    if (!out) throw Error((dir / kViewRecordFile).string() + ": cannot be written");
}

std::optional<ViewRecord> ReadViewRecord(const fs::path& dir) {
    const std::optional<std::string> text = Contents(dir / kViewRecordFile);
    if (!text) return std::nullopt;
    // A syntax error, a missing key and a value of the wrong type all throw exceptions derived
    // from this one type, so each ends as an Error naming the record.
    try {
        const nlohmann::json json = nlohmann::json::parse(*text);
        ViewRecord record;
        record.problem = json.at("problem").get<std::string>();
        record.problem_digest = json.at("problem_digest").get<std::string>();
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
    // A file absent at the solve was recorded with an empty digest, so it must still be absent:
    // one that has appeared since is refused.
    for (const auto& [name, digest] : record.files) {
        if (FileDigest(dir / name) != digest) {
            throw Error((dir / name).string() + " comes from another solve than the report beside it (" + recorded +
                        " records other contents)");
        }
    }
    if (FileDigest(record.problem) != record.problem_digest) {
        throw Error("the problem file '" + record.problem + "' has changed or gone since its solve (" + recorded + ")");
    }
}

}  // namespace kelvani::host
