// Histogram counting: the plain pixel-by-pixel count and a row-access count on worker threads.
#include "enhance/histogram.h"

#include "core/parallel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <mutex>
#include <new>

namespace rastovec::enhance {

namespace {

bool Prepare(const core::DibImage& image, int32_t* red, int redCount, int32_t* green, int greenCount, int32_t* blue,
             int blueCount) {
    if (!image.GetBits()) return false;
    std::fill(red, red + std::max(0, redCount), 0);
    std::fill(green, green + std::max(0, greenCount), 0);
    std::fill(blue, blue + std::max(0, blueCount), 0);
    return true;
}

// A picture of width or height 0 counts nothing, whatever its other dimension: its rows are
// not visited at all.
bool HasNoPixels(const core::DibImage& image) { return image.GetWidth() <= 0 || image.GetHeight() <= 0; }

// Counts are 32-bit, as the document keeps them; a picture with more than 2^31 pixels of one value
// wraps the count around instead of overflowing a signed integer.
void Bump(int32_t& count) { count = static_cast<int32_t>(static_cast<uint32_t>(count) + 1u); }

// Counts per channel value (or per colour-table index) over a run of rows, summed without wrapping.
using Tally = std::array<int64_t, 256>;

void TallyRows24(const core::DibImage& image, int32_t yFirst, int32_t yEnd, Tally (&t)[3]) {
    const int32_t width = image.GetWidth();
    for (int32_t y = yFirst; y < yEnd; ++y) {
        const uint8_t* row = image.RowBits(y);
        for (int32_t c = 0; c < width; ++c) {
            ++t[2][row[3 * c]];      // blue
            ++t[1][row[3 * c + 1]];  // green
            ++t[0][row[3 * c + 2]];  // red
        }
    }
}

void TallyIndices(const core::DibImage& image, int32_t yFirst, int32_t yEnd, Tally& perIndex) {
    const int32_t width = image.GetWidth();
    const unsigned depth = image.GetBitCount();
    for (int32_t y = yFirst; y < yEnd; ++y) {
        const uint8_t* row = image.RowBits(y);
        if (depth == 8) {
            for (int32_t c = 0; c < width; ++c) ++perIndex[row[c]];
        } else if (depth == 4) {
            for (int32_t c = 0; c < width; ++c) ++perIndex[(c & 1) ? (row[c >> 1] & 0x0F) : (row[c >> 1] >> 4)];
        } else {
            // 1 bit: count the set bits of the whole bytes, then of the leading bits of the last one.
            int64_t ones = 0;
            const int32_t fullBytes = width / 8;
            for (int32_t i = 0; i < fullBytes; ++i) ones += std::popcount(static_cast<unsigned>(row[i]));
            if (const int rest = width % 8) ones += std::popcount(static_cast<unsigned>(row[fullBytes] >> (8 - rest)));
            perIndex[1] += ones;
            perIndex[0] += width - ones;
        }
    }
}

// Tallies the rows on the workers, each into its own counts, merged under a lock.
template <typename Body>
void TallyInParallel(const core::DibImage& image, Tally (&total)[3], const Body& body) {
    const int64_t stride = std::max<int64_t>(1, image.GetStride());
    const int64_t minRows = std::max<int64_t>(1, (int64_t{256} << 10) / stride);
    std::mutex merge;
    core::ParallelFor(1, int64_t{image.GetHeight()} + 1, minRows, [&](int64_t begin, int64_t end) {
        Tally local[3] = {};
        body(static_cast<int32_t>(begin), static_cast<int32_t>(end), local);
        std::lock_guard<std::mutex> lock(merge);
        for (int ch = 0; ch < 3; ++ch)
            for (int v = 0; v < 256; ++v) total[ch][v] += local[ch][v];
    });
}

void CopyOut(const Tally& t, int32_t* out, int count) {
    // Conversion to the 32-bit count is modular, as the plain count's wrapping increment.
    for (int v = 0; v < std::min(count, 256); ++v) out[v] = static_cast<int32_t>(static_cast<uint32_t>(t[v]));
}

// The fast count proper: the rows on the workers, then the counts into the caller's arrays.
void CountRows(const core::DibImage& image, int32_t* red, int redCount, int32_t* green, int greenCount, int32_t* blue,
               int blueCount) {
    const unsigned depth = image.GetBitCount();
    const uint8_t* table = image.GetColorTable();
    const bool palette = (depth == 1 || depth == 4 || depth == 8) && table &&
                         image.GetInfoSize() >= core::bmp::kInfoHeaderSize + 4 * (1 << depth);
    if (depth != 24 && !palette) return;  // GetPixel reads nothing from such a picture

    Tally t[3] = {};
    if (depth == 24) {
        TallyInParallel(image, t, [&](int32_t a, int32_t b, Tally (&local)[3]) { TallyRows24(image, a, b, local); });
    } else {
        // Count indices first (kept in the red tally), then spread each index's count over its colour.
        Tally perIndex[3] = {};
        TallyInParallel(image, perIndex,
                        [&](int32_t a, int32_t b, Tally (&local)[3]) { TallyIndices(image, a, b, local[0]); });
        for (int i = 0; i < (1 << depth); ++i) {
            t[2][table[4 * i]] += perIndex[0][i];
            t[1][table[4 * i + 1]] += perIndex[0][i];
            t[0][table[4 * i + 2]] += perIndex[0][i];
        }
    }
    CopyOut(t[0], red, redCount);
    CopyOut(t[1], green, greenCount);
    CopyOut(t[2], blue, blueCount);
}

// The plain count: every pixel read with GetPixel.
bool ComputeHistogramsPlain(const core::DibImage& image, int32_t* red, int redCount, int32_t* green, int greenCount,
                       int32_t* blue, int blueCount) {
    if (!Prepare(image, red, redCount, green, greenCount, blue, blueCount)) return false;
    if (HasNoPixels(image)) return true;
    // 64-bit counters: a 1-bit row may be 2^31 - 1 pixels wide.
    const int64_t width = image.GetWidth(), height = image.GetHeight();
    for (int64_t y = 1; y <= height; ++y)
        for (int64_t x = 1; x <= width; ++x) {
            uint8_t r, g, b;
            if (!image.GetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), &r, &g, &b)) continue;
            if (r < redCount) Bump(red[r]);
            if (g < greenCount) Bump(green[g]);
            if (b < blueCount) Bump(blue[b]);
        }
    return true;
}

// The same count by direct row access, rows split over the worker threads.
bool ComputeHistogramsFast(const core::DibImage& image, int32_t* red, int redCount, int32_t* green, int greenCount,
                           int32_t* blue, int blueCount) {
    if (!Prepare(image, red, redCount, green, greenCount, blue, blueCount)) return false;
    if (HasNoPixels(image)) return true;
    // The workers' tasks are the only allocations; without memory for them the counts stay 0.
    try {
        CountRows(image, red, redCount, green, greenCount, blue, blueCount);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

bool ComputeHistograms(const core::DibImage& image, int32_t* red, int redCount, int32_t* green, int greenCount,
                       int32_t* blue, int blueCount, core::Variant variant) {
    return variant == core::Variant::Plain
               ? ComputeHistogramsPlain(image, red, redCount, green, greenCount, blue, blueCount)
               : ComputeHistogramsFast(image, red, redCount, green, greenCount, blue, blueCount);
}

}  // namespace rastovec::enhance
