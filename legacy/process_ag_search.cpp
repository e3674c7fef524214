// ProcessAg::FindIntersectedFacet, the exported walk with its process-wide effects: the data sorted
// along the ray set stat_direction, reaching the start facet calls RecordTime, and every facet stood on
// is appended to the engine's `facets`. The solve's own walk (engine/walk/walk_mode.h) has none of
// them.

#include <utility>

#include "engine/common/solve_error.h"
#include "engine/walk/facet_search.h"
#include "kelvani/legacy/error.h"
#include "kelvani/legacy/permutation.h"
#include "kelvani/legacy/process_ag.h"
#include "kelvani/legacy/timing.h"

Facet ProcessAg::FindIntersectedFacet(Point p1, Point p2, int& status) {
    kelvani::WalkSettings settings;
    settings.progress.sorted = [](const Vector& direction) { stat_direction = direction; };
    settings.progress.start_facet_reached = RecordTime;
    settings.record = [this](const Facet& facet) { facets.push_back(facet); };
    kelvani::WalkResult result;
    try {
        result = kelvani::RunFacetSearch(*this, p1, p2, settings, nullptr);
    } catch (const kelvani::SolveError& failure) {
        throw kelvani::Error(failure.what());
    }
    if (result.status != kelvani::kOptimal) status = result.status;
    return std::move(result.facet);
}
