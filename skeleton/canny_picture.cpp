// How a Canny run reads the picture into its grey raster and writes the edge map back: plain
// versions through GetPixel and SetPixel, and fast ones on the picture's rows (a colour-table
// lookup instead of per-pixel calls, rows on worker threads). The rows are polled on the calling
// thread before any is worked, so a cancel stops at the same row.
#include "skeleton/canny.h"

#include "core/cpu_features.h"

#include "skeleton/canny_tasks.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace rastovec::skeleton {

namespace {
constexpr int64_t kRowsPerChunk = 64;

uint8_t RedOf(const core::DibImage& image, int32_t x, int32_t y) {
    uint8_t red = 0, green = 0, blue = 0;  // a picture without pixel access reads as black
    image.GetPixel(x, y, &red, &green, &blue);
    return red;
}

// The picture's own layout, when the fast paths can work on it directly.
struct PixelLayout {
    bool bDirect = false;
    unsigned nDepth = 0;
    uint8_t red[256] = {};  // red component of each table entry
    int nWhite = -1;        // first table entry that is exactly white, or -1
    int nBlack = -1;        // first table entry that is exactly black, or -1
};

PixelLayout LayoutOf(const core::DibImage& image) {
    PixelLayout layout;
    layout.nDepth = image.GetBitCount();
    if (image.IsEmpty() || !image.GetBits()) return layout;
    if (layout.nDepth == 24) {
        layout.bDirect = true;
        return layout;
    }
    if (layout.nDepth != 1 && layout.nDepth != 4 && layout.nDepth != 8) return layout;
    const int entries = 1 << layout.nDepth;
    const uint8_t* table = image.GetColorTable();
    if (!table || image.GetInfoSize() < core::bmp::kInfoHeaderSize + 4 * entries) return layout;
    for (int i = 0; i < entries; ++i) {
        const uint8_t* e = table + 4 * i;
        layout.red[i] = e[2];
        if (layout.nWhite < 0 && e[0] == 255 && e[1] == 255 && e[2] == 255) layout.nWhite = i;
        if (layout.nBlack < 0 && e[0] == 0 && e[1] == 0 && e[2] == 0) layout.nBlack = i;
    }
    layout.bDirect = true;
    return layout;
}

// Palette index of picture column c (0-based) in a row of a 1-, 4- or 8-bit picture.
unsigned IndexAt(const uint8_t* row, int32_t c, unsigned depth) { return core::DibImage::IndexAt(row, depth, c); }

// Stores a palette index at column c (0-based); on a 24-bit picture index 0 is black and any
// other index white.
void StoreAt(uint8_t* row, int32_t c, unsigned depth, int index) {
    if (depth == 24) std::memset(row + 3 * static_cast<int64_t>(c), index ? 255 : 0, 3);
    else core::DibImage::StoreIndexAt(row, depth, c, static_cast<unsigned>(index));
}

// Writes white (or black) to columns [x0, x1] of picture row y, 1-based, clipped to the
// picture. Nothing happens when a palette lacks the colour.
void PaintRun(core::DibImage& image, const PixelLayout& layout, int32_t y, int32_t x0, int32_t x1, bool white) {
    const int index = layout.nDepth == 24 ? (white ? 1 : 0) : (white ? layout.nWhite : layout.nBlack);
    if (index < 0) return;
    x0 = std::max(x0, 1);
    x1 = std::min(x1, image.GetWidth());
    uint8_t* row = image.RowBits(y);
    for (int32_t x = x0; x <= x1; ++x) StoreAt(row, x - 1, layout.nDepth, index);
}

// The 24-bit row kernels are also built for AVX2 and chosen at run time (core/cpu_features.h);
// they only move bytes.
// cells[k] = the red byte of the k-th 24-bit pixel at `pixels`.
[[gnu::always_inline]] inline void GatherRedLoop(const uint8_t* __restrict pixels, uint8_t* __restrict cells,
                                                 int32_t count) {
    for (int32_t k = 0; k < count; ++k) cells[k] = pixels[3 * static_cast<int64_t>(k) + 2];
}

// The k-th 24-bit pixel at `pixels` becomes white where cells[k] is 255, black elsewhere.
[[gnu::always_inline]] inline void ScatterEdgesLoop(const uint8_t* __restrict cells, uint8_t* __restrict pixels,
                                                    int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
        const uint8_t v = cells[k] == 255 ? 255 : 0;
        uint8_t* __restrict p = pixels + 3 * static_cast<int64_t>(k);
        p[0] = v;
        p[1] = v;
        p[2] = v;
    }
}

#if RASTOVEC_AVX2_KERNELS
__attribute__((target("avx2"))) void GatherRedAvx2(const uint8_t* __restrict pixels, uint8_t* __restrict cells,
                                                   int32_t count) {
    GatherRedLoop(pixels, cells, count);
}
__attribute__((target("avx2"))) void ScatterEdgesAvx2(const uint8_t* __restrict cells, uint8_t* __restrict pixels,
                                                      int32_t count) {
    ScatterEdgesLoop(cells, pixels, count);
}
#endif

void GatherRed(const uint8_t* __restrict pixels, uint8_t* __restrict cells, int32_t count) {
#if RASTOVEC_AVX2_KERNELS
    if (core::CpuHasAvx2()) return GatherRedAvx2(pixels, cells, count);
#endif
    GatherRedLoop(pixels, cells, count);
}

void ScatterEdges(const uint8_t* __restrict cells, uint8_t* __restrict pixels, int32_t count) {
#if RASTOVEC_AVX2_KERNELS
    if (core::CpuHasAvx2()) return ScatterEdgesAvx2(cells, pixels, count);
#endif
    ScatterEdgesLoop(cells, pixels, count);
}

// Grey raster row y + 1 of a filled picture row y: the red components inside, 255 around them.
void FillRowFast(const core::DibImage& image, const PixelLayout& layout, int32_t y, uint8_t* cells, int32_t nCols) {
    const uint8_t* row = image.RowBits(y);
    const int32_t last = image.GetWidth() - 4;
    if (last < 3) {
        std::memset(cells, 255, static_cast<size_t>(nCols));
        return;
    }
    std::memset(cells, 255, 4);
    std::memset(cells + last + 2, 255, static_cast<size_t>(nCols - (last + 2)));
    if (layout.nDepth == 24) {
        GatherRed(row + 3 * int64_t{2}, cells + 4, last - 2);
    } else {
        for (int32_t x = 3; x <= last; ++x) cells[x + 1] = layout.red[IndexAt(row, x - 1, layout.nDepth)];
    }
}

void WriteRowFast(core::DibImage& image, const PixelLayout& layout, int32_t y, const uint8_t* cells) {
    uint8_t* row = image.RowBits(y);
    const int32_t last = image.GetWidth() - 4;
    if (layout.nDepth == 24) {
        if (last < 3) return;
        // Mostly white: the whole run is painted white, then the blocks holding another cell are
        // written cell by cell.
        constexpr int32_t kBlock = 32;
        std::memset(row + 3 * int64_t{2}, 255, 3 * static_cast<size_t>(last - 2));
        for (int32_t x = 3; x <= last; x += kBlock) {
            const int32_t count = std::min(kBlock, last + 1 - x);
            const uint8_t* block = cells + x + 1;
            unsigned all = 255;
            for (int32_t k = 0; k < count; ++k) all &= block[k];
            if (all != 255) ScatterEdges(block, row + 3 * static_cast<int64_t>(x - 1), count);
        }
        return;
    }
    for (int32_t x = 3; x <= last; ++x) {
        const bool white = cells[x + 1] == 255;
        const int index = white ? layout.nWhite : layout.nBlack;
        if (index >= 0) StoreAt(row, x - 1, layout.nDepth, index);
    }
}

// Polls rows [first, end) of a loop; returns the first row not to work on.
int32_t PollRows(int32_t first, int32_t end, core::ProgressSink& dlg, bool* cancelled) {
    for (int32_t y = first; y < end; ++y) {
        if (dlg.CheckCancel()) {
            *cancelled = true;
            return y;
        }
    }
    return end;
}

void FillPlain(const core::DibImage& image, core::WorkImage& grey, core::ProgressSink& dlg) {
    const int32_t width = image.GetWidth(), height = image.GetHeight();
    for (int32_t y = 3; y <= height - 4; ++y) {
        if (dlg.CheckCancel()) return;
        for (int32_t x = 3; x <= width - 4; ++x) grey.pRow[y + 1][x + 1] = RedOf(image, x, y);
    }
}

void WritePlain(core::DibImage& image, const core::WorkImage& edge, core::ProgressSink& dlg, bool* written) {
    const int32_t width = image.GetWidth(), height = image.GetHeight();
    for (int32_t y = 3; y <= height - 4; ++y) {
        if (dlg.CheckCancel()) break;
        if (written) *written = true;
        for (int32_t x = 3; x <= width - 4; ++x) {
            const uint8_t v = edge.pRow[y + 1][x + 1] == 255 ? 255 : 0;
            image.SetPixel(x, y, v, v, v);
        }
    }
    if (written) *written = true;
    for (int32_t y = 1; y <= height; ++y) {
        for (int32_t x = 1; x <= 3; ++x) image.SetPixel(x, y, 255, 255, 255);
        for (int32_t x = width - 3; x <= width; ++x) image.SetPixel(x, y, 255, 255, 255);
    }
    for (int32_t x = 1; x <= width; ++x) {
        for (int32_t y = 1; y <= 3; ++y) image.SetPixel(x, y, 255, 255, 255);
        for (int32_t y = height - 3; y <= height; ++y) image.SetPixel(x, y, 255, 255, 255);
    }
}

// The frame part of picture row y: the whole row in the top and bottom three rows, else
// columns 1 ... 3 and W - 3 ... W.
void PaintFrameRow(core::DibImage& image, const PixelLayout& layout, int32_t y) {
    const int32_t width = image.GetWidth(), height = image.GetHeight();
    if (y <= 3 || y >= height - 3) {
        PaintRun(image, layout, y, 1, width, true);
    } else {
        PaintRun(image, layout, y, 1, 3, true);
        PaintRun(image, layout, y, width - 3, width, true);
    }
}
}  // namespace

void FillGreyRaster(const core::DibImage& image, core::WorkImage& grey, core::Variant variant,
                    core::ProgressSink& dlg) {
    const PixelLayout layout = LayoutOf(image);
    if (variant == core::Variant::Plain || !layout.bDirect) {
        for (int32_t r = 0; r < grey.nRows; ++r) std::memset(grey.pRow[r], 255, static_cast<size_t>(grey.nCols));
        FillPlain(image, grey, dlg);
        return;
    }
    // The rows are polled first, all on this thread; then every raster row is made at once:
    // picture rows 3 ... end - 1 filled, the others all 255.
    bool cancelled = false;
    const int32_t end = PollRows(3, image.GetHeight() - 3, dlg, &cancelled);
    ForEachChunk(grey.nRows, kRowsPerChunk, [&](int64_t from, int64_t to) {
        for (int64_t r = from; r < to; ++r) {
            const int32_t y = static_cast<int32_t>(r) - 1;
            uint8_t* cells = grey.pRow[r];
            if (y >= 3 && y < end) FillRowFast(image, layout, y, cells, grey.nCols);
            else std::memset(cells, 255, static_cast<size_t>(grey.nCols));
        }
    });
}

bool WritesRowsDirectly(const core::DibImage& image, core::Variant variant) {
    return variant != core::Variant::Plain && LayoutOf(image).bDirect;
}

void WriteEdgeMap(core::DibImage& image, const core::WorkImage& edge, core::Variant variant, core::ProgressSink& dlg,
                  bool* written, const CannyMarks* marks) {
    const PixelLayout layout = LayoutOf(image);
    if (variant == core::Variant::Plain || !layout.bDirect) {
        WritePlain(image, edge, dlg, written);
        return;
    }
    // Rows polled first, as above; then each picture row gets its written part (rows 3 ... end - 1)
    // and its frame part, in that order.
    bool cancelled = false;
    const int32_t end = PollRows(3, image.GetHeight() - 3, dlg, &cancelled);
    // From the marks, each thread spreads a row at a time into a row of its own, taken before
    // the picture changes.
    const bool fromMarks = marks && !marks->Empty();
    const int threads = std::max(1, core::WorkerThreads());
    std::vector<uint8_t> rows(fromMarks ? static_cast<size_t>(threads) * static_cast<size_t>(edge.nCols) : 0);
    if (written) *written = true;
    const int64_t chunks = (int64_t{image.GetHeight()} + kRowsPerChunk - 1) / kRowsPerChunk;
    core::ForEachItem(chunks, threads, [&](int slot, int64_t k) {
        uint8_t* own = fromMarks ? rows.data() + static_cast<size_t>(slot) * static_cast<size_t>(edge.nCols) : nullptr;
        const int64_t from = k * kRowsPerChunk, to = std::min<int64_t>(image.GetHeight(), from + kRowsPerChunk);
        for (int64_t yy = from + 1; yy <= to; ++yy) {
            const int32_t y = static_cast<int32_t>(yy);
            if (y >= 3 && y < end) {
                const uint8_t* cells = edge.pRow[y + 1];
                if (own) {
                    marks->SpreadRow(y + 1, edge.nCols, own);
                    cells = own;
                }
                WriteRowFast(image, layout, y, cells);
            }
            PaintFrameRow(image, layout, y);
        }
    });
}

}  // namespace rastovec::skeleton
