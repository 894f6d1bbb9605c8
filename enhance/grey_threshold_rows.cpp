// Row kernels of the fast 24-bit grey scale and thresholding: the formulas one pixel at a time,
// and on the AVX2 and AVX-512 vector units the threshold's byte comparisons and an integer form
// of the grey formula, equal to it for every colour.
//
// The integer form: let N = 299 * red + 587 * green + 114 * blue, so that the exact value of the
// formula is N / 1000. Where N is not a multiple of 1000 the exact value lies at least 0.001 away
// from every integer, far beyond the rounding error of the double sums (below 1e-12), so the
// truncated result is N / 1000 in integers. Where N is a multiple of 1000 the exact value is an
// integer k and the double sums land either on k or just below it, giving k or k - 1; which one
// depends on the colour. For a given red and green at most one blue in 0 .. 255 makes N a
// multiple of 1000 (114 * blue must meet one residue modulo 1000, and 57 is invertible modulo
// 500), so one bit per (red, green) pair, taken from GreyValue itself, says whether that colour
// drops to k - 1. The tests run every one of the 2^24 colours through every kernel against
// GreyValue.
#include "enhance/grey_threshold_rows.h"

#include "enhance/grey_threshold.h"

#include <array>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define RASTOVEC_GREY_X86 1
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 helpers start from a deliberately undefined vector and warn about it.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#else
#define RASTOVEC_GREY_X86 0
#endif

namespace rastovec::enhance {

namespace {

// One pixel at a time the formula itself is the quickest: its three products come from one
// table per channel, each rounded to double on its own exactly as the formula rounds it, and
// the sums keep its order.
struct GreyProducts {
    std::array<double, 256> green{}, red{}, blue{};
    GreyProducts() {
        for (int i = 0; i < 256; ++i) {
            green[i] = i * 0.587;
            red[i] = i * 0.299;
            blue[i] = i * 0.114;
        }
    }
};

const GreyProducts& Products() {
    static const GreyProducts products;
    return products;
}

// Pixels [from, width) of a 24-bit row, one at a time.
void GreyPixels(uint8_t* row, int32_t from, int32_t width) {
    const GreyProducts& p = Products();
    for (int32_t c = from; c < width; ++c) {
        uint8_t* px = row + 3 * static_cast<int64_t>(c);  // blue, green, red
        const auto grey = static_cast<uint8_t>((p.green[px[1]] + p.red[px[2]]) + p.blue[px[0]]);
        px[0] = px[1] = px[2] = grey;
    }
}

// Pixels [from, width) of a 24-bit row, one at a time.
void ThresholdPixels(uint8_t* row, int32_t from, int32_t width, uint32_t lower, uint32_t upper) {
    for (int32_t c = from; c < width; ++c) {
        uint8_t* px = row + 3 * static_cast<int64_t>(c);  // blue, green, red
        const uint32_t v = PackColour(px[2], px[1], px[0]);
        if (v < lower || v > upper) px[0] = px[1] = px[2] = 255;
    }
}

#if RASTOVEC_GREY_X86

// The drop bits: bit (red << 8 | green) is 1 when the colour of that red and green whose N is a
// multiple of 1000 truncates to N / 1000 - 1.
class GreyDrops {
public:
    GreyDrops() {
        constexpr int kInverse57 = 193;  // 57 * 193 = 11001 = 1 (mod 500)
        for (int r = 0; r < 256; ++r) {
            for (int g = 0; g < 256; ++g) {
                const int rest = (1000 - (299 * r + 587 * g) % 1000) % 1000;  // 114 * blue must be this mod 1000
                if (rest % 2) continue;
                const int b = rest / 2 * kInverse57 % 500;
                const int n = 299 * r + 587 * g + 114 * b;
                if (b > 255 || n % 1000 != 0) continue;
                if (GreyValue(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)) != n / 1000)
                    m_words[Index(r, g) / 32] |= uint32_t{1} << (Index(r, g) % 32);
            }
        }
    }
    const uint32_t* Words() const { return m_words.data(); }

private:
    static constexpr unsigned Index(unsigned r, unsigned g) { return r << 8 | g; }
    std::array<uint32_t, 65536 / 32> m_words{};
};

const GreyDrops& Drops() {
    static const GreyDrops drops;
    return drops;
}

// The vector kernels ask for the bytes ahead of the block they work on, into the first-level cache
// from a kilobyte on and into the second-level one from eight, so that more lines are on their
// way from memory while this block is computed.
inline void PrefetchAhead(const uint8_t* p, int lines) {
    for (int line = 0; line < lines; ++line) {
        _mm_prefetch(reinterpret_cast<const char*>(p) + 1024 + 64 * line, _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(p) + 8192 + 64 * line, _MM_HINT_T1);
    }
}

// ---- AVX2: 32 pixels a step, each 128-bit half of a vector holding 16 of them.

// Byte shuffles for 16 pixels (48 bytes) held in three 16-byte vectors: split[ch][v] takes
// channel ch (blue, green, red) of every pixel out of vector v (zero where it lies in another
// vector); merge[v] makes vector v of the 48 bytes in which every pixel repeats its one byte.
struct LaneShuffles {
    uint8_t split[3][3][16];
    uint8_t merge[3][16];
};

constexpr LaneShuffles MakeLaneShuffles() {
    LaneShuffles s{};
    for (int ch = 0; ch < 3; ++ch)
        for (int v = 0; v < 3; ++v)
            for (int p = 0; p < 16; ++p) {
                const int byte = 3 * p + ch;
                s.split[ch][v][p] = static_cast<uint8_t>(byte / 16 == v ? byte % 16 : 0x80);
            }
    for (int v = 0; v < 3; ++v)
        for (int j = 0; j < 16; ++j) s.merge[v][j] = static_cast<uint8_t>((16 * v + j) / 3);
    return s;
}

constexpr LaneShuffles kLaneShuffles = MakeLaneShuffles();

__attribute__((target("avx2"))) __m256i LaneShuffle(const uint8_t (&pattern)[16]) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern)));
}

// The grey values of eight pixels whose bytes (blue, green, red, any) fill the 32-bit lanes.
// N is formed by byte multiply-adds with signed byte weights small enough never to saturate:
// 299 = 2 * 128 + 43, 587 = 5 * 128 - 53, 114 = 128 - 14. N is below 2^18, so it converts to
// single precision exactly, and N * 0.001f stays within 3e-5 of N / 1000, which is at least 0.001
// below the next integer. 1000 * (N / 1000) is formed exactly by a multiply-add of 16-bit halves
// (the quotient's upper half is 0). Where it equals N the drop bit is fetched for (red, green)
// and taken off.
__attribute__((target("avx2"))) __m256i GreyOf8Pixels(__m256i pixels, const uint32_t* dropWords) {
    const __m256i high = _mm256_maddubs_epi16(pixels, _mm256_set1_epi32(2 << 16 | 5 << 8 | 1));
    const __m256i low = _mm256_maddubs_epi16(pixels, _mm256_set1_epi32(43 << 16 | (-53 & 0xFF) << 8 | (-14 & 0xFF)));
    const __m256i n = _mm256_add_epi32(_mm256_madd_epi16(high, _mm256_set1_epi16(128)), _mm256_madd_epi16(low, _mm256_set1_epi16(1)));
    const __m256i k = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(n), _mm256_set1_ps(0.001f)));
    const __m256i hit = _mm256_cmpeq_epi32(_mm256_madd_epi16(k, _mm256_set1_epi32(1000)), n);
    if (_mm256_testz_si256(hit, hit)) return k;
    const __m256i index = _mm256_and_si256(_mm256_srli_epi32(pixels, 8), _mm256_set1_epi32(0xFFFF));  // red << 8 | green
    const __m256i word = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(dropWords),
                                                     _mm256_srli_epi32(index, 5), hit, 4);
    const __m256i bit = _mm256_and_si256(_mm256_srlv_epi32(word, _mm256_and_si256(index, _mm256_set1_epi32(31))),
                                         _mm256_set1_epi32(1));
    return _mm256_sub_epi32(k, bit);
}

// Bytes 3e, 3e + 1, 3e + 2, 3e + 2 for e = 0 .. 3: four pixels from the first 12 bytes of a lane.
constexpr uint8_t kPixelWord[16] = {0, 1, 2, 2, 3, 4, 5, 5, 6, 7, 8, 8, 9, 10, 11, 11};

// The grey bytes of 32 pixels (16 in each half) from the three vectors of their bytes as the
// halves hold them: each half's 48 bytes give four groups of four pixels at bytes 0, 12, 24, 36.
__attribute__((target("avx2"))) __m256i GreyOf32(const __m256i (&v)[3], const uint32_t* dropWords) {
    const __m256i word = LaneShuffle(kPixelWord);
    const __m256i group[4] = {v[0], _mm256_alignr_epi8(v[1], v[0], 12), _mm256_alignr_epi8(v[2], v[1], 8),
                              _mm256_srli_si256(v[2], 4)};
    __m256i k[4];
    for (int j = 0; j < 4; ++j) k[j] = GreyOf8Pixels(_mm256_shuffle_epi8(group[j], word), dropWords);
    return _mm256_packus_epi16(_mm256_packs_epi32(k[0], k[1]), _mm256_packs_epi32(k[2], k[3]));
}

// The shuffles in registers, once per row.
struct Avx2Shuffles {
    __m256i split[3][3];
    __m256i merge[3];
};

__attribute__((target("avx2"))) void LoadShuffles(Avx2Shuffles& out) {
    for (int ch = 0; ch < 3; ++ch)
        for (int v = 0; v < 3; ++v) out.split[ch][v] = LaneShuffle(kLaneShuffles.split[ch][v]);
    for (int v = 0; v < 3; ++v) out.merge[v] = LaneShuffle(kLaneShuffles.merge[v]);
}

// Loads the 96 bytes of 32 pixels at p (bytes[i] = bytes 32i .. 32i + 31) and arranges them so
// that the low halves hold pixels 0-15 and the high halves pixels 16-31: v = bytes 0-15 | 48-63,
// 16-31 | 64-79, 32-47 | 80-95.
__attribute__((target("avx2"))) void LoadHalves(const uint8_t* p, __m256i (&bytes)[3], __m256i (&v)[3]) {
    PrefetchAhead(p, 2);  // a block is a line and a half
    for (int i = 0; i < 3; ++i) bytes[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * i));
    v[0] = _mm256_permute2x128_si256(bytes[0], bytes[1], 0x30);
    v[1] = _mm256_permute2x128_si256(bytes[0], bytes[2], 0x21);
    v[2] = _mm256_permute2x128_si256(bytes[1], bytes[2], 0x30);
}

// The same, split into blue, green and red planes.
__attribute__((target("avx2"))) void SplitBlock(const uint8_t* p, const Avx2Shuffles& s, __m256i (&bytes)[3], __m256i (&plane)[3]) {
    __m256i v[3];
    LoadHalves(p, bytes, v);
    for (int ch = 0; ch < 3; ++ch)
        plane[ch] = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(v[0], s.split[ch][0]), _mm256_shuffle_epi8(v[1], s.split[ch][1])),
                                    _mm256_shuffle_epi8(v[2], s.split[ch][2]));
}

// The 96 bytes in which each of 32 pixels repeats its byte of `perPixel` three times.
__attribute__((target("avx2"))) void SpreadBlock(__m256i perPixel, const Avx2Shuffles& s, __m256i (&bytes)[3]) {
    const __m256i o0 = _mm256_shuffle_epi8(perPixel, s.merge[0]), o1 = _mm256_shuffle_epi8(perPixel, s.merge[1]),
                  o2 = _mm256_shuffle_epi8(perPixel, s.merge[2]);
    bytes[0] = _mm256_permute2x128_si256(o0, o1, 0x20);
    bytes[1] = _mm256_permute2x128_si256(o2, o0, 0x30);
    bytes[2] = _mm256_permute2x128_si256(o1, o2, 0x31);
}

__attribute__((target("avx2"))) void StoreBlock(uint8_t* p, const __m256i (&bytes)[3]) {
    for (int i = 0; i < 3; ++i) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32 * i), bytes[i]);
}

// Converts whole blocks of 32 pixels from the start of the row; returns the pixels done.
__attribute__((target("avx2"))) int32_t GreyBlocksAvx2(uint8_t* row, int32_t width, const uint32_t* dropWords) {
    constexpr int32_t kBlock = 32;
    Avx2Shuffles s;
    LoadShuffles(s);
    int32_t c = 0;
    for (; c + kBlock <= width; c += kBlock) {
        uint8_t* p = row + 3 * static_cast<int64_t>(c);
        __m256i bytes[3], v[3];
        LoadHalves(p, bytes, v);
        SpreadBlock(GreyOf32(v, dropWords), s, bytes);
        StoreBlock(p, bytes);
    }
    return c;
}

// 0xFF in the bytes where a >= b (or a <= b), unsigned.
__attribute__((target("avx2"))) __m256i AtLeast(__m256i a, __m256i b) { return _mm256_cmpeq_epi8(_mm256_max_epu8(a, b), a); }
__attribute__((target("avx2"))) __m256i AtMost(__m256i a, __m256i b) { return _mm256_cmpeq_epi8(_mm256_min_epu8(a, b), a); }

// The packed colour against a bound, blue being its most significant byte: with `ge` the
// comparison of each channel (>= for the lower bound, <= for the upper one), the colour passes
// when blue passes, and, where blue equals the bound's blue, green passes, and, where green equals
// too, red passes.
__attribute__((target("avx2"))) __m256i Passes(const __m256i (&plane)[3], const __m256i (&bound)[3], bool lower) {
    const __m256i ones = _mm256_set1_epi8(-1);
    __m256i pass[3], notEqual[3];
    for (int ch = 0; ch < 3; ++ch) {
        pass[ch] = lower ? AtLeast(plane[ch], bound[ch]) : AtMost(plane[ch], bound[ch]);
        notEqual[ch] = _mm256_xor_si256(_mm256_cmpeq_epi8(plane[ch], bound[ch]), ones);
    }
    const __m256i greenOn = _mm256_and_si256(pass[1], _mm256_or_si256(notEqual[1], pass[2]));
    return _mm256_and_si256(pass[0], _mm256_or_si256(notEqual[0], greenOn));
}

// Whitens whole blocks of 32 pixels from the start of the row; returns the pixels done. The
// bounds must be packed colours (top byte 0).
__attribute__((target("avx2"))) int32_t ThresholdBlocksAvx2(uint8_t* row, int32_t width, uint32_t lower, uint32_t upper) {
    constexpr int32_t kBlock = 32;
    Avx2Shuffles s;
    LoadShuffles(s);
    const __m256i low[3] = {_mm256_set1_epi8(static_cast<char>(PackedBlue(lower))), _mm256_set1_epi8(static_cast<char>(PackedGreen(lower))),
                            _mm256_set1_epi8(static_cast<char>(PackedRed(lower)))};
    const __m256i high[3] = {_mm256_set1_epi8(static_cast<char>(PackedBlue(upper))), _mm256_set1_epi8(static_cast<char>(PackedGreen(upper))),
                             _mm256_set1_epi8(static_cast<char>(PackedRed(upper)))};
    int32_t c = 0;
    for (; c + kBlock <= width; c += kBlock) {
        uint8_t* p = row + 3 * static_cast<int64_t>(c);
        __m256i bytes[3], plane[3], white[3];
        SplitBlock(p, s, bytes, plane);
        const __m256i inside = _mm256_and_si256(Passes(plane, low, true), Passes(plane, high, false));
        SpreadBlock(_mm256_xor_si256(inside, _mm256_set1_epi8(-1)), s, white);
        for (int i = 0; i < 3; ++i) bytes[i] = _mm256_or_si256(bytes[i], white[i]);
        StoreBlock(p, bytes);
    }
    return c;
}

// ---- AVX-512: 64 pixels a step; byte permutes over whole vectors split and merge the channels.

// split[ch][p] = byte 3p + ch of the 192 bytes of 64 pixels, counted within the pair of vectors
// that holds it; fromLast[ch] marks the pixels whose byte lies in the third vector. merge[v][j] =
// the pixel of byte 64v + j.
struct WidePermutes {
    uint8_t split[3][64];
    uint64_t fromLast[3];
    uint8_t merge[3][64];
};

constexpr WidePermutes MakeWidePermutes() {
    WidePermutes w{};
    for (int ch = 0; ch < 3; ++ch)
        for (int p = 0; p < 64; ++p) {
            const int byte = 3 * p + ch;
            w.split[ch][p] = static_cast<uint8_t>(byte % 128);
            if (byte >= 128) w.fromLast[ch] |= uint64_t{1} << p;
        }
    for (int v = 0; v < 3; ++v)
        for (int j = 0; j < 64; ++j) w.merge[v][j] = static_cast<uint8_t>((64 * v + j) / 3);
    return w;
}

constexpr WidePermutes kWidePermutes = MakeWidePermutes();

#define RASTOVEC_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// The grey scale works on whole pixels instead: word[g][e] = the bytes of pixel 16g + e of the 64
// (blue, green, red and red again) within the pair of vectors source[g], source[g] + 1;
// spread[v][j] = the byte of the grey value of the pixel of byte 64v + j, taken from the 32-bit
// lanes of groups v and v + 1.
struct PixelWords {
    uint8_t word[4][64];
    int source[4];
    uint8_t spread[3][64];
};

constexpr PixelWords MakePixelWords() {
    PixelWords w{};
    for (int g = 0; g < 4; ++g) {
        w.source[g] = 48 * g / 64 < 2 ? 48 * g / 64 : 1;  // the last group, all in vector 2, is read from 1 and 2
        for (int e = 0; e < 16; ++e)
            for (int t = 0; t < 4; ++t)
                w.word[g][4 * e + t] = static_cast<uint8_t>(48 * g + 3 * e + (t < 3 ? t : 2) - 64 * w.source[g]);
    }
    for (int v = 0; v < 3; ++v)
        for (int j = 0; j < 64; ++j) {
            const int p = (64 * v + j) / 3;
            w.spread[v][j] = static_cast<uint8_t>(64 * (p / 16 - v) + 4 * (p % 16));
        }
    return w;
}

constexpr PixelWords kPixelWords = MakePixelWords();

#define RASTOVEC_AVX512_VNNI __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vnni")))

// The grey values of the 16 pixels whose bytes (blue, green, red, any) fill the 32-bit lanes.
// N is formed by two dot products of the bytes with signed byte weights, 299 = 2 * 128 + 43,
// 587 = 4 * 128 + 75 and 114; the quotient and its test are those of the AVX2 kernel.
RASTOVEC_AVX512_VNNI __m512i GreyOf16Pixels(__m512i pixels, const uint32_t* dropWords) {
    const __m512i high = _mm512_dpbusd_epi32(_mm512_setzero_si512(), pixels, _mm512_set1_epi32(2 << 16 | 4 << 8));
    const __m512i n = _mm512_dpbusd_epi32(_mm512_slli_epi32(high, 7), pixels, _mm512_set1_epi32(43 << 16 | 75 << 8 | 114));
    const __m512i k = _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_cvtepi32_ps(n), _mm512_set1_ps(0.001f)));
    const __mmask16 hit = _mm512_cmpeq_epi32_mask(_mm512_madd_epi16(k, _mm512_set1_epi32(1000)), n);
    if (!hit) return k;
    const __m512i index = _mm512_and_si512(_mm512_srli_epi32(pixels, 8), _mm512_set1_epi32(0xFFFF));  // red << 8 | green
    const __m512i word = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), hit, _mm512_srli_epi32(index, 5), dropWords, 4);
    const __m512i bit = _mm512_and_si512(_mm512_srlv_epi32(word, _mm512_and_si512(index, _mm512_set1_epi32(31))),
                                         _mm512_set1_epi32(1));
    return _mm512_sub_epi32(k, bit);
}

RASTOVEC_AVX512_VNNI int32_t GreyBlocksAvx512(uint8_t* row, int32_t width, const uint32_t* dropWords) {
    constexpr int32_t kBlock = 64;
    const PixelWords& w = kPixelWords;
    __m512i word[4], spread[3];
    for (int g = 0; g < 4; ++g) word[g] = _mm512_loadu_si512(w.word[g]);
    for (int v = 0; v < 3; ++v) spread[v] = _mm512_loadu_si512(w.spread[v]);
    int32_t c = 0;
    for (; c + kBlock <= width; c += kBlock) {
        uint8_t* p = row + 3 * static_cast<int64_t>(c);
        PrefetchAhead(p, 3);
        const __m512i bytes[3] = {_mm512_loadu_si512(p), _mm512_loadu_si512(p + 64), _mm512_loadu_si512(p + 128)};
        __m512i grey[4];
        for (int g = 0; g < 4; ++g)
            grey[g] = GreyOf16Pixels(_mm512_permutex2var_epi8(bytes[w.source[g]], word[g], bytes[w.source[g] + 1]), dropWords);
        for (int v = 0; v < 3; ++v) _mm512_storeu_si512(p + 64 * v, _mm512_permutex2var_epi8(grey[v], spread[v], grey[v + 1]));
    }
    return c;
}

#undef RASTOVEC_AVX512_VNNI

struct WideRegisters {
    __m512i split[3];
    __m512i merge[3];
};

RASTOVEC_AVX512 void LoadPermutes(WideRegisters& out) {
    for (int i = 0; i < 3; ++i) {
        out.split[i] = _mm512_loadu_si512(kWidePermutes.split[i]);
        out.merge[i] = _mm512_loadu_si512(kWidePermutes.merge[i]);
    }
}

// Loads the 192 bytes of 64 pixels at p and splits them into blue, green and red planes.
RASTOVEC_AVX512 void SplitWide(const uint8_t* p, const WideRegisters& w, __m512i (&bytes)[3], __m512i (&plane)[3]) {
    PrefetchAhead(p, 3);
    for (int i = 0; i < 3; ++i) bytes[i] = _mm512_loadu_si512(p + 64 * i);
    for (int ch = 0; ch < 3; ++ch)
        plane[ch] = _mm512_mask_permutexvar_epi8(_mm512_permutex2var_epi8(bytes[0], w.split[ch], bytes[1]),
                                                 kWidePermutes.fromLast[ch], w.split[ch], bytes[2]);
}

// As Passes above, on masks: bit p is set when pixel p's packed colour passes the bound.
RASTOVEC_AVX512 __mmask64 PassesWide(const __m512i (&plane)[3], uint32_t bound, bool lower) {
    const uint8_t b[3] = {PackedBlue(bound), PackedGreen(bound), PackedRed(bound)};
    __mmask64 pass[3], notEqual[3];
    for (int ch = 0; ch < 3; ++ch) {
        const __m512i v = _mm512_set1_epi8(static_cast<char>(b[ch]));
        pass[ch] = lower ? _mm512_cmpge_epu8_mask(plane[ch], v) : _mm512_cmple_epu8_mask(plane[ch], v);
        notEqual[ch] = _mm512_cmpneq_epi8_mask(plane[ch], v);
    }
    return pass[0] & (notEqual[0] | (pass[1] & (notEqual[1] | pass[2])));
}

// Whitens whole blocks of 64 pixels from the start of the row; returns the pixels done. The
// bounds must be packed colours (top byte 0).
RASTOVEC_AVX512 int32_t ThresholdBlocksAvx512(uint8_t* row, int32_t width, uint32_t lower, uint32_t upper) {
    constexpr int32_t kBlock = 64;
    WideRegisters w;
    LoadPermutes(w);
    int32_t c = 0;
    for (; c + kBlock <= width; c += kBlock) {
        uint8_t* p = row + 3 * static_cast<int64_t>(c);
        __m512i bytes[3], plane[3];
        SplitWide(p, w, bytes, plane);
        const __mmask64 inside = PassesWide(plane, lower, true) & PassesWide(plane, upper, false);
        const __m512i white = _mm512_movm_epi8(~inside);
        for (int i = 0; i < 3; ++i)
            _mm512_storeu_si512(p + 64 * i, _mm512_or_si512(bytes[i], _mm512_permutexvar_epi8(w.merge[i], white)));
    }
    return c;
}

#undef RASTOVEC_AVX512

#endif  // RASTOVEC_GREY_X86

}  // namespace

bool RowUnitAvailable(RowUnit unit) {
    switch (unit) {
    case RowUnit::Scalar:
        return true;
#if RASTOVEC_GREY_X86
    case RowUnit::Avx2:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2");
    case RowUnit::Avx512:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vnni");
#endif
    default:
        return false;
    }
}

RowUnit BestRowUnit() {
    static const RowUnit best = RowUnitAvailable(RowUnit::Avx512) ? RowUnit::Avx512
                                : RowUnitAvailable(RowUnit::Avx2) ? RowUnit::Avx2
                                                                  : RowUnit::Scalar;
    return best;
}

void GreyRow24(uint8_t* row, int32_t width, RowUnit unit) {
    int32_t done = 0;
#if RASTOVEC_GREY_X86
    if (unit == RowUnit::Avx512) done = GreyBlocksAvx512(row, width, Drops().Words());
    else if (unit == RowUnit::Avx2) done = GreyBlocksAvx2(row, width, Drops().Words());
#endif
    GreyPixels(row, done, width);
}

void ThresholdRow24(uint8_t* row, int32_t width, uint32_t lower, uint32_t upper, RowUnit unit) {
    int32_t done = 0;
#if RASTOVEC_GREY_X86
    // The vector units compare the three bytes of packed colours; bounds with a top byte (which
    // no colour has) are left to the pixel loop.
    const bool packedBounds = lower <= 0xFFFFFF && upper <= 0xFFFFFF;
    if (packedBounds && unit == RowUnit::Avx512) done = ThresholdBlocksAvx512(row, width, lower, upper);
    else if (packedBounds && unit == RowUnit::Avx2) done = ThresholdBlocksAvx2(row, width, lower, upper);
#endif
    ThresholdPixels(row, done, width, lower, upper);
}

}  // namespace rastovec::enhance
