// Helpers of the Canny tests: pictures built in memory, rasters, a progress dialog that counts
// its checkpoints without a platform, a seeded picture generator, a picture too large for any
// machine to run, a memory budget for one test, and the gradients of the definition.
#pragma once

#include "core/dib_image.h"
#include "core/memory_budget.h"
#include "core/progress_dlg.h"
#include "core/work_image.h"
#include "skeleton/canny_kernel.h"
#include "tests/support/picture_copy.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace rastovec::skeleton::testing {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// A 24-bit picture whose pixel (x, y) is colour(x, y).
inline core::DibImage MakePicture(int32_t width, int32_t height, const std::function<Rgb(int32_t, int32_t)>& colour) {
    core::DibImage image;
    image.Create(width, height, 24);
    for (int32_t y = 1; y <= height; ++y)
        for (int32_t x = 1; x <= width; ++x) {
            const Rgb c = colour(x, y);
            image.SetPixel(x, y, c.r, c.g, c.b);
        }
    return image;
}

inline core::DibImage MakeGreyPicture(int32_t width, int32_t height, const std::function<uint8_t(int32_t, int32_t)>& grey) {
    return MakePicture(width, height, [&](int32_t x, int32_t y) {
        const uint8_t v = grey(x, y);
        return Rgb{v, v, v};
    });
}

inline Rgb PixelAt(const core::DibImage& image, int32_t x, int32_t y) {
    Rgb c;
    image.GetPixel(x, y, &c.r, &c.g, &c.b);
    return c;
}

inline bool IsBlack(const core::DibImage& image, int32_t x, int32_t y) { return PixelAt(image, x, y) == Rgb{0, 0, 0}; }
inline bool IsWhite(const core::DibImage& image, int32_t x, int32_t y) {
    return PixelAt(image, x, y) == Rgb{255, 255, 255};
}

inline int CountBlack(const core::DibImage& image) {
    int n = 0;
    for (int32_t y = 1; y <= image.GetHeight(); ++y)
        for (int32_t x = 1; x <= image.GetWidth(); ++x) n += IsBlack(image, x, y);
    return n;
}

// The pixel bytes, for exact comparisons.
inline std::vector<uint8_t> Bytes(const core::DibImage& image) {
    return {image.GetBits(), image.GetBits() + image.GetBitsSize()};
}

// A copy of a picture with its header and colour table.
inline core::DibImage Copy(const core::DibImage& image) { return rastovec::testing::ExactCopy(image); }

struct RasterDeleter {
    void operator()(core::WorkImage* image) const { core::FreeWorkImage(image); }
};
using Raster = std::unique_ptr<core::WorkImage, RasterDeleter>;

// A raster of the given size with every cell set to value.
inline Raster MakeRaster(int32_t rows, int32_t cols, uint8_t value) {
    Raster raster(core::NewWorkImage(rows, cols));
    for (int32_t r = 0; r < rows; ++r) std::memset(raster->pRow[r], value, static_cast<size_t>(cols));
    return raster;
}

// A progress sink that counts its checkpoints and reports Cancel from the n-th one on
// (0: never), without any platform call.
class CountingDlg : public core::QuietProgress {
public:
    explicit CountingDlg(int64_t cancelAt = 0)
        : core::QuietProgress([this] { return m_nCancelAt > 0 && GetState().checkpoints >= m_nCancelAt; }),
          m_nCancelAt(cancelAt) {}
    int64_t Checks() const { return GetState().checkpoints; }

private:
    int64_t m_nCancelAt;
};

// A seeded source of small numbers; std::mt19937's output is fixed by the standard.
class Dice {
public:
    explicit Dice(uint32_t seed) : m_gen(seed) {}
    int32_t Below(int32_t n) { return static_cast<int32_t>(m_gen() % static_cast<uint32_t>(n)); }
    int32_t Between(int32_t lo, int32_t hi) { return lo + Below(hi - lo + 1); }

private:
    std::mt19937 m_gen;
};

// A 118-byte 4-bit BMP file that declares 178956971 x 1 pixels and holds none of them: a legal
// size (its pixel block of 89 MB reads as zeros), on which a Canny run asks for far more than
// 4 GB.
constexpr int32_t kWideWidth = 178956971;
inline std::vector<uint8_t> WideEmptyBmp() {
    std::vector<uint8_t> b(118, 0);
    const auto put = [&](size_t at, uint32_t v, int bytes) {
        for (int k = 0; k < bytes; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, 118, 4);         // file size
    put(10, 118, 4);        // pixels start at the end of the file
    put(14, 40, 4);         // info header size
    put(18, kWideWidth, 4);
    put(22, 1, 4);          // height
    put(26, 1, 2);          // planes
    put(28, 4, 2);          // bits per pixel
    for (uint32_t i = 0; i < 16; ++i) put(54 + 4 * i, i * 0x111111u, 4);  // grey ramp, 0 black
    return b;
}

// A fixed memory budget for as long as it lives, then the machine's figures again.
class ScopedMemoryBudget {
public:
    explicit ScopedMemoryBudget(uint64_t bytes) { core::SetMemoryBudgetForTesting(bytes); }
    ~ScopedMemoryBudget() { core::SetMemoryBudgetForTesting(std::nullopt); }
    ScopedMemoryBudget(const ScopedMemoryBudget&) = delete;
    ScopedMemoryBudget& operator=(const ScopedMemoryBudget&) = delete;
};

// Dx and Dy of an R x C grey raster as the definition reads, cell by cell with cyclic indices:
// A and B, then their derivatives, each sum formed in Sum arithmetic over the taps in increasing
// order and stored as a float. The engine's sums are double; float sums show what the near-tie
// pictures guard against.
template <typename Sum>
void ReferenceGradients(const core::WorkImage& grey, const CannyKernel& k, FloatMatrix& dx, FloatMatrix& dy) {
    const int32_t rows = grey.nRows, cols = grey.nCols;
    FloatMatrix a, b;
    a.Allocate(rows, cols);
    b.Allocate(rows, cols);
    dx.Allocate(rows, cols);
    dy.Allocate(rows, cols);
    const auto at = [](int32_t i, int32_t n) { return ((i % n) + n) % n; };
    const auto cell = [&](int32_t r, int32_t c) { return static_cast<Sum>(grey.pRow[at(r, rows)][at(c, cols)]); };
    for (int32_t y = 1; y <= rows - 2; ++y)
        for (int32_t x = 1; x <= cols - 2; ++x) {
            Sum sa = static_cast<Sum>(k.g[0]) * cell(y, x);
            Sum sb = sa;
            for (int32_t t = 1; t < k.nTaps; ++t) {
                sa = sa + static_cast<Sum>(k.g[t]) * (cell(y, x - t) + cell(y, x + t));
                sb = sb + static_cast<Sum>(k.g[t]) * (cell(y - t, x) + cell(y + t, x));
            }
            a.At(y, x) = static_cast<float>(sa);
            b.At(y, x) = static_cast<float>(sb);
        }
    for (int32_t y = 1; y <= rows - 2; ++y)
        for (int32_t x = 1; x <= cols - 2; ++x) {
            Sum gx = 0, gy = 0;
            for (int32_t j = 1; j < k.nTaps; ++j) {
                const Sum dj = static_cast<Sum>(k.d[j]);
                const Sum left = a.At(y, at(x - j, cols)), right = a.At(y, at(x + j, cols));
                const Sum above = b.At(at(y - j, rows), x), below = b.At(at(y + j, rows), x);
                gx = gx + dj * (left - right);
                gy = gy + dj * (above - below);
            }
            dx.At(y, x) = static_cast<float>(gx);
            dy.At(y, x) = static_cast<float>(gy);
        }
}

}  // namespace rastovec::skeleton::testing
