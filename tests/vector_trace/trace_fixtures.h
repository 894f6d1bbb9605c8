// Helpers of the tracing tests: pictures drawn from text rows, tracing them into polylines
// (line output switched off unless asked), and polylines as plain point lists.
#pragma once

#include "core/dib_image.h"
#include "core/headless_platform.h"
#include "core/window_progress.h"
#include "tests/support/drawn_picture.h"
#include "vector/line_output.h"
#include "vector/polyline.h"
#include "vector/vectoriser.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace rastovec::vector::testing {

using Point = std::pair<double, double>;  // x, y
using Points = std::vector<Point>;

// A 24-bit picture from text rows: '#' black, any other character white.
inline core::DibImage Picture(const std::vector<std::string>& rows) {
    return rastovec::testing::DrawnPicture(rows);
}

// Polylines as point lists, first vertex to last.
inline std::vector<Points> AsPoints(const PolylineArray& polylines) {
    std::vector<Points> out;
    for (const auto& p : polylines) {
        Points points;
        for (const Vertex& v : p->Vertices()) points.emplace_back(v.x, v.y);
        out.push_back(std::move(points));
    }
    return out;
}

// Collects what line output adds, as the document would.
struct PolylineCollector {
    PolylineArray polylines;
    int32_t nLastId = 0;
    int32_t nLinesRemaining = 0;
    int32_t nLinesSaved = 0;
    LineOutputOptions options{false, false, 1.2};
    CLineOutput Output() {
        return CLineOutput([this] { return options; }, nLinesRemaining, nLinesSaved, [this](const PointList& points) {
            polylines.push_back(std::make_unique<CPolyline>(++nLastId, points));
            return 1;
        });
    }
};

struct TraceResult {
    int result = 0;
    std::vector<Points> polylines;
    std::vector<std::string> messages;
    std::vector<core::HeadlessPlatform::Event> events;  // the platform's whole record
};

// Traces a picture with smoothing and reduction off, under a fresh headless platform;
// cancelAtCheck > 0 presses Cancel at that checkpoint.
inline TraceResult Trace(const core::DibImage& image, core::Variant reading = core::Variant::Fast,
                         int64_t cancelAtCheck = 0) {
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed(platform);
    if (cancelAtCheck > 0) platform.CancelAtCheck(cancelAtCheck);
    PolylineCollector collector;
    CLineOutput output = collector.Output();
    TraceResult r;
    {
        core::WindowProgress progress;
        CVectoriser tracer(output, progress, reading);
        r.result = tracer.Vectorise(image);
    }
    r.polylines = AsPoints(collector.polylines);
    r.messages = platform.TextsOf(core::HeadlessPlatform::EventType::MessageBox);
    r.events = platform.Events();
    return r;
}

inline TraceResult Trace(const std::vector<std::string>& rows, core::Variant reading = core::Variant::Fast) {
    return Trace(Picture(rows), reading);
}

// A random ink mask of w x h with the given ink probability.
inline std::vector<uint8_t> RandomMask(std::mt19937& rng, int32_t w, int32_t h, double density) {
    std::bernoulli_distribution ink(density);
    std::vector<uint8_t> mask(static_cast<size_t>(w) * h);
    for (auto& m : mask) m = ink(rng) ? 1 : 0;
    return mask;
}

// Ink pixels with 7 or 8 ink neighbours are cleared until none is left, so the mask traces
// without the crowded-pixel stop.
inline void RemoveCrowdedPixels(std::vector<uint8_t>& mask, int32_t w, int32_t h) {
    const auto at = [&](int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < w && y < h && mask[y * w + x]; };
    for (bool changed = true; changed;) {
        changed = false;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                if (!mask[y * w + x]) continue;
                int k = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) k += (dx || dy) && at(x + dx, y + dy);
                if (k >= 7) {
                    mask[y * w + x] = 0;
                    changed = true;
                }
            }
    }
}

// A synthetic line drawing of one-pixel 8-connected lines (straight segments and circles),
// seeded, with crowded pixels removed.
inline std::vector<uint8_t> LineDrawingMask(uint32_t seed, int32_t w, int32_t h, int lines) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> mask(static_cast<size_t>(w) * h, 0);
    const auto plot = [&](int32_t x, int32_t y) {
        if (x >= 0 && y >= 0 && x < w && y < h) mask[y * w + x] = 1;
    };
    std::uniform_int_distribution<int32_t> px(0, w - 1), py(0, h - 1), pr(3, std::max(4, std::min(w, h) / 6));
    for (int i = 0; i < lines; ++i) {
        if (i % 4 == 3) {  // a circle (midpoint method)
            const int32_t cx = px(rng), cy = py(rng), r = pr(rng);
            for (int32_t x = 0, y = r, d = 1 - r; x <= y; ++x) {
                for (auto [sx, sy] : {std::pair{x, y}, {y, x}, {-x, y}, {-y, x}, {x, -y}, {y, -x}, {-x, -y}, {-y, -x}})
                    plot(cx + sx, cy + sy);
                if (d < 0) d += 2 * x + 3;
                else d += 2 * (x - --y) + 5;
            }
            continue;
        }
        int32_t x0 = px(rng), y0 = py(rng);
        const int32_t x1 = px(rng), y1 = py(rng);  // Bresenham
        const int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        for (int32_t err = dx + dy;;) {
            plot(x0, y0);
            if (x0 == x1 && y0 == y1) break;
            const int32_t e2 = 2 * err;
            if (e2 >= dy) err += dy, x0 += sx;
            if (e2 <= dx) err += dx, y0 += sy;
        }
    }
    RemoveCrowdedPixels(mask, w, h);
    return mask;
}

// A black-on-white picture of a mask (palette depths: entry 0 white, entry 1 black).
inline core::DibImage MaskPicture(const std::vector<uint8_t>& mask, int32_t w, int32_t h, uint16_t depth = 24) {
    core::DibImage image;
    image.Create(w, h, depth);
    if (depth != 24) {
        image.SetColorTableEntry(0, 255, 255, 255);
        image.SetColorTableEntry(1, 0, 0, 0);
    }
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t v = mask[y * w + x] ? 0 : 255;
            image.SetPixel(x + 1, y + 1, v, v, v);
        }
    return image;
}

}  // namespace rastovec::vector::testing
