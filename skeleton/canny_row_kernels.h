// The row kernels of the fast Canny core, written once and compiled once per instruction set:
// canny_fast.cpp includes this file several times, each time with
//   RASTOVEC_KERNEL_NS      the namespace of this copy,
//   RASTOVEC_KERNEL_TARGET  the function attribute that names its instruction set (or nothing),
//   RASTOVEC_KERNEL_LANES   the doubles in one of its vectors (2, 4 or 8),
//   RASTOVEC_KERNEL_AVX512  1 for the AVX-512 copy, which may call its intrinsics,
// so that every vector operation is compiled for the registers it runs in (a vector operation
// compiled for a narrower set than it runs in would be split into single lanes). Each kernel works
// on columns [from, to) a whole vector at a time and may run past `to` into the rows' slack.
// There is no include guard on purpose.
//
// Every kernel performs the plain core's IEEE operations in the plain core's order, one lane per
// column; the build contracts no product and sum, so the lanes give the plain values exactly.

namespace RASTOVEC_KERNEL_NS {

constexpr int32_t kLanes = RASTOVEC_KERNEL_LANES;
// The taps of the default sigma 4 and of the sigmas near it.
constexpr int32_t kCommonTaps = 5;
using Doubles = double __attribute__((vector_size(kLanes * sizeof(double))));
using Floats = float __attribute__((vector_size(kLanes * sizeof(float))));
using Mask = int64_t __attribute__((vector_size(kLanes * sizeof(int64_t))));  // a comparison of Doubles
using Ints = int32_t __attribute__((vector_size(kLanes * sizeof(int32_t))));
using Bytes = uint8_t __attribute__((vector_size(kLanes)));

template <typename V, typename T>
RASTOVEC_KERNEL_TARGET inline __attribute__((always_inline)) V Load(const T* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename V, typename T>
RASTOVEC_KERNEL_TARGET inline __attribute__((always_inline)) void Store(T* p, V v) {
    std::memcpy(p, &v, sizeof v);
}
RASTOVEC_KERNEL_TARGET inline __attribute__((always_inline)) Doubles Splat(double v) { return Doubles{} + v; }
// A sum rounded to the float a matrix cell holds, widened back for the next stage.
RASTOVEC_KERNEL_TARGET inline __attribute__((always_inline)) Doubles Widen(Floats v);
RASTOVEC_KERNEL_TARGET inline __attribute__((always_inline)) Doubles RoundToFloat(Doubles v) {
    return Widen(__builtin_convertvector(v, Floats));
}
RASTOVEC_KERNEL_TARGET inline __attribute__((always_inline)) Doubles Abs(Doubles v) {
    const Mask magnitudeBits = Mask{} + INT64_MAX;  // every bit but the sign
    return (Doubles)((Mask)v & magnitudeBits);  // a cast between vectors keeps the bits
}

// dst[x] = src[x] as a float (exact), for x = 0 ... count - 1. A plain loop: the compiler converts
// bytes better on its own than through a vector of eight bytes, which it takes a lane at a time.
RASTOVEC_KERNEL_TARGET void WidenRow(const uint8_t* __restrict src, float* __restrict dst, int32_t count) {
    for (int32_t x = 0; x < count; ++x) dst[x] = src[x];
}

// Grey levels are whole numbers up to 255, so the sum of two is exact in float and the same
// number as their sum in double; a float widens exactly.
RASTOVEC_KERNEL_TARGET inline __attribute__((always_inline)) Doubles Widen(Floats v) {
#if RASTOVEC_KERNEL_AVX512
    // One instruction; the compiler's own conversion goes through two halves.
    return (Doubles)_mm512_maskz_cvtps_pd(static_cast<__mmask8>(0xFF), (__m256)v);
#else
    return __builtin_convertvector(v, Doubles);
#endif
}

// The grey rows smoothed along their column: out = g_0 c + g_1 (up_1 + down_1) + ..., where
// up[k] and down[k] are the rows k above and below the centre row c; each sum rounded to float.
// Each kernel has a copy for a tap count fixed when compiled (Taps > 0), whose loop over the
// taps the compiler unrolls with the rows' pointers and the weights held in registers, and one
// for any count (Taps = 0). Both do the same operations in the same order.
template <int32_t Taps>
RASTOVEC_KERNEL_TARGET inline __attribute__((always_inline)) void SmoothAlongColumnOf(
    const float* const* up, const float* centre, const float* const* down, const double* g, int32_t taps,
    int32_t from, int32_t to, float* __restrict out) {
    if constexpr (Taps > 0) taps = Taps;
    for (int32_t x = from; x < to; x += kLanes) {
        Doubles acc = g[0] * Widen(Load<Floats>(centre + x));
        for (int32_t k = 1; k < taps; ++k) acc = acc + g[k] * Widen(Load<Floats>(up[k] + x) + Load<Floats>(down[k] + x));
        Store(out + x, __builtin_convertvector(acc, Floats));
    }
}
RASTOVEC_KERNEL_TARGET void SmoothAlongColumn(const float* const* up, const float* centre, const float* const* down,
                                              const double* g, int32_t taps, int32_t from, int32_t to,
                                              float* __restrict out) {
    if (taps == kCommonTaps) return SmoothAlongColumnOf<kCommonTaps>(up, centre, down, g, taps, from, to, out);
    SmoothAlongColumnOf<0>(up, centre, down, g, taps, from, to, out);
}

// One grey row smoothed along itself: out[x] = g_0 c[x] + g_1 (c[x - 1] + c[x + 1]) + ...,
// rounded to float and held widened; c is padded so that c[x - k] and c[x + k] exist.
template <int32_t Taps>
RASTOVEC_KERNEL_TARGET inline __attribute__((always_inline)) void SmoothAlongRowOf(const float* c, const double* g,
                                                                                 int32_t taps, int32_t from,
                                                                                 int32_t to, double* __restrict out) {
    if constexpr (Taps > 0) taps = Taps;
    for (int32_t x = from; x < to; x += kLanes) {
        Doubles acc = g[0] * Widen(Load<Floats>(c + x));
        for (int32_t k = 1; k < taps; ++k) acc = acc + g[k] * Widen(Load<Floats>(c + x - k) + Load<Floats>(c + x + k));
        Store(out + x, RoundToFloat(acc));
    }
}
RASTOVEC_KERNEL_TARGET void SmoothAlongRow(const float* c, const double* g, int32_t taps, int32_t from, int32_t to,
                                           double* __restrict out) {
    if (taps == kCommonTaps) return SmoothAlongRowOf<kCommonTaps>(c, g, taps, from, to, out);
    SmoothAlongRowOf<0>(c, g, taps, from, to, out);
}

// Dx from the padded A row, Dy from the B rows above and below (floats), both rounded to float, and the
// magnitude sqrt(Dx^2 + Dy^2) of the rounded values in double.
template <int32_t Taps>
RASTOVEC_KERNEL_TARGET inline __attribute__((always_inline)) void GradientRowOf(
    const double* a, const float* const* up, const float* const* down, const double* d, int32_t taps, int32_t from,
    int32_t to, float* __restrict dx, float* __restrict dy, double* __restrict m) {
    if constexpr (Taps > 0) taps = Taps;
    for (int32_t x = from; x < to; x += kLanes) {
        Doubles gx = Doubles{}, gy = Doubles{};
        for (int32_t j = 1; j < taps; ++j) {
            gx = gx + d[j] * (Load<Doubles>(a + x - j) - Load<Doubles>(a + x + j));
            gy = gy + d[j] * (Widen(Load<Floats>(up[j] + x)) - Widen(Load<Floats>(down[j] + x)));
        }
        const Floats fx = __builtin_convertvector(gx, Floats), fy = __builtin_convertvector(gy, Floats);
        Store(dx + x, fx);
        Store(dy + x, fy);
        const Doubles wx = Widen(fx), wy = Widen(fy);
        const Doubles q = wx * wx + wy * wy;
        Doubles root;
        // The square root of each lane; the build lets the compiler take it as a vector.
        for (int l = 0; l < kLanes; ++l) root[l] = std::sqrt(q[l]);
        Store(m + x, root);
    }
}
RASTOVEC_KERNEL_TARGET void GradientRow(const double* a, const float* const* up, const float* const* down,
                                        const double* d, int32_t taps, int32_t from, int32_t to, float* __restrict dx,
                                        float* __restrict dy, double* __restrict m) {
    if (taps == kCommonTaps) return GradientRowOf<kCommonTaps>(a, up, down, d, taps, from, to, dx, dy, m);
    GradientRowOf<0>(a, up, down, d, taps, from, to, dx, dy, m);
}

// Suppression of one row, with the magnitudes of the rows above, at and below it. The two
// interpolated sides are chosen by selecting among the eight neighbours rather than by
// branching:
//
//   |Dy| > |Dx| (mostly vertical):   side 1 from row i - 1, side 2 from row i + 1
//   otherwise   (mostly horizontal): side 1 from column j + 1, side 2 from column j - 1
//
// A flat cell (both |Dx| and |Dy| below 0.01) computes a meaningless t and is then set to 0.
RASTOVEC_KERNEL_TARGET void SuppressRow(const float* dx, const float* dy, const double* up, const double* mid,
                                        const double* down, int32_t from, int32_t to, uint8_t* __restrict out) {
    const Doubles one = Splat(1.0), small = Splat(0.01), twenty = Splat(20.0), top = Splat(255.0);
    const Doubles zero = Doubles{};
    for (int32_t j = from; j < to; j += kLanes) {
        const Doubles fx = Widen(Load<Floats>(dx + j));
        const Doubles fy = Widen(Load<Floats>(dy + j));
        const Doubles ax = Abs(fx), ay = Abs(fy);
        const Doubles ul = Load<Doubles>(up + j - 1), uc = Load<Doubles>(up + j), ur = Load<Doubles>(up + j + 1);
        const Doubles ml = Load<Doubles>(mid + j - 1), g = Load<Doubles>(mid + j), mr = Load<Doubles>(mid + j + 1);
        const Doubles dl = Load<Doubles>(down + j - 1), dc = Load<Doubles>(down + j),
                      dr = Load<Doubles>(down + j + 1);
        const Mask flat = (ax < small) & (ay < small);
        const Mask vertical = ay > ax;
        const Mask same = fx * fy > zero;
        const Doubles num = vertical ? ax : ay;
        const Doubles den = vertical ? ay : ax;
        const Doubles t = num / den;
        const Doubles c1 = vertical ? uc : mr;
        const Doubles c2 = vertical ? dc : ml;
        const Doubles v1 = same ? ul : ur, h1 = same ? dr : ur;
        const Doubles v2 = same ? dr : dl, h2 = same ? ul : dl;
        const Doubles d1 = vertical ? v1 : h1;
        const Doubles d2 = vertical ? v2 : h2;
        const Doubles side1 = (one - t) * c1 + t * d1;
        const Doubles side2 = (one - t) * c2 + t * d2;
        const Doubles scaled = twenty * g;
        // Not a number (a kernel from sigma 0) gives 0, as in the plain core.
        const Doubles clamped = scaled > top ? top : (scaled >= zero ? scaled : zero);
        const Mask suppressed = flat | (side1 >= g) | (side2 >= g);
        const Doubles value = suppressed ? zero : clamped;
        Store(out + j, __builtin_convertvector(__builtin_convertvector(value, Ints), Bytes));
    }
}

}  // namespace RASTOVEC_KERNEL_NS
