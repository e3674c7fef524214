// The numbers of the output files and the order of the data file: the formatter against the stream's
// own default formatting, and the order of the points against the engine's sort itself.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/static_order.h"
#include "interface/files/coordinate_sum_order.h"
#include "interface/files/float_text.h"
#include "kelvani/legacy/point.h"

namespace {

float FromBits(std::uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string Streamed(float value) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << static_cast<double>(value);
    return text.str();
}

std::string Formatted(float value) {
    char text[kelvani::kFloatTextMax];
    return std::string(text, kelvani::WriteFloatText(text, value));
}

// Floats of every kind: random bit patterns (every exponent), the neighbours of powers of ten and of
// the places where six digits round up to a new exponent, exact ties of the seventh digit (whole
// numbers such as 1234565), the ends of the ranges and the special values. (Every one of the 2^32
// floats was checked against std::to_chars once, which the standard holds to printf's "%g".)
std::vector<float> WideSetOfFloats() {
    std::vector<float> values;
    std::mt19937 generator(2024);
    for (int i = 0; i < 300000; ++i) values.push_back(FromBits(static_cast<std::uint32_t>(generator())));
    for (int e = -45; e <= 38; ++e) {
        for (const double base : {1.0, 9.999995, 9.999994999, 1.000005, 2.5, 5.0}) {
            const float near = static_cast<float>(base * std::pow(10.0, e));
            float up = near;
            float down = near;
            for (int k = 0; k < 40; ++k) {
                values.push_back(up);
                values.push_back(-down);
                up = std::nextafter(up, std::numeric_limits<float>::infinity());
                down = std::nextafter(down, 0.0f);
            }
        }
    }
    // Seven-digit whole numbers ending in 5 lie exactly half way between two six-digit ones, and so do
    // eight-digit ones ending in 50 (up to 2^24, where floats hold every whole number).
    for (std::uint32_t whole = 1000005; whole < 10000000; whole += 170) values.push_back(static_cast<float>(whole));
    for (std::uint32_t whole = 10000050; whole < 16777216; whole += 1000) values.push_back(static_cast<float>(whole));
    for (const float special : {0.0f, -0.0f, std::numeric_limits<float>::min(), std::numeric_limits<float>::max(),
                                std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                                -std::numeric_limits<float>::quiet_NaN(), 0.1f, 1e-5f, 1e-4f, 123456.5f, 999999.5f}) {
        values.push_back(special);
    }
    return values;
}

TEST(FloatText, WritesWhatTheStreamWrites) {
    std::size_t differing = 0;
    for (const float value : WideSetOfFloats()) {
        const std::string expected = Streamed(value);
        if (Formatted(value) != expected && ++differing <= 5) {
            ADD_FAILURE() << "bits " << std::hex << [&] {
                std::uint32_t bits = 0;
                std::memcpy(&bits, &value, sizeof bits);
                return bits;
            }() << ": " << Formatted(value) << " against " << expected;
        }
    }
    EXPECT_EQ(differing, 0u);
}

TEST(FloatText, KeepsTheClassicNotationWhateverTheGlobalLocale) {
    struct CommaDecimal : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    const std::string text = Formatted(0.5f) + " " + Formatted(1.25e-7f);
    std::locale::global(previous);
    EXPECT_EQ(text, "0.5 1.25e-07");
}

// The order of points of the file entry's data file is SortAlong's along (1, ..., 1), equal sums
// included: clouds drawn from a few values (most sums tie), with infinities and NaN, and clouds of
// random values (some sums tie) large enough to be sorted side by side.
TEST(CoordinateSumOrder, IsTheEnginesSortOrder) {
    std::mt19937 generator(99);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    const float few[] = {0.0f, -0.0f, 1.0f, 2.0f, -1.0f, 0.5f, 3.0f, std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN(), 1e30f, -1e30f, 0.1f, 0.2f, 0.3f};
    for (const int d : {1, 2, 3, 5}) {
        struct Cloud {
            int count;
            bool random_values;
        };
        for (const Cloud cloud : {Cloud{1, false}, Cloud{2, false}, Cloud{17, false}, Cloud{1000, false},
                                  Cloud{60000, false}, Cloud{250000, false}, Cloud{250000, true}}) {
            const int count = cloud.count;
            const bool random_values = cloud.random_values;
            SCOPED_TRACE(std::to_string(d) + " " + std::to_string(count) + (random_values ? " random" : " few"));
            std::vector<double> flat;
            std::vector<Point> points;
            for (int j = 0; j < count; ++j) {
                Point p(d);
                for (int i = 0; i < d; ++i) {
                    const float value = random_values ? uniform(generator) : few[generator() % (count > 100 ? 7 : 14)];
                    p.coordinates[static_cast<std::size_t>(i)] = value;
                    flat.push_back(value);
                }
                points.push_back(p);
            }
            const std::vector<int> engine_order = kelvani::SortAlong(points, Vector(d));
            EXPECT_EQ(kelvani::CoordinateSumOrder(flat.data(), static_cast<std::size_t>(count), d), engine_order);
        }
    }
}

}  // namespace
