// Decoded screenshots: a PNG read into 8-bit RGB pixels.
#pragma once

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <png.h>

namespace kelvani::testing {

using Rgb = std::array<int, 3>;

// DecodePng fills this from PNG bytes, which DecodeBase64 can supply from text; rgb then holds 3 *
// width * height bytes without row padding, the layout At relies on.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // row after row, three bytes a pixel

    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    // No range check here, so test with Contains first; at width 4, At(1, 2) starts at byte 3 * (2
    // * 4 + 1) = 27.
    Rgb At(int x, int y) const {
        const unsigned char* p = &rgb[3 * (static_cast<std::size_t>(y) * width + x)];
        return {p[0], p[1], p[2]};
    }
};

inline Image DecodePng(const std::string& bytes) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        throw std::runtime_error(std::string("not a PNG image: ") + png.message);
    }
    // Must precede PNG_IMAGE_SIZE, which computes the buffer size from the format.
    png.format = PNG_FORMAT_RGB;
    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    // Stride 0 means tightly packed rows; on failure libpng releases its own state, so throwing
    // leaks nothing.
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
        throw std::runtime_error(std::string("cannot decode the PNG image: ") + png.message);
    }
    return image;
}

inline std::string DecodeBase64(const std::string& text) {
    std::string bytes;
    unsigned bits = 0;  // the last few sextets; only the low `collected` bits are still unread
    int collected = 0;
    for (const char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
        else if (c >= '0' && c <= '9') value = c - '0' + 52;
        else if (c == '+') value = 62;
        else if (c == '/') value = 63;
        else continue;  // padding and line breaks
        // At most 6 unread bits precede each shift, so 16 suffice: "TW" gives 19 * 64 + 22 = 1238,
        // and 1238 >> 4 = 77, 'M'.
        bits = ((bits << 6) | static_cast<unsigned>(value)) & 0xffffu;
        collected += 6;
        if (collected >= 8) {
            collected -= 8;
            bytes.push_back(static_cast<char>((bits >> collected) & 0xff));
        }
    }
    // Fewer than 8 leftover bits are dropped.
    return bytes;
}

}  // namespace kelvani::testing
