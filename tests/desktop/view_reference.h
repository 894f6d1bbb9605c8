// What a window must show of its picture, worked out from the picture itself with the view's
// mapping (view coordinate v shows picture pixel floor(v / scale), the last one to the drawn
// extent's end), and pictures of every depth the view draws to check it on.
#pragma once

#include "app/rasto_doc.h"
#include "app/rasto_view.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rastovec::desktop::testing {

// A picture of `depth` bits a pixel (1, 4, 8 or 24) whose pattern changes within every few
// pixels: 1-bit vertical stripes (columns 4 to 6 of each 8) and horizontal ones (rows 0 to 2
// of each 16) in black on white; 4 and 8 bits every table entry a colour of its own; 24 bits
// a colour from the position.
inline void MakeDepthPicture(app::CRastoDoc& doc, int w, int h, uint16_t depth) {
    core::DibImage& image = doc.m_dibImage;
    ASSERT_TRUE(image.Create(w, h, depth));
    if (depth == 1) {
        image.SetColorTableEntry(0, 0, 0, 0);
        image.SetColorTableEntry(1, 255, 255, 255);
    } else if (depth != 24) {
        for (int i = 0; i < (1 << depth); ++i)
            image.SetColorTableEntry(i, static_cast<uint8_t>(i * 13), static_cast<uint8_t>(255 - i * 7),
                                     static_cast<uint8_t>((i * 37) & 0xFF));
    }
    for (int y = 0; y < h; ++y) {
        uint8_t* row = image.RowBits(y + 1);
        for (int x = 0; x < w; ++x) {
            if (depth == 24) {
                row[3 * x] = static_cast<uint8_t>(x * 5 + y);
                row[3 * x + 1] = static_cast<uint8_t>(y * 3);
                row[3 * x + 2] = static_cast<uint8_t>(x ^ y);
            } else if (depth == 1) {
                const bool ink = (x % 8 >= 4 && x % 8 <= 6) || y % 16 <= 2;
                core::DibImage::StoreIndexAt(row, 1, x, ink ? 0 : 1);
            } else {
                core::DibImage::StoreIndexAt(row, depth, x, static_cast<unsigned>(x * 7 + y * 13 + (x * y) % 5) % (1u << depth));
            }
        }
    }
    doc.RebuildPalette();
}

// The window pixels of `shown` (a grab of the view's client area, `ratio` device pixels to a
// window pixel) inside the drawn picture that are not the picture pixel the view's mapping
// puts there. The document has no polylines to draw over the picture.
inline int DifferingPixels(const QImage& shown, const app::CRastoView& view, int ratio = 1) {
    const core::DibImage& image = view.GetDocument().m_dibImage;
    const int w = image.GetWidth(), h = image.GetHeight();
    const double s = view.ImageScale();
    const auto extent = [s](int size) { return static_cast<int64_t>(std::ceil(size * s)); };
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y) {
        const int64_t vy = y / ratio + int64_t{view.m_ptScroll.y};
        if (vy >= extent(h)) break;
        const int iy = static_cast<int>(std::min<int64_t>(h - 1, app::CRastoView::ImagePixelAt(vy, s)));
        for (int x = 0; x < shown.width(); ++x) {
            const int64_t vx = x / ratio + int64_t{view.m_ptScroll.x};
            if (vx >= extent(w)) break;
            const int ix = static_cast<int>(std::min<int64_t>(w - 1, app::CRastoView::ImagePixelAt(vx, s)));
            uint8_t r = 0, g = 0, b = 0;
            image.GetPixel(ix + 1, iy + 1, &r, &g, &b);
            if ((shown.pixel(x, y) & 0xFFFFFF) != (qRgb(r, g, b) & 0xFFFFFF)) ++differing;
        }
    }
    return differing;
}

}  // namespace rastovec::desktop::testing
