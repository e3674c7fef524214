// The three files a 3-D viewer reads after a solve in three dimensions, one point per line ("x y z",
// each coordinate a float widened to double in the stream's default formatting, float_text.h):
//
//   "tmp_vis_dt.dat"  the origin ("0 0 0"), then the data points in the order given;
//   "tmp_vis_fc.dat"  the facets cut into triangles, three lines each: first every facet drawn as a
//                     triangle, then the others (a hexagon as its three corner triangles and the middle
//                     one, any other as a parallelogram cut along the diagonal from its first corner to
//                     its third), each group in list order;
//   "tmp_vis_rg.dat"  every facet once around its boundary, two lines per edge (C1 C2, C2 C3, ...,
//                     Ck C1), then the segment from the origin to the objective point.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/region/facet_record.h"

namespace kelvani {

// A facet as it is drawn: `corner_count` corners of three coordinates each at `corners`, in boundary
// order; `triangle` draws it as the triangle of its first three, otherwise with all its corners (four
// or more).
struct DrawnFacet {
    const double* corners = nullptr;
    std::size_t corner_count = 0;
    bool triangle = true;
};

// The facets of a three-dimensional region as they are drawn, pointing into `facets`: three corners
// make a triangle, more a facet drawn with all of them; one with fewer than three is left out.
std::vector<DrawnFacet> DrawnFacets(const std::vector<FacetRecord>& facets);

// Writes the three files for a problem in d = 3 dimensions: the n points at `points` (three
// coordinates each, one point after another) in the order of the indices `order` (empty: as they
// are), the facets, and the objective point c (three entries). Every file is written even when an
// earlier one fails; the first failure is returned ("cannot write the visualisation file
// 'tmp_vis_dt.dat' completely into the current folder: ..."). For any other d nothing is written and
// files of an earlier run stay as they are.
std::optional<std::string> WriteSceneFiles(const double* points, std::size_t n, int d, const std::vector<int>& order,
                                           const std::vector<DrawnFacet>& facets, const std::vector<double>& objective);

}  // namespace kelvani
