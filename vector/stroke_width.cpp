// Stroke widths: the distance map and the width of a centre line.
#include "vector/stroke_width.h"

#include "core/parallel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

namespace rastovec::vector {

namespace {

constexpr unsigned kSaturated = 255;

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

namespace {

// The codes above the linear part grow by this factor a step: 95 steps from 10 to 255 pixels.
const double kStep = std::pow(CStrokeWidths::kLargest / CStrokeWidths::kLinearLimit, 1.0 / 95.0);

std::array<double, 256> DecodeTable() {
    std::array<double, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = c <= 160 ? c / 16.0 : CStrokeWidths::kLinearLimit * std::pow(kStep, c - 160);
    return table;
}

const std::array<double, 256> kDecoded = DecodeTable();

}  // namespace

double CStrokeWidths::Decode(uint8_t code) { return kDecoded[code]; }

uint8_t CStrokeWidths::Encode(double distance) {
    if (!(distance > 0.0)) return 0;
    if (distance <= kLinearLimit) return static_cast<uint8_t>(std::lround(distance * 16.0));
    const long step = std::lround(std::log(distance / kLinearLimit) / std::log(kStep));
    return static_cast<uint8_t>(std::min(160L + step, 255L));
}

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
    uint8_t* const map = m_distance.data();

    // The ink: 1 on ink, 0 on background, straight into the map.
    core::ParallelFor(0, height, std::max<int64_t>(1, kPixelsPerThread / width), [&](int64_t from, int64_t to) {
        for (int64_t y = from; y < to; ++y) inkRow(static_cast<int32_t>(y), map + static_cast<size_t>(y) * w);
    });

    // Down each column: the number of pixels to the nearest background above or below (the rows
    // outside the picture are background), saturated at 255. Saturating changes no distance
    // below 255: a column term it lowers stays at 255 or more.
    core::ParallelFor(0, width, std::max<int64_t>(1, kPixelsPerThread / height), [&](int64_t from, int64_t to) {
        const size_t x0 = static_cast<size_t>(from), x1 = static_cast<size_t>(to);
        for (size_t y = 1; y < h; ++y) {
            const uint8_t* above = map + (y - 1) * w;
            uint8_t* row = map + y * w;
            for (size_t x = x0; x < x1; ++x)
                if (row[x]) row[x] = static_cast<uint8_t>(std::min<unsigned>(above[x] + 1u, kSaturated));
        }
        uint8_t* last = map + (h - 1) * w;  // the row below the picture is background
        for (size_t x = x0; x < x1; ++x)
            if (last[x]) last[x] = 1;
        for (size_t y = h - 1; y-- > 0;) {
            const uint8_t* below = map + (y + 1) * w;
            uint8_t* row = map + y * w;
            for (size_t x = x0; x < x1; ++x)
                if (row[x] > below[x] + 1u) row[x] = static_cast<uint8_t>(below[x] + 1u);
        }
    });

    // Along each row, one run of ink at a time: the nearest background of a pixel in the run
    // lies between the background pixels on either side of the run (or the columns outside the
    // picture), so the envelope of the run with those two is the whole row's. The exact
    // squared distance then goes into the map as its byte.
    std::atomic<bool> failed{false};
    core::ParallelFor(0, height, std::max<int64_t>(1, kPixelsPerThread / width), [&](int64_t from, int64_t to) {
        try {
            std::vector<double> f(w + 2), d(w + 2), z(w + 3);
            std::vector<int32_t> v(w + 2);
            for (int64_t y = from; y < to; ++y) {
                uint8_t* row = map + static_cast<size_t>(y) * w;
                for (size_t s = 0; s < w;) {
                    if (!row[s]) {
                        ++s;
                        continue;
                    }
                    size_t e = s;
                    while (e < w && row[e]) ++e;
                    // f[0] and f[n - 1]: the background on either side; f[1 + i]: pixel s + i.
                    const size_t n = e - s + 2;
                    f[0] = f[n - 1] = 0.0;
                    for (size_t x = s; x < e; ++x) f[1 + x - s] = static_cast<double>(row[x]) * row[x];
                    EnvelopeRow(f.data(), static_cast<int32_t>(n), d.data(), v.data(), z.data());
                    for (size_t x = s; x < e; ++x) row[x] = Encode(std::sqrt(d[1 + x - s]));
                    s = e;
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
    if (Code(x, y) == 0) return 0.0;
    // Across the stroke: the direction whose two neighbours fall furthest below the pixel.
    static constexpr int32_t kSteps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    int32_t best = 0;
    double bestFall = -std::numeric_limits<double>::infinity();
    for (int32_t k = 0; k < 4; ++k) {
        const double fall = 2.0 * Distance(x, y) - Distance(x - kSteps[k][0], y - kSteps[k][1]) -
                            Distance(x + kSteps[k][0], y + kSteps[k][1]);
        if (fall > bestFall) {
            bestFall = fall;
            best = k;
        }
    }
    const int32_t dx = kSteps[best][0], dy = kSteps[best][1];
    // Up to the ridge along that direction.
    for (int step = 0; step < 3; ++step) {
        const uint8_t b = Code(x, y);
        if (Code(x + dx, y + dy) > b) {
            x += dx;
            y += dy;
        } else if (Code(x - dx, y - dy) > b) {
            x -= dx;
            y -= dy;
        } else {
            break;
        }
    }
    const double a = Distance(x - dx, y - dy), b = Distance(x, y), c = Distance(x + dx, y + dy);
    return 2.0 * (b + std::abs(a - c) / 2.0) - 1.0;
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
