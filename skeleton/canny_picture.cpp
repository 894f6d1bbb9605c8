// How a Canny run reads the picture into its grey raster and writes the edge map back: plain
// versions through GetPixel and SetPixel, and fast ones on the picture's rows (a colour-table
// lookup instead of per-pixel calls, bands of rows on worker threads). The rows of a band are
// polled on the calling thread before the band is worked, so a cancel stops at the same row.
#include "skeleton/canny.h"

#include "core/parallel.h"

#include <algorithm>
#include <cstring>

namespace rastovec::skeleton {

namespace {
constexpr int32_t kRowsPerBand = 256;
constexpr int64_t kMinRowsPerThread = 8;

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
unsigned IndexAt(const uint8_t* row, int32_t c, unsigned depth) {
    if (depth == 8) return row[c];
    if (depth == 4) return (c & 1) ? (row[c >> 1] & 0x0F) : (row[c >> 1] >> 4);
    return (row[c >> 3] >> (7 - (c & 7))) & 1;
}

// Stores a palette index at column c (0-based); on a 24-bit picture index 0 is black and any
// other index white.
void StoreAt(uint8_t* row, int32_t c, unsigned depth, int index) {
    if (depth == 24) {
        std::memset(row + 3 * static_cast<int64_t>(c), index ? 255 : 0, 3);
    } else if (depth == 8) {
        row[c] = static_cast<uint8_t>(index);
    } else if (depth == 4) {
        uint8_t& b = row[c >> 1];
        b = (c & 1) ? static_cast<uint8_t>((b & 0xF0) | index) : static_cast<uint8_t>((b & 0x0F) | (index << 4));
    } else {
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (c & 7));
        uint8_t& b = row[c >> 3];
        b = index ? static_cast<uint8_t>(b | bit) : static_cast<uint8_t>(b & ~bit);
    }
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

void FillRowFast(const core::DibImage& image, const PixelLayout& layout, int32_t y, uint8_t* cells) {
    const uint8_t* row = image.RowBits(y);
    const int32_t last = image.GetWidth() - 4;
    if (layout.nDepth == 24) {
        for (int32_t x = 3; x <= last; ++x) cells[x + 1] = row[3 * static_cast<int64_t>(x - 1) + 2];
    } else {
        for (int32_t x = 3; x <= last; ++x) cells[x + 1] = layout.red[IndexAt(row, x - 1, layout.nDepth)];
    }
}

void WriteRowFast(core::DibImage& image, const PixelLayout& layout, int32_t y, const uint8_t* cells) {
    uint8_t* row = image.RowBits(y);
    const int32_t last = image.GetWidth() - 4;
    if (layout.nDepth == 24) {
        for (int32_t x = 3; x <= last; ++x) {
            uint8_t* p = row + 3 * static_cast<int64_t>(x - 1);
            p[0] = p[1] = p[2] = cells[x + 1] == 255 ? 255 : 0;
        }
        return;
    }
    for (int32_t x = 3; x <= last; ++x) {
        const bool white = cells[x + 1] == 255;
        const int index = layout.nDepth == 24 ? (white ? 1 : 0) : (white ? layout.nWhite : layout.nBlack);
        if (index >= 0) StoreAt(row, x - 1, layout.nDepth, index);
    }
}

// Polls rows [first, end) of a loop; returns the first row not to work on.
int32_t PollRows(int32_t first, int32_t end, core::CProgressDlg& dlg, bool* cancelled) {
    for (int32_t y = first; y < end; ++y) {
        if (dlg.CheckCancel()) {
            *cancelled = true;
            return y;
        }
    }
    return end;
}

// Runs body(y) for picture rows first ... last, polled band by band.
template <class Body>
void ForPolledRows(int32_t first, int32_t last, core::CProgressDlg& dlg, const Body& body) {
    bool cancelled = false;
    for (int32_t band = first; band <= last && !cancelled; band += kRowsPerBand) {
        const int32_t end = PollRows(band, std::min(last + 1, band + kRowsPerBand), dlg, &cancelled);
        core::ParallelFor(band, end, kMinRowsPerThread, [&](int64_t from, int64_t to) {
            for (int64_t y = from; y < to; ++y) body(static_cast<int32_t>(y));
        });
    }
}

void FillPlain(const core::DibImage& image, core::WorkImage& grey, core::CProgressDlg& dlg) {
    const int32_t width = image.GetWidth(), height = image.GetHeight();
    for (int32_t y = 3; y <= height - 4; ++y) {
        if (dlg.CheckCancel()) return;
        for (int32_t x = 3; x <= width - 4; ++x) grey.pRow[y + 1][x + 1] = RedOf(image, x, y);
    }
}

void WritePlain(core::DibImage& image, const core::WorkImage& edge, core::CProgressDlg& dlg) {
    const int32_t width = image.GetWidth(), height = image.GetHeight();
    for (int32_t y = 3; y <= height - 4; ++y) {
        if (dlg.CheckCancel()) break;
        for (int32_t x = 3; x <= width - 4; ++x) {
            const uint8_t v = edge.pRow[y + 1][x + 1] == 255 ? 255 : 0;
            image.SetPixel(x, y, v, v, v);
        }
    }
    for (int32_t y = 1; y <= height; ++y) {
        for (int32_t x = 1; x <= 3; ++x) image.SetPixel(x, y, 255, 255, 255);
        for (int32_t x = width - 3; x <= width; ++x) image.SetPixel(x, y, 255, 255, 255);
    }
    for (int32_t x = 1; x <= width; ++x) {
        for (int32_t y = 1; y <= 3; ++y) image.SetPixel(x, y, 255, 255, 255);
        for (int32_t y = height - 3; y <= height; ++y) image.SetPixel(x, y, 255, 255, 255);
    }
}

void PaintFrameFast(core::DibImage& image, const PixelLayout& layout) {
    const int32_t width = image.GetWidth(), height = image.GetHeight();
    core::ParallelFor(1, int64_t{height} + 1, 64, [&](int64_t from, int64_t to) {
        for (int64_t yy = from; yy < to; ++yy) {
            const int32_t y = static_cast<int32_t>(yy);
            if (y <= 3 || y >= height - 3) {
                PaintRun(image, layout, y, 1, width, true);
            } else {
                PaintRun(image, layout, y, 1, 3, true);
                PaintRun(image, layout, y, width - 3, width, true);
            }
        }
    });
}
}  // namespace

void FillGreyRaster(const core::DibImage& image, core::WorkImage& grey, CannyVariant variant, core::CProgressDlg& dlg) {
    for (int32_t r = 0; r < grey.nRows; ++r) std::memset(grey.pRow[r], 255, static_cast<size_t>(grey.nCols));
    const PixelLayout layout = LayoutOf(image);
    if (variant == CannyVariant::Plain || !layout.bDirect) {
        FillPlain(image, grey, dlg);
        return;
    }
    ForPolledRows(3, image.GetHeight() - 4, dlg, [&](int32_t y) { FillRowFast(image, layout, y, grey.pRow[y + 1]); });
}

void WriteEdgeMap(core::DibImage& image, const core::WorkImage& edge, CannyVariant variant, core::CProgressDlg& dlg) {
    const PixelLayout layout = LayoutOf(image);
    if (variant == CannyVariant::Plain || !layout.bDirect) {
        WritePlain(image, edge, dlg);
        return;
    }
    ForPolledRows(3, image.GetHeight() - 4, dlg, [&](int32_t y) { WriteRowFast(image, layout, y, edge.pRow[y + 1]); });
    PaintFrameFast(image, layout);
}

}  // namespace rastovec::skeleton
