// The result record of one run: what the report and the visualisation files are written from.
//
// Kept as it is for hosts of the exported C++ interface and not extended (README.md beside this file);
// new hosts use kelvani/kelvani.h.
#pragma once

#include <list>
#include <vector>

#include "kelvani/export.h"
#include "kelvani/legacy/facet.h"
#include "kelvani/legacy/point.h"

class KELVANI_API ResultAg {
public:
    // Writes "slp-WMTR.dat" from the solution list: the optimal x, or the sentence for an unlimited
    // problem (first entry -11) or a problem without a solution (first entry -22). Throws
    // kelvani::Error when the list is empty or the file cannot be written.
    void PrintSolution(std::vector<float> solution);

    // For three-dimensional problems writes "tmp_vis_dt.dat", "tmp_vis_fc.dat" and "tmp_vis_rg.dat".
    void GLSceneToExport();

    std::list<Facet> facets;
    std::vector<Point> data;
    Point direction;
};
