// The head of a problem file as the host needs it: the objective vector and the region kind.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelvani::host {

struct ProblemHead {
    std::vector<double> objective;
    std::string region_kind;
};

// d, the d objective coefficients, the right-hand side and the region kind from the start of the
// file at `path`, read as the library reads them; nothing when the file does not hold them.
std::optional<ProblemHead> ReadProblemHead(const std::string& path);

// True for the region kinds the library knows by name; any other word is solved as "zonoid".
bool IsKnownRegionKind(const std::string& kind);

}  // namespace kelvani::host
