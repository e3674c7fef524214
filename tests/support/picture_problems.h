// What the picture tests draw: the library of this build, loaded as the command line loads it, a
// bell-shaped cloud of single-precision points, and the nested regions `kelvani region` builds.
#pragma once

#include <random>
#include <utility>
#include <vector>

#include "host/cloud_data.h"
#include "host/library.h"
#include "host/region_data.h"
#include "host/region_scenes.h"
#include "host/scene.h"

namespace kelvani::testing {

inline const host::Library& BuiltLibrary() {
    static const host::Library library = host::LoadLibrary(KELVANI_BINARY_DIR "/libkelvani.so");
    return library;
}

// n normal points of d coordinates about (offset, ..., offset), each a single-precision value.
inline host::Cloud GaussianCloud(int d, int n, double offset, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> normal(offset, 1.0);
    host::Cloud cloud{d, {}};
    for (int k = 0; k < d * n; ++k) cloud.points.push_back(static_cast<float>(normal(random)));
    return cloud;
}

// The nested regions of `cloud` for each alpha, built as `kelvani region` builds them.
inline host::Scene Nested(const host::Cloud& cloud, const char* kind, const std::vector<double>& alphas,
                          int max_vertices = 100000) {
    std::vector<host::RegionData> regions;
    for (const double alpha : alphas) regions.push_back(host::BuildRegion(BuiltLibrary(), cloud, kind, alpha, max_vertices));
    return host::NestedRegionsScene(cloud, kind, std::move(regions));
}

}  // namespace kelvani::testing
