// FacetRecords rounded into exported Facets.

#include "legacy/facet_list.h"

#include <cstddef>

namespace kelvani {

// Turns each record into one list entry, in the same order, cutting its flat corner array into
// points of d coordinates.
std::list<Facet> FacetList(const std::vector<FacetRecord>& facets, int d) {
    const auto size = static_cast<std::size_t>(d);
    std::list<Facet> list;
    for (const FacetRecord& record : facets) {
        Facet facet;
        facet.dimension = d;
        facet.normal = Vector(d);
        facet.normal.coordinates.assign(record.normal.begin(), record.normal.end());
        facet.member_h = static_cast<float>(record.h);
        // With d = 3, nine numbers give corners starting at 0, 3 and 6; a remainder shorter than d
        // is dropped.
        for (std::size_t at = 0; at + size <= record.corners.size(); at += size) {
            ExtremePoint corner;
            corner.dimension = d;
            corner.coordinates.assign(record.corners.begin() + static_cast<std::ptrdiff_t>(at),
                                      record.corners.begin() + static_cast<std::ptrdiff_t>(at + size));
            facet.vertices.push_back(std::move(corner));
        }
        // A record that holds no corners stays false; four or six corners give true.
        facet.non_triangular = !facet.vertices.empty() && facet.vertices.size() != 3;
        list.push_back(std::move(facet));
    }
    return list;
}

}  // namespace kelvani
