// Row access to a picture for the engines that work on a one-byte raster of it: which pictures
// they can read, the grey value or the ink decision of every pixel copied into a raster, and
// rows of bits written back as the darkest and lightest colours the picture can hold.
//
// A raster here is a plain block of H rows of W bytes, row 0 at the top (picture row 1), row
// r starting at byte r * W: raster cell [y - 1][x - 1] is picture pixel (x, y).
#pragma once

#include "core/dib_image.h"

#include <array>
#include <cstdint>
#include <functional>

namespace rastovec::enhance {

// Runs body(from, to) as core::ParallelFor does; memory running out on any thread is thrown
// again as std::bad_alloc on the calling one once all have finished (pool workers must not throw).
void ParallelRanges(int64_t begin, int64_t end, int64_t minPerThread, const std::function<void(int64_t, int64_t)>& body);

// How a run of these engines ended.
enum class RasterRun {
    Done,       // the work is done
    Cancelled,  // a checkpoint said stop; the picture is untouched
    NoMemory,   // a working raster could not be had; the picture is untouched
};

// True when every pixel can be read: there are pixel bits, the depth is 1, 4, 8 or 24, and a
// palette picture carries its whole colour table.
bool HasReadablePixels(const core::DibImage& image);

// For each colour-table entry of a palette picture, 1 when it is ink (core::IsInkColour), else 0.
std::array<uint8_t, 256> InkEntries(const core::DibImage& image);

// The colour-table entries a two-tone write uses: the first entry of lowest grey value and the
// first of highest (grey value as GreyValue gives it). For 24-bit pictures both are -1 and the
// colours black and white are written.
struct TwoTone {
    int nDark = -1;
    int nLight = -1;
};
TwoTone TwoToneOf(const core::DibImage& image);

// Fills the W x H raster with 1 for each ink pixel and 0 for each other one, rows on worker
// threads. The picture must have readable pixels.
void FillInkRaster(const core::DibImage& image, uint8_t* raster);

// The grey values of a picture's rows one row at a time, for engines that work along the
// rows: a table for palette pictures (none needed for an 8-bit grey ramp, whose rows are their
// own grey values), the grey kernel for 24 bits.
class GreyRowReader {
public:
    explicit GreyRowReader(const core::DibImage& image);
    // The grey values of picture row `row` (0-based from the top): either the picture's own
    // bytes or `cells` filled (W bytes); `scratch` holds 3 W bytes for 24-bit pictures.
    const uint8_t* Row(int32_t row, uint8_t* cells, uint8_t* scratch) const;

private:
    const core::DibImage& m_image;
    bool m_bDirect = false;  // an 8-bit grey ramp
    bool m_bVectorLookup = false;
    uint8_t m_table[256] = {};
};

// Writes the picture from rows of bits (enhance::InkBits holds them so): bit b of word k of row
// r (0-based from the top, rows `wordsPerRow` words apart) stands for column 64 k + b; a set
// bit becomes black (the darkest entry), a clear one white (the lightest entry). Rows on worker
// threads; depth and colour table kept.
void WriteTwoToneBits(core::DibImage& image, const uint64_t* bits, int64_t wordsPerRow);

}  // namespace rastovec::enhance
