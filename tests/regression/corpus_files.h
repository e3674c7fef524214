// What the regression corpus holds: problem files NNNN.txt, each with a folder NNNN/ of the files that
// a solve of it leaves.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kelvani/kelvani.h"

namespace kelvani::regression {

inline constexpr const char* kOutputFiles[] = {"slp-WMTR.dat", "tmp_vis_dt.dat", "tmp_vis_fc.dat", "tmp_vis_rg.dat"};

inline std::string CorpusName(int index) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d", index);
    return name;
}

// Solves the problem file through the exported entry, as a host would; the files land in the current
// folder.
inline int SolveProblemFile(const std::filesystem::path& problem) {
    std::string folder = problem.parent_path().string() + "/";
    std::string name = problem.filename().string();
    std::vector<char> buffer(folder.begin(), folder.end());
    buffer.resize(folder.size() + name.size() + 1, '\0');
    char* file_name = name.data();
    char* folder_buffer = buffer.data();
    return SolveSLP_WMTR(&file_name, &folder_buffer);
}

}  // namespace kelvani::regression
