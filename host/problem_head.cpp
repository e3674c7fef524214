// The start of a problem file read as the library reads it, in the classic locale: d, the objective, the
// right-hand side (read past) and the region kind; and the kinds the library knows by name.

#include "host/problem_head.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <locale>

namespace kelvani::host {

std::optional<ProblemHead> ReadProblemHead(const std::string& path) {
    std::ifstream file;
    file.imbue(std::locale::classic());
    file.open(path);
    int dimension = 0;
    if (!(file >> dimension) || dimension < 1) return std::nullopt;

    ProblemHead head;
    for (int i = 0; i < dimension; ++i) {
        float coefficient = 0.0f;
        if (!(file >> coefficient)) return std::nullopt;
        head.objective.push_back(coefficient);
    }
    float rhs = 0.0f;
    if (!(file >> rhs >> head.region_kind)) return std::nullopt;
    return head;
}

bool IsKnownRegionKind(const std::string& kind) {
    static const std::array<const char*, 6> kKinds = {"zonoid", "ECH", "ECH*", "geometrical", "manual", "general"};
    return std::find(kKinds.begin(), kKinds.end(), kind) != kKinds.end();
}

}  // namespace kelvani::host
