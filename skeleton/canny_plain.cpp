// The plain Canny detection core: full R x C float matrices and one cell at a time, written to
// read like the definition. The matrices hold floats, but every smoothing and derivative sum is
// formed in double (each float factor widened, the taps added in increasing order) and rounded
// to a float only when it is stored: float sums would move edge pixels at near-ties. The fast
// core must give the same magnitudes.
#include "skeleton/canny_core.h"

#include "core/memory_budget.h"
#include "core/shell.h"
#include "res/string_ids.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rastovec::skeleton {

namespace {
int32_t Cyclic(int32_t index, int32_t count) {
    const int32_t m = index % count;
    return m < 0 ? m + count : m;
}

// sqrt(Dx^2 + Dy^2) of one cell, in double precision.
double Magnitude(const FloatMatrix& dx, const FloatMatrix& dy, int32_t r, int32_t c) {
    const double x = dx.At(r, c);
    const double y = dy.At(r, c);
    return std::sqrt(x * x + y * y);
}

// The scaled magnitude of cell (i, j), or 0 when a side is at least as large.
uint8_t SuppressCell(const FloatMatrix& dx, const FloatMatrix& dy, int32_t i, int32_t j) {
    const float fx = dx.At(i, j);
    const float fy = dy.At(i, j);
    if (std::fabs(fx) < 0.01 && std::fabs(fy) < 0.01) return 0;
    const double ax = std::fabs(fx);
    const double ay = std::fabs(fy);
    const bool sameSign = static_cast<double>(fx) * static_cast<double>(fy) > 0.0;
    const double g = Magnitude(dx, dy, i, j);
    double side1, side2;
    if (ay > ax) {
        const double t = ax / ay;
        side1 = (1.0 - t) * Magnitude(dx, dy, i - 1, j) + t * Magnitude(dx, dy, i - 1, sameSign ? j - 1 : j + 1);
        side2 = (1.0 - t) * Magnitude(dx, dy, i + 1, j) + t * Magnitude(dx, dy, i + 1, sameSign ? j + 1 : j - 1);
    } else {
        const double t = ay / ax;
        side1 = (1.0 - t) * Magnitude(dx, dy, i, j + 1) + t * Magnitude(dx, dy, sameSign ? i + 1 : i - 1, j + 1);
        side2 = (1.0 - t) * Magnitude(dx, dy, i, j - 1) + t * Magnitude(dx, dy, sameSign ? i - 1 : i + 1, j - 1);
    }
    if (side1 >= g || side2 >= g) return 0;
    const double scaled = 20.0 * g;
    if (scaled > 255.0) return 255;
    // A magnitude that is not a number (a kernel from sigma 0) marks no edge.
    return scaled >= 0.0 ? static_cast<uint8_t>(scaled) : 0;
}
}  // namespace

void SmoothPlain(const core::WorkImage& grey, const CannyKernel& kernel, FloatMatrix& a, FloatMatrix& b) {
    const int32_t rows = grey.nRows;
    const int32_t cols = grey.nCols;
    const uint8_t* const* im = grey.pRow;
    for (int32_t y = 1; y <= rows - 2; ++y) {
        for (int32_t x = 1; x <= cols - 2; ++x) {
            // The sums are double; only the stored cell is a float.
            double sx = static_cast<double>(kernel.g[0]) * static_cast<double>(im[y][x]);
            double sy = sx;
            for (int32_t k = 1; k < kernel.nTaps; ++k) {
                const double gk = kernel.g[k];
                const double sumRow =
                    static_cast<double>(im[y][Cyclic(x - k, cols)]) + static_cast<double>(im[y][Cyclic(x + k, cols)]);
                const double sumCol =
                    static_cast<double>(im[Cyclic(y - k, rows)][x]) + static_cast<double>(im[Cyclic(y + k, rows)][x]);
                sx = sx + gk * sumRow;
                sy = sy + gk * sumCol;
            }
            a.At(y, x) = static_cast<float>(sx);
            b.At(y, x) = static_cast<float>(sy);
        }
    }
}

void DifferentiatePlain(const CannyKernel& kernel, const FloatMatrix& a, const FloatMatrix& b, FloatMatrix& dx,
                        FloatMatrix& dy) {
    const int32_t rows = a.Rows();
    const int32_t cols = a.Cols();
    for (int32_t y = 1; y <= rows - 2; ++y) {
        for (int32_t x = 1; x <= cols - 2; ++x) {
            double gx = 0.0;
            double gy = 0.0;
            for (int32_t j = 1; j < kernel.nTaps; ++j) {
                const double dj = kernel.d[j];
                const double left = a.At(y, Cyclic(x - j, cols)), right = a.At(y, Cyclic(x + j, cols));
                const double above = b.At(Cyclic(y - j, rows), x), below = b.At(Cyclic(y + j, rows), x);
                gx = gx + dj * (left - right);
                gy = gy + dj * (above - below);
            }
            dx.At(y, x) = static_cast<float>(gx);
            dy.At(y, x) = static_cast<float>(gy);
        }
    }
}

bool NonMaxSuppress(const FloatMatrix& dx, const FloatMatrix& dy, core::WorkImage& magnitude,
                    core::ProgressSink& dlg) {
    for (int32_t i = 1; i <= magnitude.nRows - 2; ++i) {
        if (dlg.CheckCancel()) return false;
        for (int32_t j = 1; j <= magnitude.nCols - 2; ++j) magnitude.pRow[i][j] = SuppressCell(dx, dy, i, j);
    }
    return true;
}

void ClearMagnitudeRows(core::WorkImage& magnitude, int32_t from, int32_t to) {
    for (int32_t r = std::max(0, from); r < std::min(to, magnitude.nRows); ++r)
        std::memset(magnitude.pRow[r], 0, static_cast<size_t>(magnitude.nCols));
}

CoreResult PlainCannyCore(const core::WorkImage& grey, const CannyKernel& kernel, core::WorkImage& magnitude,
                          core::ProgressSink& dlg) {
    FloatMatrix a, b, dx, dy;
    if (!a.Allocate(grey.nRows, grey.nCols) || !b.Allocate(grey.nRows, grey.nCols) ||
        !dx.Allocate(grey.nRows, grey.nCols) || !dy.Allocate(grey.nRows, grey.nCols)) {
        dlg.Report(core::MessageOf(res::IDS_CANNY_OUT_OF_MEMORY));
        return CoreResult::NoMemory;
    }
    // The suppression sets the interior of the rows it reaches; everything else stays 0.
    ClearMagnitudeRows(magnitude, 0, magnitude.nRows);
    SmoothPlain(grey, kernel, a, b);
    DifferentiatePlain(kernel, a, b, dx, dy);
    a.Release();
    b.Release();
    return NonMaxSuppress(dx, dy, magnitude, dlg) ? CoreResult::Done : CoreResult::Cancelled;
}

uint64_t PlainCannyCoreBytes(int32_t rows, int32_t cols) {
    const uint64_t r = static_cast<uint64_t>(std::max(0, rows)), c = static_cast<uint64_t>(std::max(0, cols));
    return core::MulSize(4 * sizeof(float), r, c);  // A, B, Dx, Dy
}

uint64_t CannyCoreBytes(int32_t rows, int32_t cols, float sigma, core::Variant variant) {
    const uint64_t plain = PlainCannyCoreBytes(rows, cols);
    if (variant == core::Variant::Plain) return plain;
    return std::min(plain, FastCannyCoreBytes(rows, cols, CannyTapCount(sigma)));
}

CoreResult ComputeCannyMagnitude(const core::WorkImage& grey, float sigma, core::Variant variant,
                                 core::WorkImage& magnitude, int32_t* halfWidth, core::ProgressSink& dlg) {
    CannyKernel kernel;
    const bool complete = BuildCannyKernel(sigma, kernel, dlg);
    if (halfWidth) *halfWidth = kernel.nTaps / 2;
    if (!complete) {
        ClearMagnitudeRows(magnitude, 0, magnitude.nRows);
        return CoreResult::Cancelled;
    }
    // On a raster of very few rows the fast core's rows per worker outweigh the four matrices;
    // the plain core, with the same results, then takes less memory.
    const bool plain =
        variant == core::Variant::Plain ||
        PlainCannyCoreBytes(grey.nRows, grey.nCols) < FastCannyCoreBytes(grey.nRows, grey.nCols, kernel.nTaps);
    return plain ? PlainCannyCore(grey, kernel, magnitude, dlg) : FastCannyCore(grey, kernel, magnitude, dlg);
}

}  // namespace rastovec::skeleton
