// Stroke widths: the distance map and the width of a centre line.
#include "vector/stroke_width.h"

#include "core/parallel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

namespace rastovec::vector {

namespace {

constexpr uint32_t kSaturated = std::numeric_limits<uint16_t>::max();

// Rows and columns handed to one thread at the least: below that the threads cost more than
// they save.
constexpr int64_t kPixelsPerThread = 1 << 16;

// Where the parabola of q (fq = f[q] + q^2) meets that of p < q.
inline double Meet(const double* f, int32_t p, int32_t q, double fq) {
    return (fq - (f[p] + static_cast<double>(p) * p)) / (2.0 * (q - p));
}

// The squared distances of one row: given f[q] = the squared distance down the column of
// pixel q to its nearest background, d[q] = min over i of (q - i)^2 + f[i], the lower
// envelope of the parabolas rooted at (i, f[i]) (Felzenszwalb and Huttenlocher). v holds the
// envelope's parabolas, z the boundaries between them; the caller's buffers hold n and n + 1.
void EnvelopeRow(const double* f, int32_t n, double* d, int32_t* v, double* z) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    int32_t k = 0;
    v[0] = 0;
    z[0] = -kInf;
    z[1] = kInf;
    for (int32_t q = 1; q < n; ++q) {
        const double fq = f[q] + static_cast<double>(q) * q;
        double s = Meet(f, v[k], q, fq);
        while (s <= z[k]) s = Meet(f, v[--k], q, fq);  // z[0] is -infinity: k stays >= 0
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = kInf;
    }
    k = 0;
    for (int32_t q = 0; q < n; ++q) {
        while (z[k + 1] < q) ++k;
        const double dq = q - v[k];
        d[q] = dq * dq + f[v[k]];
    }
}

}  // namespace

bool CStrokeWidths::Build(int32_t width, int32_t height, const InkRowFn& inkRow) {
    m_distance.clear();
    m_distance.shrink_to_fit();
    m_nWidth = m_nHeight = 0;
    if (width <= 0 || height <= 0) return false;
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    try {
        m_distance.assign(w * h, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::atomic<bool> failed{false};
    uint16_t* const map = m_distance.data();

    // The ink: 1 on ink, 0 on background.
    core::ParallelFor(0, height, std::max<int64_t>(1, kPixelsPerThread / width), [&](int64_t from, int64_t to) {
        try {
            std::vector<uint8_t> cells(w);
            for (int64_t y = from; y < to; ++y) {
                inkRow(static_cast<int32_t>(y), cells.data());
                uint16_t* row = map + static_cast<size_t>(y) * w;
                for (size_t x = 0; x < w; ++x) row[x] = cells[x] ? 1 : 0;
            }
        } catch (const std::bad_alloc&) {
            failed = true;
        }
    });
    if (failed) {
        m_distance.clear();
        m_distance.shrink_to_fit();
        return false;
    }

    // Down each column: the number of pixels to the nearest background above or below (the row
    // outside the picture is background), saturated.
    core::ParallelFor(0, width, std::max<int64_t>(1, kPixelsPerThread / height), [&](int64_t from, int64_t to) {
        const size_t x0 = static_cast<size_t>(from), x1 = static_cast<size_t>(to);
        for (size_t y = 1; y < h; ++y) {
            const uint16_t* above = map + (y - 1) * w;
            uint16_t* row = map + y * w;
            for (size_t x = x0; x < x1; ++x)
                if (row[x]) row[x] = static_cast<uint16_t>(std::min<uint32_t>(above[x] + 1u, kSaturated));
        }
        uint16_t* last = map + (h - 1) * w;  // the row below the picture is background
        for (size_t x = x0; x < x1; ++x)
            if (last[x]) last[x] = 1;
        for (size_t y = h - 1; y-- > 0;) {
            const uint16_t* below = map + (y + 1) * w;
            uint16_t* row = map + y * w;
            for (size_t x = x0; x < x1; ++x)
                if (row[x] > below[x] + 1u) row[x] = static_cast<uint16_t>(below[x] + 1u);
        }
    });

    // Along each row: the exact squared distance from the column distances, then its root in
    // 1/32 pixel. The columns outside the picture are background too.
    core::ParallelFor(0, height, std::max<int64_t>(1, kPixelsPerThread / width), [&](int64_t from, int64_t to) {
        try {
            std::vector<double> f(w), d(w), z(w + 1);
            std::vector<int32_t> v(w);
            for (int64_t y = from; y < to; ++y) {
                uint16_t* row = map + static_cast<size_t>(y) * w;
                bool any = false;
                for (size_t x = 0; x < w; ++x) {
                    const double g = row[x];
                    f[x] = g * g;
                    any = any || row[x] != 0;
                }
                if (!any) continue;
                EnvelopeRow(f.data(), width, d.data(), v.data(), z.data());
                for (size_t x = 0; x < w; ++x) {
                    if (!row[x]) continue;
                    const double edge = static_cast<double>(std::min(x + 1, w - x));
                    const double squared = std::min(d[x], edge * edge);
                    row[x] = static_cast<uint16_t>(std::min<double>(std::lround(std::sqrt(squared) * kUnit), kSaturated));
                }
            }
        } catch (const std::bad_alloc&) {
            failed = true;
        }
    });
    if (failed) {
        m_distance.clear();
        m_distance.shrink_to_fit();
        return false;
    }
    m_nWidth = width;
    m_nHeight = height;
    return true;
}

double CStrokeWidths::WidthAt(int32_t x, int32_t y) const {
    if (Units(x, y) == 0) return 0.0;
    // Across the stroke: the direction whose two neighbours fall furthest below the pixel.
    static constexpr int32_t kSteps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    int32_t best = 0;
    int64_t bestFall = std::numeric_limits<int64_t>::min();
    for (int32_t k = 0; k < 4; ++k) {
        const int64_t fall = 2 * int64_t{Units(x, y)} - Units(x - kSteps[k][0], y - kSteps[k][1]) -
                             Units(x + kSteps[k][0], y + kSteps[k][1]);
        if (fall > bestFall) {
            bestFall = fall;
            best = k;
        }
    }
    const int32_t dx = kSteps[best][0], dy = kSteps[best][1];
    // Up to the ridge along that direction.
    for (int step = 0; step < 3; ++step) {
        const int32_t b = Units(x, y);
        if (Units(x + dx, y + dy) > b) {
            x += dx;
            y += dy;
        } else if (Units(x - dx, y - dy) > b) {
            x -= dx;
            y -= dy;
        } else {
            break;
        }
    }
    const double a = Units(x - dx, y - dy), b = Units(x, y), c = Units(x + dx, y + dy);
    const double peak = (b + std::abs(a - c) / 2.0) / kUnit;
    return 2.0 * peak - 1.0;
}

double CStrokeWidths::MeasureLine(const PointList& points) const {
    if (IsEmpty() || points.nCount <= 0 || !points.pX || !points.pY) return 0.0;
    std::vector<float> widths;
    widths.reserve(static_cast<size_t>(points.nCount));
    auto take = [&](int32_t x, int32_t y) {
        const double width = WidthAt(x, y);
        if (width > 0.0) widths.push_back(static_cast<float>(width));
    };
    auto pixel = [](double v) {
        return std::isfinite(v) ? static_cast<int32_t>(std::clamp(std::lround(v), -1L, 1L << 30)) : -1;
    };
    int32_t px = pixel(points.pX[0]), py = pixel(points.pY[0]);
    take(px, py);
    for (int32_t i = 1; i < points.nCount; ++i) {
        const int32_t qx = pixel(points.pX[i]), qy = pixel(points.pY[i]);
        // The pixels of a straight run between two points that are not neighbours.
        const int32_t steps = std::max(std::abs(qx - px), std::abs(qy - py));
        for (int32_t s = 1; s <= steps; ++s) {
            const double t = static_cast<double>(s) / steps;
            take(static_cast<int32_t>(std::lround(px + t * (qx - px))), static_cast<int32_t>(std::lround(py + t * (qy - py))));
        }
        px = qx;
        py = qy;
    }
    if (widths.empty()) return 0.0;
    const size_t n = widths.size(), mid = n / 2;
    std::nth_element(widths.begin(), widths.begin() + static_cast<ptrdiff_t>(mid), widths.end());
    double median = widths[mid];
    if (n % 2 == 0) {
        const float lower = *std::max_element(widths.begin(), widths.begin() + static_cast<ptrdiff_t>(mid));
        median = (median + lower) / 2.0;
    }
    return std::round(median * 10.0) / 10.0;
}

}  // namespace rastovec::vector
