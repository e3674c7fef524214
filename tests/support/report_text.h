// Reading a report back: the entries of an optimal report "( a, b,  )".
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace kelvani::testing {

// The solution entries of an optimal report; empty for any other report.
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

}  // namespace kelvani::testing
