// Deskew: the skew search over the ink outline's projection profiles, and the picture turned
// about its centre in fixed point, angles and rows on worker threads.
#include "enhance/deskew.h"

#include "core/memory_budget.h"
#include "core/parallel.h"
#include "core/thread_pool.h"
#include "enhance/grey_threshold_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define RASTOVEC_TURN_X86 1
// GCC 12's AVX-512 helpers start from a deliberately undefined vector and warn about it.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#else
#define RASTOVEC_TURN_X86 0
#endif

namespace rastovec::enhance {

namespace {

// At most this many outline points take part; beyond it every k-th one in raster order.
constexpr int64_t kMostPoints = int64_t{2} << 20;
constexpr int kTrigBits = 20;     // sines and cosines in units of 2^-20
constexpr int kBinBits = 3;       // profile bins of 1/8 pixel
constexpr int kSmoothRadius = 4;  // the running sums over 9 bins
constexpr int kSmoothPasses = 3;

// The outline points as twice their offset from the picture's centre (whole numbers).
struct Points {
    std::vector<int32_t> x2, y2;
};

bool IsOutline(const uint8_t* ink, int32_t width, int32_t height, int32_t c, int32_t r) {
    const uint8_t* row = ink + static_cast<int64_t>(r) * width;
    if (!row[c]) return false;
    if (c == 0 || r == 0 || c == width - 1 || r == height - 1) return true;
    return !row[c - 1] || !row[c + 1] || !row[c - width] || !row[c + width];
}

Points OutlinePoints(const uint8_t* ink, int32_t width, int32_t height) {
    int64_t count = 0;
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c) count += IsOutline(ink, width, height, c, r) ? 1 : 0;
    const int64_t every = std::max<int64_t>(1, (count + kMostPoints - 1) / kMostPoints);
    Points points;
    points.x2.reserve(static_cast<size_t>(count / every + 1));
    points.y2.reserve(static_cast<size_t>(count / every + 1));
    int64_t seen = 0;
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c) {
            if (!IsOutline(ink, width, height, c, r)) continue;
            if (seen++ % every) continue;
            points.x2.push_back(2 * c + 1 - width);
            points.y2.push_back(2 * r + 1 - height);
        }
    return points;
}

int64_t Fixed(double value, int bits) { return std::llround(std::ldexp(value, bits)); }

// The profile of the points projected with the fixed-point factors (a, b), position
// a x2 + b y2 in units of 2^-(kTrigBits + 1) pixels, counted in bins of 1/8 pixel, smoothed by
// three running sums of 9 bins (close to a Gaussian of 0.56 pixels, which makes the score the
// same wherever the lines fall between whole pixels), and scored as the sum of its squares.
// `bins` and `smooth` are scratch of BinCount entries.
uint64_t ProfileScore(const Points& points, int64_t a, int64_t b, int64_t offset, std::vector<int64_t>& bins,
                      std::vector<int64_t>& smooth) {
    std::fill(bins.begin(), bins.end(), 0);
    constexpr int shift = kTrigBits + 1 - kBinBits;
    const size_t n = points.x2.size();
    for (size_t i = 0; i < n; ++i) {
        const int64_t p = a * points.x2[i] + b * points.y2[i];
        ++bins[static_cast<size_t>((p >> shift) + offset)];
    }
    const auto count = static_cast<int64_t>(bins.size());
    for (int pass = 0; pass < kSmoothPasses; ++pass) {
        std::vector<int64_t>& from = pass % 2 ? smooth : bins;
        std::vector<int64_t>& to = pass % 2 ? bins : smooth;
        int64_t sum = 0;
        for (int64_t k = 0; k < kSmoothRadius && k < count; ++k) sum += from[static_cast<size_t>(k)];
        for (int64_t k = 0; k < count; ++k) {
            if (k + kSmoothRadius < count) sum += from[static_cast<size_t>(k + kSmoothRadius)];
            if (k - kSmoothRadius - 1 >= 0) sum -= from[static_cast<size_t>(k - kSmoothRadius - 1)];
            to[static_cast<size_t>(k)] = sum;
        }
    }
    const std::vector<int64_t>& last = kSmoothPasses % 2 ? smooth : bins;
    // The sum of the squares is at most the square of the sum, 9^3 times the points: below 2^62
    // with at most 2^21 points.
    uint64_t total = 0;
    for (const int64_t w : last) total += static_cast<uint64_t>(w) * static_cast<uint64_t>(w);
    return total;
}

// The bin of position 0, and the bins a profile needs: half the picture's width and height
// either side in 1/8 pixels, with room for the smoothing.
int64_t BinOffset(int32_t width, int32_t height) {
    return ((int64_t{width} + height) / 2 + 2) * (int64_t{1} << kBinBits) + kSmoothPasses * kSmoothRadius + 2;
}
size_t BinCount(int32_t width, int32_t height) { return static_cast<size_t>(2 * BinOffset(width, height) + 2); }

struct Scratch {
    std::vector<int64_t> bins, smooth;
};

uint64_t ScoreOf(const Points& points, int32_t width, int32_t height, double degrees, Scratch& scratch) {
    const double radians = degrees * std::numbers::pi / 180.0;
    const int64_t s = Fixed(std::sin(radians), kTrigBits), c = Fixed(std::cos(radians), kTrigBits);
    const int64_t offset = BinOffset(width, height);
    const size_t count = BinCount(width, height);
    if (scratch.bins.size() != count) {
        scratch.bins.assign(count, 0);
        scratch.smooth.assign(count, 0);
    }
    return ProfileScore(points, s, c, offset, scratch.bins, scratch.smooth) +
           ProfileScore(points, c, -s, offset, scratch.bins, scratch.smooth);
}

// Angles are searched in hundredths of a degree.
struct Candidate {
    int32_t hundredths = 0;
    uint64_t score = 0;
    bool bScored = false;
};

bool Better(const Candidate& a, const Candidate& b) {
    if (a.score != b.score) return a.score > b.score;
    const int32_t sa = std::abs(a.hundredths), sb = std::abs(b.hundredths);
    if (sa != sb) return sa < sb;
    return a.hundredths < b.hundredths;
}

// The scores of the given angles, on worker threads, each thread with bins of its own.
void ScoreAll(const Points& points, int32_t width, int32_t height, std::vector<Candidate>& candidates) {
    const int threads = std::max(1, core::WorkerThreads());
    // The scratch of every thread is had here: pool workers must not allocate what may fail.
    std::vector<Scratch> scratch(static_cast<size_t>(threads));
    for (Scratch& mine : scratch) {
        mine.bins.assign(BinCount(width, height), 0);
        mine.smooth.assign(BinCount(width, height), 0);
    }
    core::ForEachItem(static_cast<int64_t>(candidates.size()), threads, [&](int slot, int64_t i) {
        Candidate& candidate = candidates[static_cast<size_t>(i)];
        candidate.score = ScoreOf(points, width, height, candidate.hundredths / 100.0, scratch[static_cast<size_t>(slot)]);
        candidate.bScored = true;
    });
}

// Rows of a range handed to one worker at the least.
int64_t RowsPerThread(int32_t width) { return std::max<int64_t>(1, (int64_t{1} << 14) / std::max<int32_t>(1, width)); }

bool IsGreyRamp(const core::DibImage& image) {
    if (image.GetBitCount() != 8) return false;
    const uint8_t* table = image.GetColorTable();
    for (int i = 0; i < 256; ++i)
        if (table[4 * i] != i || table[4 * i + 1] != i || table[4 * i + 2] != i) return false;
    return true;
}

// Where output row y's pixels come from: source position (fx0 + x dx, fy0 + x dy) in units of
// 2^-16 pixels, pixel centres at whole numbers.
struct RowMap {
    int64_t fx0, fy0, dx, dy;
};

RowMap MapOfRow(int32_t width, int32_t height, double cosine, double sine, int32_t y) {
    const double u0 = 0.5 - width / 2.0, v = y + 0.5 - height / 2.0;
    return RowMap{Fixed(width / 2.0 - 0.5 + u0 * cosine - v * sine, 16),
                  Fixed(height / 2.0 - 0.5 + u0 * sine + v * cosine, 16), Fixed(cosine, 16), Fixed(sine, 16)};
}

// The bilinear blend of `channels` bytes at a and a + channels (upper row) and b, b + channels
// (lower row) with weights in 1/256.
template <int channels>
inline void Blend(const uint8_t* a, const uint8_t* b, int32_t wx, int32_t wy, uint8_t* p) {
    for (int k = 0; k < channels; ++k) {
        const int32_t top = a[k] * (256 - wx) + a[channels + k] * wx;
        const int32_t bottom = b[k] * (256 - wx) + b[channels + k] * wx;
        p[k] = static_cast<uint8_t>((top * (256 - wy) + bottom * wy + 32768) >> 16);
    }
}

// One output pixel of a blended turn at source position (fx, fy), the general way: white or the
// lightest entry from outside, else the blend of the four nearest pixels clamped to the picture.
template <int channels>
void BlendAt(const uint8_t* const* rows, int32_t width, int32_t height, uint8_t background, int64_t fx, int64_t fy,
             uint8_t* p) {
    const int64_t nx = (fx + 32768) >> 16, ny = (fy + 32768) >> 16;
    if (nx < 0 || nx >= width || ny < 0 || ny >= height) {
        std::memset(p, background, channels);
        return;
    }
    const int64_t x0 = std::clamp<int64_t>(fx >> 16, 0, width - 1), x1 = std::clamp<int64_t>((fx >> 16) + 1, 0, width - 1);
    const int64_t y0 = std::clamp<int64_t>(fy >> 16, 0, height - 1), y1 = std::clamp<int64_t>((fy >> 16) + 1, 0, height - 1);
    const auto wx = static_cast<int32_t>((fx >> 8) & 255), wy = static_cast<int32_t>((fy >> 8) & 255);
    const uint8_t* a = rows[y0];
    const uint8_t* b = rows[y1];
    for (int k = 0; k < channels; ++k) {
        const int32_t top = a[channels * x0 + k] * (256 - wx) + a[channels * x1 + k] * wx;
        const int32_t bottom = b[channels * x0 + k] * (256 - wx) + b[channels * x1 + k] * wx;
        p[k] = static_cast<uint8_t>((top * (256 - wy) + bottom * wy + 32768) >> 16);
    }
}

#if RASTOVEC_TURN_X86
// Eight output pixels x ... x + 7 of a blended 24-bit turn on AVX-512, the source positions
// fx + k dx, fy + k dy: false, writing nothing, unless all eight lie inside with their pixel
// pairs wholly within a source row (column at most W - 3, row at most H - 2), where the blend
// is BlendAt's without clamping. Each source pair is one 8-byte gather from each of the two
// rows; the weights and sums are BlendAt's in 32-bit products.
__attribute__((target("avx512f,avx2"))) bool Blend24Eight(const uint8_t* bits, int64_t stride, int32_t width,
                                                           int32_t height, int64_t fx, int64_t fy, int64_t dx,
                                                           int64_t dy, uint8_t* p) {
    const __m512i steps = _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0);
    const __m512i vfx = _mm512_add_epi64(_mm512_set1_epi64(fx), _mm512_mullox_epi64(steps, _mm512_set1_epi64(dx)));
    const __m512i vfy = _mm512_add_epi64(_mm512_set1_epi64(fy), _mm512_mullox_epi64(steps, _mm512_set1_epi64(dy)));
    const __m512i ix = _mm512_srai_epi64(vfx, 16), iy = _mm512_srai_epi64(vfy, 16);
    const __m512i zero = _mm512_setzero_si512();
    __mmask8 inside = _mm512_cmpge_epi64_mask(ix, zero) & _mm512_cmple_epi64_mask(ix, _mm512_set1_epi64(width - 3)) &
                      _mm512_cmpge_epi64_mask(iy, zero) & _mm512_cmple_epi64_mask(iy, _mm512_set1_epi64(height - 2));
    if (inside != 0xFF) return false;
    // Picture row iy is memory row H - 1 - iy; the row below it lies one stride lower.
    const __m256i row32 = _mm512_cvtepi64_epi32(iy), col32 = _mm512_cvtepi64_epi32(ix);
    const __m256i top = _mm256_add_epi32(
        _mm256_mullo_epi32(_mm256_sub_epi32(_mm256_set1_epi32(height - 1), row32), _mm256_set1_epi32(static_cast<int32_t>(stride))),
        _mm256_add_epi32(col32, _mm256_add_epi32(col32, col32)));
    const __m256i bottom = _mm256_sub_epi32(top, _mm256_set1_epi32(static_cast<int32_t>(stride)));
    const __m512i a = _mm512_i32gather_epi64(top, reinterpret_cast<const long long*>(bits), 1);
    const __m512i b = _mm512_i32gather_epi64(bottom, reinterpret_cast<const long long*>(bits), 1);
    const __m512i byte = _mm512_set1_epi64(255);
    const __m512i wx = _mm512_and_si512(_mm512_srai_epi64(vfx, 8), byte), wy = _mm512_and_si512(_mm512_srai_epi64(vfy, 8), byte);
    const __m512i full = _mm512_set1_epi64(256);
    const __m512i vx = _mm512_sub_epi64(full, wx), vy = _mm512_sub_epi64(full, wy);
    __m512i result = zero;
    for (int k = 0; k < 3; ++k) {
        const __m512i a0 = _mm512_and_si512(_mm512_srli_epi64(a, 8 * k), byte);
        const __m512i a1 = _mm512_and_si512(_mm512_srli_epi64(a, 8 * k + 24), byte);
        const __m512i b0 = _mm512_and_si512(_mm512_srli_epi64(b, 8 * k), byte);
        const __m512i b1 = _mm512_and_si512(_mm512_srli_epi64(b, 8 * k + 24), byte);
        const __m512i upper = _mm512_add_epi64(_mm512_mul_epu32(a0, vx), _mm512_mul_epu32(a1, wx));
        const __m512i lower = _mm512_add_epi64(_mm512_mul_epu32(b0, vx), _mm512_mul_epu32(b1, wx));
        const __m512i sum = _mm512_add_epi64(_mm512_add_epi64(_mm512_mul_epu32(upper, vy), _mm512_mul_epu32(lower, wy)),
                                             _mm512_set1_epi64(32768));
        result = _mm512_or_si512(result, _mm512_slli_epi64(_mm512_srli_epi64(sum, 16), 8 * k));
    }
    alignas(32) uint32_t pixels[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(pixels), _mm512_cvtepi64_epi32(result));
    for (int k = 0; k < 8; ++k) std::memcpy(p + 3 * k, &pixels[k], 3);
    return true;
}
#endif

// Output rows [from, to) (0-based from the top) of a blended turn into `out` (the picture's own
// layout); rows[r] is picture row r's bytes. Inside, away from the last row and column, the four
// pixels need no clamping: the same blend as BlendAt's, sooner.
template <int channels>
void BlendRows(const core::DibImage& image, const uint8_t* const* rows, double cosine, double sine, uint8_t background,
               uint8_t* out, int64_t from, int64_t to, bool vector) {
    const int32_t width = image.GetWidth(), height = image.GetHeight();
    const int64_t stride = image.GetStride();
    for (int64_t y = from; y < to; ++y) {
        uint8_t* row = out + (height - 1 - y) * stride;
        const RowMap map = MapOfRow(width, height, cosine, sine, static_cast<int32_t>(y));
        int64_t fx = map.fx0, fy = map.fy0;
        int32_t x = 0;
#if RASTOVEC_TURN_X86
        if (channels == 3 && vector && stride < (int64_t{1} << 31)) {
            // Eight pixels at a time where they all lie inside, one at a time elsewhere.
            for (; x + 8 <= width; x += 8, fx += 8 * map.dx, fy += 8 * map.dy) {
                if (Blend24Eight(image.GetBits(), stride, width, height, fx, fy, map.dx, map.dy, row + 3 * int64_t{x}))
                    continue;
                int64_t ex = fx, ey = fy;
                for (int k = 0; k < 8; ++k, ex += map.dx, ey += map.dy)
                    BlendAt<channels>(rows, width, height, background, ex, ey, row + 3 * int64_t{x + k});
            }
        }
#endif
        for (; x < width; ++x, fx += map.dx, fy += map.dy) {
            const int64_t ix = fx >> 16, iy = fy >> 16;
            uint8_t* p = row + channels * int64_t{x};
            if (static_cast<uint64_t>(ix) < static_cast<uint64_t>(width - 1) &&
                static_cast<uint64_t>(iy) < static_cast<uint64_t>(height - 1)) {
                const auto wx = static_cast<int32_t>((fx >> 8) & 255), wy = static_cast<int32_t>((fy >> 8) & 255);
                Blend<channels>(rows[iy] + channels * ix, rows[iy + 1] + channels * ix, wx, wy, p);
            } else {
                BlendAt<channels>(rows, width, height, background, fx, fy, p);
            }
        }
    }
}

// Output rows [from, to) of a nearest-neighbour turn of a palette picture.
void NearestRows(const core::DibImage& image, const uint8_t* const* rows, double cosine, double sine, unsigned background,
                 uint8_t* out, int64_t from, int64_t to) {
    const int32_t width = image.GetWidth(), height = image.GetHeight();
    const unsigned depth = image.GetBitCount();
    const int64_t stride = image.GetStride();
    for (int64_t y = from; y < to; ++y) {
        uint8_t* row = out + (height - 1 - y) * stride;
        const RowMap map = MapOfRow(width, height, cosine, sine, static_cast<int32_t>(y));
        int64_t fx = map.fx0, fy = map.fy0;
        for (int32_t x = 0; x < width; ++x, fx += map.dx, fy += map.dy) {
            const int64_t nx = (fx + 32768) >> 16, ny = (fy + 32768) >> 16;
            const bool inside = nx >= 0 && nx < width && ny >= 0 && ny < height;
            const unsigned index = inside ? core::DibImage::IndexAt(rows[ny], depth, static_cast<int32_t>(nx)) : background;
            core::DibImage::StoreIndexAt(row, depth, x, index);
        }
    }
}

constexpr int kRotateBlocks = 16;  // blocks of rows between checkpoints

}  // namespace

RasterRun MeasureSkew(const core::DibImage& image, core::ProgressSink* progress, double* angle, int span) {
    const int32_t width = image.GetWidth(), height = image.GetHeight();
    // The ink raster, the outline points at most, and two profiles of bins a thread.
    const auto threads = static_cast<uint64_t>(std::max(1, core::WorkerThreads()));
    if (!core::FitsInMemory(core::MulSize(static_cast<uint64_t>(width), static_cast<uint64_t>(height)) +
                            static_cast<uint64_t>(kMostPoints) * 8 + core::MulSize(threads, BinCount(width, height), 16)))
        return RasterRun::NoMemory;
    Points points;
    try {
        std::vector<uint8_t> ink(static_cast<size_t>(width) * static_cast<size_t>(height));
        if (core::CheckCancel(progress)) return RasterRun::Cancelled;
        FillInkRaster(image, ink.data());
        points = OutlinePoints(ink.data(), width, height);
    } catch (const std::bad_alloc&) {
        return RasterRun::NoMemory;
    }
    if (progress) progress->SetPos(span / 10);
    if (points.x2.empty()) {
        *angle = 0;
        if (progress) progress->SetPos(span);
        return RasterRun::Done;
    }
    // The levels of the search: step and half-width, in hundredths of a degree.
    constexpr struct { int32_t step, reach; } kLevels[] = {{50, 1500}, {10, 50}, {5, 10}};
    constexpr int32_t kLimit = 1500;
    Candidate best;
    int level = 0;
    try {
        for (const auto& [step, reach] : kLevels) {
            const int32_t centre = best.bScored ? best.hundredths : 0;
            std::vector<Candidate> candidates;
            for (int32_t h = centre - reach; h <= centre + reach; h += step)
                if (std::abs(h) <= kLimit) candidates.push_back(Candidate{h});
            // The first level in groups, a checkpoint before each.
            constexpr size_t kGroup = 16;
            for (size_t first = 0; first < candidates.size(); first += kGroup) {
                if (core::CheckCancel(progress)) return RasterRun::Cancelled;
                std::vector<Candidate> group(candidates.begin() + static_cast<std::ptrdiff_t>(first),
                                             candidates.begin() + static_cast<std::ptrdiff_t>(std::min(candidates.size(), first + kGroup)));
                ScoreAll(points, width, height, group);
                for (const Candidate& c : group)
                    if (!best.bScored || Better(c, best)) best = c;
            }
            ++level;
            if (progress) progress->SetPos(span / 10 + (span - span / 10) * level / 3);
        }
    } catch (const std::bad_alloc&) {
        return RasterRun::NoMemory;
    }
    *angle = best.hundredths / 100.0;
    return RasterRun::Done;
}

RasterRun RotatePicture(core::DibImage& image, double angle, core::ProgressSink* progress, int first, int span) {
    const int32_t width = image.GetWidth(), height = image.GetHeight();
    const unsigned depth = image.GetBitCount();
    const bool blend = depth == 24 || IsGreyRamp(image);
    const int light = depth == 24 ? 255 : TwoToneOf(image).nLight;
    const bool vector = RowUnitAvailable(RowUnit::Avx512);  // the 24-bit blend eight pixels at a time
    const double radians = angle * std::numbers::pi / 180.0;
    const double cosine = std::cos(radians), sine = std::sin(radians);
    if (!core::FitsInMemory(static_cast<uint64_t>(image.GetBitsSize()))) return RasterRun::NoMemory;
    // The turned rows are made in a block of their own, left uninitialised: each row is
    // written whole (a palette row starts as a copy of the source row, a blended row gets its
    // padding from it), then the block is copied back once the last checkpoint has passed.
    const auto size = static_cast<size_t>(image.GetBitsSize());
    std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[size]);
    std::vector<const uint8_t*> rows;
    try {
        if (!out) throw std::bad_alloc();
        rows.resize(static_cast<size_t>(height));
        for (int32_t r = 0; r < height; ++r) rows[static_cast<size_t>(r)] = image.RowBits(r + 1);
    } catch (const std::bad_alloc&) {
        return RasterRun::NoMemory;
    }
    const int64_t stride = image.GetStride();
    const int64_t used = blend ? int64_t{width} * (depth == 24 ? 3 : 1) : 0;  // bytes a row's blend writes
    for (int block = 0; block < kRotateBlocks; ++block) {
        if (core::CheckCancel(progress)) return RasterRun::Cancelled;
        const int64_t from = int64_t{height} * block / kRotateBlocks, to = int64_t{height} * (block + 1) / kRotateBlocks;
        // Several pieces a thread, taken as threads come free.
        const int threads = std::max(1, core::WorkerThreads());
        const int64_t piece = std::max(RowsPerThread(width), (to - from + 4 * threads - 1) / (4 * threads));
        core::ForEachItem((to - from + piece - 1) / piece, threads, [&](int, int64_t item) {
            const int64_t a = from + item * piece, b = std::min(to, a + piece);
            for (int64_t y = a; y < b; ++y) {
                uint8_t* row = out.get() + (height - 1 - y) * stride;
                std::memcpy(row + used, rows[static_cast<size_t>(y)] + used, static_cast<size_t>(stride - used));
            }
            if (!blend) NearestRows(image, rows.data(), cosine, sine, static_cast<unsigned>(light), out.get(), a, b);
            else if (depth == 24) BlendRows<3>(image, rows.data(), cosine, sine, 255, out.get(), a, b, vector);
            else BlendRows<1>(image, rows.data(), cosine, sine, static_cast<uint8_t>(light), out.get(), a, b, false);
        });
        if (progress) progress->SetPos(first + span * (block + 1) / kRotateBlocks);
    }
    if (core::CheckCancel(progress)) return RasterRun::Cancelled;
    core::ParallelFor(0, height, RowsPerThread(width), [&](int64_t a, int64_t b) {
        std::memcpy(image.GetBits() + a * stride, out.get() + a * stride, static_cast<size_t>((b - a) * stride));
    });
    return RasterRun::Done;
}

}  // namespace rastovec::enhance
