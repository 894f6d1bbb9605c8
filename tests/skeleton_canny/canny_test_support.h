// Helpers of the Canny tests: pictures built in memory, rasters, a progress dialog that counts
// its checkpoints without a platform, and a seeded picture generator.
#pragma once

#include "core/dib_image.h"
#include "core/progress_dlg.h"
#include "core/work_image.h"
#include "tests/support/picture_copy.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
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

// A progress dialog that counts its checkpoints and reports Cancel from the n-th one on
// (0: never), without any platform call.
class CountingDlg : public core::CProgressDlg {
public:
    explicit CountingDlg(int64_t cancelAt = 0) : m_nCancelAt(cancelAt) {}
    bool CheckCancel() override {
        ++m_nChecks;
        if (m_nCancelAt > 0 && m_nChecks >= m_nCancelAt) m_bCancel = true;
        return m_bCancel;
    }
    int64_t Checks() const { return m_nChecks; }

private:
    int64_t m_nCancelAt;
    int64_t m_nChecks = 0;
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

}  // namespace rastovec::skeleton::testing
