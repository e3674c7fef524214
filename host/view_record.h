// What `kelvani solve` records beside its report so that the picture of the solve is drawn from the
// problem itself, in full precision, and never from files that another solve left in the folder: the
// problem file's path and digest, the report's text, and the digests of the visualisation files.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace kelvani::host {

inline constexpr const char* kViewRecordFile = "kelvani-view.json";

struct ViewRecord {
    std::string problem;
    std::string problem_digest;
    // How the digests were formed (records of earlier releases name no scheme: theirs is FNV-1a).
    std::string digest;
    std::string report;
    // Each visualisation file's digest; empty for a file that was not there.
    std::map<std::string, std::string> files;
};

// Records the solve of `problem` whose report and visualisation files are in `dir`. Throws
// kelvani::Error when the record cannot be written.
void WriteViewRecord(const std::filesystem::path& dir, const std::filesystem::path& problem);

// The record in `dir`, if there is one; throws kelvani::Error when it cannot be read.
std::optional<ViewRecord> ReadViewRecord(const std::filesystem::path& dir);

// Throws kelvani::Error, saying which file, when the report or a visualisation file in `dir` is not the
// one the record saw, or the problem file has changed since.
void CheckViewRecord(const std::filesystem::path& dir, const ViewRecord& record);

}  // namespace kelvani::host
