// Stroke widths: the distance map and the width of a centre line.
#include "vector/stroke_width.h"

#include "vector/line_layer.h"

#include "core/parallel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace rastovec::vector {

namespace {

constexpr uint8_t kSaturated = 255;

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

namespace {

// The byte of every squared distance below 255^2 (whole numbers: the distances between pixel
// centres); 255 for any larger.
constexpr int32_t kSquares = 255 * 255;
const std::vector<uint8_t> kSquareCodes = [] {
    std::vector<uint8_t> codes(kSquares);
    for (int32_t q = 0; q < kSquares; ++q) codes[static_cast<size_t>(q)] = CStrokeWidths::Encode(std::sqrt(q));
    return codes;
}();

inline uint8_t SquareCode(int64_t squared) {
    return squared < kSquares ? kSquareCodes[static_cast<size_t>(squared)] : kSaturated;
}

// A run of ink this long or shorter is searched outward from each pixel, the nearest first,
// which for the runs across a stroke is quicker than the envelope.
constexpr size_t kShortRun = 48;

// The bytes of a run of n ink pixels whose column distances are g (background just before and
// just after the run): for each pixel the smallest k^2 + g[x +- k]^2, searched outward while
// k^2 can still beat the best so far.
void ShortRun(const uint8_t* g, size_t n, uint8_t* out) {
    const int64_t len = static_cast<int64_t>(n);
    for (int64_t x = 0; x < len; ++x) {
        const int64_t edge = std::min(x + 1, len - x);  // the background on either side
        int64_t best = std::min<int64_t>(edge * edge, int64_t{g[x]} * g[x]);
        for (int64_t k = 1; k * k < best; ++k) {
            if (x - k >= 0) best = std::min(best, k * k + int64_t{g[x - k]} * g[x - k]);
            if (x + k < len) best = std::min(best, k * k + int64_t{g[x + k]} * g[x + k]);
        }
        out[x] = SquareCode(best);
    }
}

// The same for a long run, by the lower envelope over the run and the background on either side.
void LongRun(const uint8_t* g, size_t n, uint8_t* out, std::vector<double>& f, std::vector<double>& d,
             std::vector<double>& z, std::vector<int32_t>& v) {
    f.resize(n + 2);
    d.resize(n + 2);
    z.resize(n + 3);
    v.resize(n + 2);
    f[0] = f[n + 1] = 0.0;
    for (size_t i = 0; i < n; ++i) f[1 + i] = static_cast<double>(g[i]) * g[i];
    EnvelopeRow(f.data(), static_cast<int32_t>(n + 2), d.data(), v.data(), z.data());
    for (size_t i = 0; i < n; ++i) out[i] = SquareCode(static_cast<int64_t>(d[1 + i] + 0.5));
}

}  // namespace

uint8_t CStrokeWidths::Encode(double distance) {
    if (!(distance > 0.0)) return 0;
    if (distance <= kLinearLimit) return static_cast<uint8_t>(distance * 16.0 + 0.5);
    const long step = std::lround(std::log(distance / kLinearLimit) / std::log(kStep));
    return static_cast<uint8_t>(std::min(160L + step, 255L));
}

bool CStrokeWidths::Build(int32_t width, int32_t height, const InkRowFn& inkRow) {
    m_distance.reset();
    m_nWidth = m_nHeight = 0;
    if (width <= 0 || height <= 0) return false;
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    try {
        // Every byte is written by the ink pass: no zeroing first.
        m_distance.reset(new uint8_t[w * h]);
    } catch (const std::bad_alloc&) {
        return false;
    }
    uint8_t* const map = m_distance.get();

    // The ink: 1 on ink, 0 on background, straight into the map.
    core::ParallelFor(0, height, std::max<int64_t>(1, kPixelsPerThread / width), [&](int64_t from, int64_t to) {
        for (int64_t y = from; y < to; ++y) inkRow(static_cast<int32_t>(y), map + static_cast<size_t>(y) * w);
    });

    // Down each column: the number of pixels to the nearest background above or below (the rows
    // outside the picture are background), saturated at 255. Saturating changes no distance
    // below 255: a column term it lowers stays at 255 or more.
    core::ParallelFor(0, width, std::max<int64_t>(1, kPixelsPerThread / height), [&](int64_t from, int64_t to) {
        const size_t x0 = static_cast<size_t>(from), x1 = static_cast<size_t>(to);
        // Written without branches, so that the compiler takes whole vectors of pixels.
        for (size_t y = 1; y < h; ++y) {
            const uint8_t* above = map + (y - 1) * w;
            uint8_t* row = map + y * w;
            for (size_t x = x0; x < x1; ++x) {
                const uint8_t up = static_cast<uint8_t>(above[x] + (above[x] != kSaturated));
                row[x] = static_cast<uint8_t>(up & -static_cast<uint8_t>(row[x] != 0));
            }
        }
        uint8_t* last = map + (h - 1) * w;  // the row below the picture is background
        for (size_t x = x0; x < x1; ++x) last[x] = std::min<uint8_t>(last[x], 1);
        for (size_t y = h - 1; y-- > 0;) {
            const uint8_t* below = map + (y + 1) * w;
            uint8_t* row = map + y * w;
            // Background stays 0, the smaller of the two.
            for (size_t x = x0; x < x1; ++x)
                row[x] = std::min(row[x], static_cast<uint8_t>(below[x] + (below[x] != kSaturated)));
        }
    });

    // Along each row, one run of ink at a time: the nearest background of a pixel in the run
    // lies between the background pixels on either side of the run (or the columns outside the
    // picture), so the envelope of the run with those two is the whole row's. The exact
    // squared distance then goes into the map as its byte.
    std::atomic<bool> failed{false};
    core::ParallelFor(0, height, std::max<int64_t>(1, kPixelsPerThread / width), [&](int64_t from, int64_t to) {
        try {
            std::vector<double> f, d, z;
            std::vector<int32_t> v;
            std::vector<uint8_t> g;
            for (int64_t y = from; y < to; ++y) {
                uint8_t* row = map + static_cast<size_t>(y) * w;
                for (size_t s = 0; s < w;) {
                    // Background eight pixels at a time.
                    uint64_t word;
                    if (s + 8 <= w && (std::memcpy(&word, row + s, 8), word == 0)) {
                        s += 8;
                        continue;
                    }
                    if (!row[s]) {
                        ++s;
                        continue;
                    }
                    size_t e = s;
                    while (e < w && row[e]) ++e;
                    g.assign(row + s, row + e);
                    if (e - s <= kShortRun) ShortRun(g.data(), e - s, row + s);
                    else LongRun(g.data(), e - s, row + s, f, d, z, v);
                    s = e;
                }
            }
        } catch (const std::bad_alloc&) {
            failed = true;
        }
    });
    if (failed) {
        m_distance.reset();
        return false;
    }
    m_nWidth = width;
    m_nHeight = height;
    return true;
}

double CStrokeWidths::WidthAt(int32_t x, int32_t y) const {
    return RidgeWidth(x, y, [this](int32_t px, int32_t py) { return Distance(px, py); });
}

double CStrokeWidths::MeasureLine(const PointList& points) const {
    if (IsEmpty() || points.nCount <= 0 || !points.pX || !points.pY) return 0.0;
    std::vector<float> widths;
    widths.reserve(static_cast<size_t>(points.nCount));
    auto take = [&](int32_t x, int32_t y) {
        const double width = WidthAt(x, y);
        if (width > 0.0) widths.push_back(static_cast<float>(width));
    };
    ForEachLinePixel(points, take);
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

double CStrokeWidths::MeasurePolyline(const CPolyline& polyline) const {
    if (IsEmpty()) return 0.0;
    return MeasureLine(VertexPoints(polyline).View());
}

}  // namespace rastovec::vector
