// The 3-D files of the default (exact) mode read back: for every optimal solve they hold facets, the
// ones the solve keeps (the facet its ray enters through last, the neighbours across its edges before
// it) as the files' six digits write them, and each of those is a facet of the region: its plane
// supports the region (a support function worked out here by a plain sort, with the judge's weights),
// its corners lie on it, and the deciding one holds the point where the ray enters.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelvani/kelvani.h"
#include "support/reference_weights.h"
#include "support/temp_folder.h"

namespace {

using kelvani::testing::TempFolder;

struct Case {
    const char* kind;
    float alpha;
    int n;
};

std::vector<float> GaussianCloud(int n, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> normal(3.0, 1.0);
    std::vector<float> points(static_cast<std::size_t>(3 * n));
    for (float& x : points) x = static_cast<float>(normal(random));
    return points;
}

// max over the region of u . a: the largest weight on the largest projection, and so on.
double Farthest(const std::vector<float>& points, std::vector<double> weights, const double* u) {
    const std::size_t n = points.size() / 3;
    std::vector<double> projections(n);
    for (std::size_t j = 0; j < n; ++j) {
        projections[j] = points[3 * j] * u[0] + points[3 * j + 1] * u[1] + points[3 * j + 2] * u[2];
    }
    std::sort(projections.begin(), projections.end());
    std::sort(weights.begin(), weights.end());
    double sum = 0.0;
    for (std::size_t r = 0; r < n; ++r) sum += weights[r] * projections[r];
    return sum;
}

// A point as the files write it: each coordinate in single precision, six significant digits.
std::string Line(const double* p) {
    std::ostringstream line;
    line << static_cast<double>(static_cast<float>(p[0])) << ' ' << static_cast<double>(static_cast<float>(p[1])) << ' '
         << static_cast<double>(static_cast<float>(p[2])) << '\n';
    return line.str();
}

// The two files as the writer lays out these facets: their boundaries segment by segment, then the
// objective; their triangles, those of three-cornered facets first, a hexagon in four, any other
// polygon along the diagonal from its first corner.
std::string RegionFile(const kelvani_result& result, const std::string& objective) {
    std::string text;
    for (int f = 0; f < result.facet_count; ++f) {
        const kelvani_facet& facet = result.facets[f];
        for (int i = 0; i < facet.corner_count; ++i) {
            text += Line(facet.corners + 3 * i) + Line(facet.corners + 3 * ((i + 1) % facet.corner_count));
        }
    }
    return text + "0 0 0\n" + objective;
}

std::string FacetFile(const kelvani_result& result) {
    std::string text;
    for (const bool three : {true, false}) {
        for (int f = 0; f < result.facet_count; ++f) {
            const kelvani_facet& facet = result.facets[f];
            if ((facet.corner_count == 3) != three) continue;
            const auto corner = [&](int k) { return Line(facet.corners + 3 * (k - 1)); };
            if (three) {
                text += corner(1) + corner(2) + corner(3);
            } else if (facet.corner_count == 6) {
                text += corner(1) + corner(2) + corner(3) + corner(3) + corner(4) + corner(5) + corner(1) + corner(6) +
                        corner(5) + corner(3) + corner(1) + corner(5);
            } else {
                text += corner(1) + corner(2) + corner(3) + corner(3) + corner(4) + corner(1);
            }
        }
    }
    return text;
}

// The problem file of a cloud for the objective (1, 0.97, 1.03) and b = 10.
std::string ProblemText(const Case& c, const std::vector<float>& points) {
    std::string text = "3\n1 0.97 1.03\n10\n" + std::string(c.kind) + " " + std::to_string(c.alpha) + "\n" +
                       std::to_string(c.n) + "\n";
    char number[32];
    for (std::size_t k = 0; k < points.size(); ++k) {
        std::snprintf(number, sizeof number, "%.9g%c", points[k], k % 3 == 2 ? '\n' : ' ');
        text += number;
    }
    return text;
}

class FacetFiles : public ::testing::TestWithParam<Case> {};

TEST_P(FacetFiles, HoldTheFacetsRoundTheOptimum) {
    const Case& c = GetParam();
    TempFolder folder;
    const std::vector<float> points = GaussianCloud(c.n, 5u + static_cast<unsigned>(c.n));
    folder.Write("problem.txt", ProblemText(c, points));

    kelvani_problem_file problem{};
    char error[KELVANI_TEXT_SIZE];
    ASSERT_EQ(kelvani_read_problem_file("problem.txt", nullptr, &problem, error, sizeof error), KELVANI_SOLVED) << error;
    kelvani_options options{};
    options.keep_facets = 1;
    options.keep_corners = 1;
    kelvani_result result{};
    ASSERT_EQ(kelvani_solve_problem_file(&problem, &options, KELVANI_WRITE_FILES, &result), KELVANI_SOLVED);
    ASSERT_EQ(result.status, KELVANI_OPTIMAL) << result.certificate;

    // The files hold the kept facets, as their layout writes them.
    ASSERT_GE(result.facet_count, 1);
    EXPECT_NE(TempFolder::Read("tmp_vis_fc.dat"), "") << "tmp_vis_fc.dat is empty";
    EXPECT_EQ(TempFolder::Read("tmp_vis_fc.dat"), FacetFile(result));
    EXPECT_EQ(TempFolder::Read("tmp_vis_rg.dat"), RegionFile(result, "1 0.97 1.03\n"));

    const std::vector<double> weights = kelvani::testsupport::ReferenceWeights(c.kind, c.alpha, c.n);
    double radius = 0.0;
    for (std::size_t j = 0; j < points.size(); j += 3) {
        radius = std::max(radius, std::sqrt(static_cast<double>(points[j]) * points[j] + static_cast<double>(points[j + 1]) * points[j + 1] + static_cast<double>(points[j + 2]) * points[j + 2]));
    }
    const double tolerance = 1e-9 * radius;
    for (int f = 0; f < result.facet_count; ++f) {
        SCOPED_TRACE("facet " + std::to_string(f));
        const kelvani_facet& facet = result.facets[f];
        EXPECT_NEAR(Farthest(points, weights, facet.normal) + facet.h, 0.0, tolerance) << "its plane supports the region";
        ASSERT_GE(facet.corner_count, 3);
        for (int i = 0; i < facet.corner_count; ++i) {
            const double* corner = facet.corners + 3 * i;
            EXPECT_NEAR(facet.normal[0] * corner[0] + facet.normal[1] * corner[1] + facet.normal[2] * corner[2] + facet.h, 0.0,
                        tolerance);
        }
    }
    // The deciding facet holds the ray point t c, c . x = b / t.
    const kelvani_facet& deciding = result.facets[result.facet_count - 1];
    const double c_vec[3] = {1, 0.97, 1.03};
    const double t = 10.0 / result.objective_value;
    const double along = deciding.normal[0] * c_vec[0] + deciding.normal[1] * c_vec[1] + deciding.normal[2] * c_vec[2];
    EXPECT_NEAR(t * along + deciding.h, 0.0, 1e-8 * radius) << "the ray enters through the deciding facet";
    kelvani_result_free(&result);
    kelvani_problem_file_free(&problem);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FacetFiles,
                         ::testing::Values(Case{"ECH", 0.1f, 30}, Case{"ECH", 0.1f, 1000}, Case{"ECH", 0.1f, 100000},
                                           Case{"zonoid", 0.3f, 30}, Case{"zonoid", 0.3f, 1000},
                                           Case{"zonoid", 0.3f, 100000}, Case{"geometrical", 0.9f, 30},
                                           Case{"geometrical", 0.9f, 1000}, Case{"geometrical", 0.9f, 100000}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.kind) + "_n" + std::to_string(info.param.n);
                         });

// On a cloud large enough for the facets and the data file's order to be worked out side by side, the
// kept facets (every bit of their normals, terms and corners) and every file written are the same for
// any count of threads.
TEST(FacetFiles, AreTheSameForEveryThreadCount) {
    for (const Case c : {Case{"ECH", 0.1f, 120000}, Case{"zonoid", 0.3f, 120000}}) {
        SCOPED_TRACE(c.kind);
        TempFolder folder;
        folder.Write("problem.txt", ProblemText(c, GaussianCloud(c.n, 11u)));
        kelvani_problem_file problem{};
        char error[KELVANI_TEXT_SIZE];
        ASSERT_EQ(kelvani_read_problem_file("problem.txt", nullptr, &problem, error, sizeof error), KELVANI_SOLVED) << error;
        std::vector<double> first_facets;
        std::vector<std::string> first_files;
        for (const int threads : {1, 3, 0}) {
            SCOPED_TRACE("threads " + std::to_string(threads));
            kelvani_options options{};
            options.keep_facets = 1;
            options.keep_corners = 1;
            options.threads = threads;
            kelvani_result result{};
            ASSERT_EQ(kelvani_solve_problem_file(&problem, &options, KELVANI_WRITE_FILES, &result), KELVANI_SOLVED);
            ASSERT_EQ(result.status, KELVANI_OPTIMAL) << result.certificate;
            ASSERT_GE(result.facet_count, 2);
            std::vector<double> facets;
            for (int f = 0; f < result.facet_count; ++f) {
                const kelvani_facet& facet = result.facets[f];
                facets.insert(facets.end(), facet.normal, facet.normal + 3);
                facets.push_back(facet.h);
                facets.insert(facets.end(), facet.corners, facet.corners + 3 * facet.corner_count);
            }
            std::vector<std::string> files;
            for (const char* name : {"slp-WMTR.dat", "tmp_vis_dt.dat", "tmp_vis_fc.dat", "tmp_vis_rg.dat"}) {
                files.push_back(TempFolder::Read(name));
            }
            kelvani_result_free(&result);
            if (first_files.empty()) {
                first_facets = facets;
                first_files = files;
                continue;
            }
            ASSERT_EQ(facets.size(), first_facets.size());
            EXPECT_EQ(std::memcmp(facets.data(), first_facets.data(), facets.size() * sizeof(double)), 0)
                << "the facets differ in their bits";
            EXPECT_EQ(files, first_files);
        }
        kelvani_problem_file_free(&problem);
    }
}

}  // namespace
