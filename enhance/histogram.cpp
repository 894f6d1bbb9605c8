// Histogram counting: the plain pixel-by-pixel count and a row-access count.
#include "enhance/histogram.h"

#include <algorithm>
#include <cstring>

namespace rastovec::enhance {

namespace {
bool Prepare(const core::DibImage& image, int32_t* red, int redCount, int32_t* green, int greenCount, int32_t* blue,
             int blueCount) {
    if (!image.GetBits()) return false;
    std::fill(red, red + redCount, 0);
    std::fill(green, green + greenCount, 0);
    std::fill(blue, blue + blueCount, 0);
    return true;
}
}  // namespace

bool ComputeHistograms(const core::DibImage& image, int32_t* red, int redCount, int32_t* green, int greenCount,
                       int32_t* blue, int blueCount) {
    if (!Prepare(image, red, redCount, green, greenCount, blue, blueCount)) return false;
    for (int32_t y = 1; y <= image.GetHeight(); ++y)
        for (int32_t x = 1; x <= image.GetWidth(); ++x) {
            uint8_t r, g, b;
            if (!image.GetPixel(x, y, &r, &g, &b)) continue;
            if (r < redCount) ++red[r];
            if (g < greenCount) ++green[g];
            if (b < blueCount) ++blue[b];
        }
    return true;
}

bool ComputeHistogramsFast(const core::DibImage& image, int32_t* red, int redCount, int32_t* green, int greenCount,
                           int32_t* blue, int blueCount) {
    if (!Prepare(image, red, redCount, green, greenCount, blue, blueCount)) return false;
    const int32_t width = image.GetWidth();
    const int32_t height = image.GetHeight();
    const unsigned depth = image.GetBitCount();
    const uint8_t* table = image.GetColorTable();
    if (depth != 24 && !(table && (depth == 1 || depth == 4 || depth == 8))) return true;

    int32_t r[256] = {}, g[256] = {}, b[256] = {};
    if (depth == 24) {
        for (int32_t y = 1; y <= height; ++y) {
            const uint8_t* row = image.RowBits(y);
            for (int32_t c = 0; c < width; ++c) {
                ++b[row[3 * c]];
                ++g[row[3 * c + 1]];
                ++r[row[3 * c + 2]];
            }
        }
    } else {
        // Count indices first, then spread each index's count over its colour.
        int64_t perIndex[256] = {};
        for (int32_t y = 1; y <= height; ++y) {
            const uint8_t* row = image.RowBits(y);
            for (int32_t c = 0; c < width; ++c) {
                unsigned index;
                if (depth == 8) index = row[c];
                else if (depth == 4) index = (c & 1) ? (row[c >> 1] & 0x0F) : (row[c >> 1] >> 4);
                else index = (row[c >> 3] >> (7 - (c & 7))) & 1;
                ++perIndex[index];
            }
        }
        for (int i = 0; i < (1 << depth); ++i) {
            b[table[4 * i]] += static_cast<int32_t>(perIndex[i]);
            g[table[4 * i + 1]] += static_cast<int32_t>(perIndex[i]);
            r[table[4 * i + 2]] += static_cast<int32_t>(perIndex[i]);
        }
    }
    std::memcpy(red, r, sizeof(int32_t) * static_cast<size_t>(std::min(redCount, 256)));
    std::memcpy(green, g, sizeof(int32_t) * static_cast<size_t>(std::min(greenCount, 256)));
    std::memcpy(blue, b, sizeof(int32_t) * static_cast<size_t>(std::min(blueCount, 256)));
    return true;
}

}  // namespace rastovec::enhance
