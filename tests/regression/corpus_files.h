// What the regression corpus holds: problem files NNNN.txt, each with a folder NNNN/ of the files that
// a solve of it leaves.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace kelvani::regression {

inline constexpr const char* kOutputFiles[] = {"slp-WMTR.dat", "tmp_vis_dt.dat", "tmp_vis_fc.dat", "tmp_vis_rg.dat"};

inline std::string CorpusName(int index) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d", index);
    return name;
}

// The entries of an optimal report "( a, b,  )"; empty for any other report.
inline std::vector<double> ReportedSolution(const std::string& report) {
    const std::string head = "The optimal solution of the SLP is: \n( ";
    if (report.compare(0, head.size(), head) != 0) return {};
    std::istringstream entries(report.substr(head.size()));
    std::vector<double> x;
    double entry = 0.0;
    char comma = 0;
    while (entries >> entry >> comma && comma == ',') x.push_back(entry);
    return x;
}

}  // namespace kelvani::regression
