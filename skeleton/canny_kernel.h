// The Canny detector's Gaussian kernel (the mean-of-three-samples weights and the derivative
// taps, 32-bit floats with their fixed rounding) and the zeroed float buffers its smoothing and
// gradient stages work in.
#pragma once

#include "core/progress_sink.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace rastovec::skeleton {

constexpr int kCannyMaxTaps = 20;
// A weight below this ends the kernel.
constexpr double kCannyMinWeight = 0.005;

// exp(-x^2 / (2 sigma^2)) in extended precision; 0 when sigma is 0.
long double Gauss(long double x, float sigma);
// The mean of Gauss at x - 0.5, x and x + 0.5 over 2 pi sigma^2. The two sums are rounded to
// 32-bit floats before the next addition, the rest is extended precision, the result a float.
float MeanGauss(float x, float sigma);
// The derivative weight -Gauss(x) x / sigma^2, stored as a float.
float DGauss(float x, float sigma);

struct CannyKernel {
    float g[kCannyMaxTaps] = {};  // smoothing weights; g[0] is the centre weight even when no tap passed
    float d[kCannyMaxTaps] = {};  // derivative weights, d[0] unused
    int32_t nTaps = 0;            // w: the number of taps kept, 0 ... 20
};

// Builds the kernel for sigma: tap i is kept while MeanGauss(i) is at least 0.005. Polls
// CheckCancel before each tap; false when Cancel was seen (nTaps then counts the taps so far).
bool BuildCannyKernel(float sigma, CannyKernel& kernel, core::ProgressSink& dlg);
// The number of taps BuildCannyKernel keeps for sigma, without checkpoints (for sizing a run).
int32_t CannyTapCount(float sigma);

// A zeroed block of 32-bit floats, of doubles or of bytes, from calloc (so untouched pages cost nothing).
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using FloatBuffer = std::unique_ptr<float[], FreeDeleter>;
using DoubleBuffer = std::unique_ptr<double[], FreeDeleter>;
using ByteBuffer = std::unique_ptr<uint8_t[], FreeDeleter>;

// Null when memory runs out (or the test hook says so); never throws.
FloatBuffer AllocateFloatBuffer(int64_t count);
DoubleBuffer AllocateDoubleBuffer(int64_t count);
ByteBuffer AllocateByteBuffer(int64_t count);

// Test hook: the n-th float, double or byte buffer allocation from now (1-based) fails as if memory
// ran out; 0 cancels the plan.
void FailCannyMatrixAllocationAt(int64_t n);

// An R x C matrix of 32-bit floats, zero at creation, rows top down.
class FloatMatrix {
public:
    // False when the memory cannot be had; the matrix is then empty.
    bool Allocate(int32_t rows, int32_t cols);
    void Release() { m_data.reset(); m_nRows = m_nCols = 0; }
    float* Row(int32_t r) { return m_data.get() + static_cast<int64_t>(r) * m_nCols; }
    const float* Row(int32_t r) const { return m_data.get() + static_cast<int64_t>(r) * m_nCols; }
    float& At(int32_t r, int32_t c) { return Row(r)[c]; }
    float At(int32_t r, int32_t c) const { return Row(r)[c]; }
    int32_t Rows() const { return m_nRows; }
    int32_t Cols() const { return m_nCols; }

private:
    FloatBuffer m_data;
    int32_t m_nRows = 0;
    int32_t m_nCols = 0;
};

}  // namespace rastovec::skeleton
