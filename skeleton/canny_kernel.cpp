// The Canny kernel functions and the detector's float buffers.
#include "skeleton/canny_kernel.h"

#include <cmath>

namespace rastovec::skeleton {

namespace {
// The 32-bit floats nearest to 1/3 and to 2 pi.
constexpr float kOneThird = 0.33333334f;
constexpr float kTwoPi = 6.2831855f;

// Counts buffer allocations down to a simulated failure; 0 means none is planned.
int64_t g_nFailAt = 0;

void* AllocateZeroed(int64_t count, size_t size) {
    if (g_nFailAt > 0 && --g_nFailAt == 0) return nullptr;
    if (count < 0) return nullptr;
    // One element at least, so an empty matrix still owns a block.
    return std::calloc(count > 0 ? static_cast<size_t>(count) : 1, size);
}

// Whether a tap of this weight is kept; a weight that is not a number is not below the limit.
bool Kept(float weight) { return !(weight < kCannyMinWeight); }
}  // namespace

long double Gauss(long double x, float sigma) {
    if (sigma == 0.0f) return 0.0L;
    const long double s = sigma;
    return std::exp(-(x * x) / (2.0L * s * s));
}

float MeanGauss(float x, float sigma) {
    const long double lx = x;
    const float pair = static_cast<float>(Gauss(lx - 0.5L, sigma) + Gauss(lx + 0.5L, sigma));
    const float three = static_cast<float>(static_cast<long double>(pair) + Gauss(lx, sigma));
    const long double s = sigma;
    return static_cast<float>(static_cast<long double>(three) * kOneThird / (s * s * kTwoPi));
}

float DGauss(float x, float sigma) {
    const long double lx = x;
    const long double s = sigma;
    return static_cast<float>(-Gauss(lx, sigma) * lx / (s * s));
}

bool BuildCannyKernel(float sigma, CannyKernel& kernel, core::ProgressSink& dlg) {
    kernel = CannyKernel{};
    for (int i = 0; i < kCannyMaxTaps; ++i) {
        if (dlg.CheckCancel()) return false;
        const float g = MeanGauss(static_cast<float>(i), sigma);
        // The first weight is the centre weight even when it fails the test.
        if (i == 0) kernel.g[0] = g;
        if (!Kept(g)) break;
        kernel.g[i] = g;
        kernel.d[i] = DGauss(static_cast<float>(i), sigma);
        kernel.nTaps = i + 1;
    }
    return true;
}

int32_t CannyTapCount(float sigma) {
    int32_t taps = 0;
    while (taps < kCannyMaxTaps && Kept(MeanGauss(static_cast<float>(taps), sigma))) ++taps;
    return taps;
}

FloatBuffer AllocateFloatBuffer(int64_t count) {
    return FloatBuffer(static_cast<float*>(AllocateZeroed(count, sizeof(float))));
}

DoubleBuffer AllocateDoubleBuffer(int64_t count) {
    return DoubleBuffer(static_cast<double*>(AllocateZeroed(count, sizeof(double))));
}

ByteBuffer AllocateByteBuffer(int64_t count) {
    return ByteBuffer(static_cast<uint8_t*>(AllocateZeroed(count, 1)));
}

void FailCannyMatrixAllocationAt(int64_t n) { g_nFailAt = n; }

bool FloatMatrix::Allocate(int32_t rows, int32_t cols) {
    Release();
    if (rows < 0 || cols < 0) return false;
    m_data = AllocateFloatBuffer(static_cast<int64_t>(rows) * cols);
    if (!m_data) return false;
    m_nRows = rows;
    m_nCols = cols;
    return true;
}

}  // namespace rastovec::skeleton
