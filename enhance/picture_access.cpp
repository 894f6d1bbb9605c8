// Row access to a picture for the raster engines: grey and ink rasters filled from the picture's
// rows, and two-tone rasters written back, rows on worker threads.
#include "enhance/picture_access.h"

#include "core/ink.h"
#include "core/parallel.h"
#include "enhance/grey_threshold.h"
#include "enhance/grey_threshold_rows.h"
#include "enhance/ink_bits.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <new>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// The vector lookup needs GCC's per-function target attribute and the x86 intrinsics. With the
// macro at 0, the plain loop in GreyRowReader::Row does the whole row.
#define RASTOVEC_LOOKUP_X86 1
#include <immintrin.h>
#else
#define RASTOVEC_LOOKUP_X86 0
#endif

namespace rastovec::enhance {

namespace {

#if RASTOVEC_LOOKUP_X86
// out[i] = table[in[i]] for the whole blocks of 64 bytes, on the AVX-512 byte permutes: two
// lookups in 128-entry halves, chosen by each index's top bit. Returns the bytes done.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) int32_t LookupBlocksAvx512(const uint8_t* table,
                                                                                 const uint8_t* in, uint8_t* out,
                                                                                 int32_t count) {
    // The 256-entry table is held as four quarters of 64 bytes: t0 and t1 serve indices 0 to 127,
    // t2 and t3 serve 128 to 255.
    const __m512i t0 = _mm512_loadu_si512(table), t1 = _mm512_loadu_si512(table + 64);
    const __m512i t2 = _mm512_loadu_si512(table + 128), t3 = _mm512_loadu_si512(table + 192);
    int32_t i = 0;
    for (; i + 64 <= count; i += 64) {
        const __m512i index = _mm512_loadu_si512(in + i);
        // Each permute looks only at the low 7 bits of an index byte, so both halves are looked up
        // for every pixel. Index 200 has low bits 72, which is byte 8 of the second source: t1
        // gives table[72], t3 gives table[200]. The top bit of 200 is set, so the blend keeps the
        // value from t3.
        const __m512i low = _mm512_permutex2var_epi8(t0, index, t1);
        const __m512i high = _mm512_permutex2var_epi8(t2, index, t3);
        _mm512_storeu_si512(out + i, _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high));
    }
    // A multiple of 64, possibly 0; the caller must finish the remaining count - i bytes itself.
    return i;
}
#endif

// A byte value for each palette index.
std::array<uint8_t, 256> IndexTable(const core::DibImage& image, bool ink) {
    // Entries past the palette's 2^depth stay 0. The colour table must hold all 2^depth entries,
    // four bytes each with blue first, which is why red is read from e[2]. HasReadablePixels tests
    // for this.
    std::array<uint8_t, 256> table{};
    const uint8_t* colours = image.GetColorTable();
    const int entries = 1 << image.GetBitCount();
    for (int i = 0; i < entries; ++i) {
        const uint8_t* e = colours + 4 * i;
        table[i] = ink ? (core::IsInkColour(e[2], e[1], e[0]) ? 1 : 0) : GreyValue(e[2], e[1], e[0]);
    }
    return table;
}

// Fills raster rows [from, to) from a palette picture through the index table.
void FillPaletteRows(const core::DibImage& image, const std::array<uint8_t, 256>& table, uint8_t* raster,
                     int64_t from, int64_t to) {
    const int32_t width = image.GetWidth();
    const unsigned depth = image.GetBitCount();
    for (int64_t r = from; r < to; ++r) {
        // RowBits numbers rows from 1, while raster rows count from 0.
        const uint8_t* bits = image.RowBits(static_cast<int32_t>(r) + 1);
        uint8_t* cells = raster + r * width;
        if (depth == 8) {
            for (int32_t c = 0; c < width; ++c) cells[c] = table[bits[c]];
        } else {
            for (int32_t c = 0; c < width; ++c) cells[c] = table[core::DibImage::IndexAt(bits, depth, c)];
        }
    }
}

}  // namespace

// An exception must not escape on a worker thread, so std::bad_alloc is turned into a flag there
// and thrown again on the calling thread once ParallelFor has returned. The other ranges still
// run, so after a throw the output may be partly filled. Other exception types are not caught
// here.
void ParallelRanges(int64_t begin, int64_t end, int64_t minPerThread, const std::function<void(int64_t, int64_t)>& body) {
    std::atomic<bool> failed{false};
    core::ParallelFor(begin, end, minPerThread, [&](int64_t from, int64_t to) {
        try {
            body(from, to);
        } catch (const std::bad_alloc&) {
            failed.store(true);
        }
    });
    if (failed.load()) throw std::bad_alloc();
}

std::array<uint8_t, 256> InkEntries(const core::DibImage& image) { return IndexTable(image, true); }

bool HasReadablePixels(const core::DibImage& image) {
    if (image.IsEmpty() || image.GetBits() == nullptr) return false;
    const unsigned depth = image.GetBitCount();
    if (depth == 24) return true;
    if (depth != 1 && depth != 4 && depth != 8) return false;
    // The size test makes sure the info block holds the whole palette, since IndexTable reads
    // every entry the depth allows: at 4 bits that is 16 entries, 64 bytes beyond the header.
    return image.GetColorTable() != nullptr &&
           image.GetInfoSize() >= core::bmp::kInfoHeaderSize + 4 * (1 << depth);
}

TwoTone TwoToneOf(const core::DibImage& image) {
    TwoTone tones;
    if (image.GetBitCount() == 24) return tones;
    const std::array<uint8_t, 256> grey = IndexTable(image, false);
    const int entries = 1 << image.GetBitCount();
    // Both searches start at entry 0, and the strict comparisons keep the lowest index among equal
    // greys. Greys 128, 255, 0, 255 give nDark = 2 and nLight = 1.
    tones.nDark = tones.nLight = 0;
    for (int i = 1; i < entries; ++i) {
        if (grey[i] < grey[tones.nDark]) tones.nDark = i;
        if (grey[i] > grey[tones.nLight]) tones.nLight = i;
    }
    return tones;
}

// The raster must have room for width * height bytes, with no padding between rows. Each worker
// writes only its own rows, so no locking is needed.
void FillInkRaster(const core::DibImage& image, uint8_t* raster) {
    const int32_t width = image.GetWidth(), height = image.GetHeight();
    if (image.GetBitCount() == 1) {
        // Eight cells a byte of the picture, from a table of the byte's cells.
        const std::array<uint8_t, 256> ink = InkEntries(image);
        std::array<uint64_t, 256> spread{};
        // The leftmost pixel is the picture byte's top bit and must land in the lowest byte of the
        // word, which memcpy stores first on a little-endian machine. With entry 1 as ink, byte
        // 0xA0 gives 0x10001, that is cells 1, 0, 1, 0, 0, 0, 0, 0.
        for (unsigned b = 0; b < 256; ++b)
            for (unsigned i = 0; i < 8; ++i) spread[b] |= uint64_t{ink[(b >> (7 - i)) & 1]} << (8 * i);
        core::ParallelFor(0, height, RowsPerShare(width), [&](int64_t from, int64_t to) {
            for (int64_t r = from; r < to; ++r) {
                const uint8_t* bits = image.RowBits(static_cast<int32_t>(r) + 1);
                uint8_t* cells = raster + r * width;
                int32_t c = 0;
                // Eight cells are copied only while all eight lie in the row; going further would
                // write into the next row, which another worker may be filling. A width of 13
                // takes one copy and then five single cells.
                for (; c + 8 <= width; c += 8) std::memcpy(cells + c, &spread[bits[c >> 3]], 8);
                for (; c < width; ++c) cells[c] = ink[core::DibImage::IndexAt(bits, 1, c)];
            }
        });
        return;
    }
    if (image.GetBitCount() != 24) {
        const std::array<uint8_t, 256> table = InkEntries(image);
        core::ParallelFor(0, height, RowsPerShare(width),
                          [&](int64_t from, int64_t to) { FillPaletteRows(image, table, raster, from, to); });
        return;
    }
    core::ParallelFor(0, height, RowsPerShare(width), [&](int64_t from, int64_t to) {
        for (int64_t r = from; r < to; ++r) {
            const uint8_t* p = image.RowBits(static_cast<int32_t>(r) + 1);
            uint8_t* cells = raster + r * width;
            for (int32_t c = 0; c < width; ++c, p += 3) cells[c] = core::IsInkColour(p[2], p[1], p[0]) ? 1 : 0;
        }
    });
}

GreyRowReader::GreyRowReader(const core::DibImage& image) : m_image(image) {
    if (image.GetBitCount() == 24) return;
    const std::array<uint8_t, 256> table = IndexTable(image, false);
    std::copy(table.begin(), table.end(), m_table);
    m_bDirect = image.GetBitCount() == 8;
    // The flag is both loop condition and result: the first entry whose grey differs from its
    // index clears it and ends the loop. If it survives, the picture's bytes already are the greys
    // and Row needs no lookup.
    for (int i = 0; i < 256 && m_bDirect; ++i) m_bDirect = m_table[i] == i;
    m_bVectorLookup = RowUnitAvailable(RowUnit::Avx512);  // AVX-512 with its byte permutes
}

// Callers must read through the returned pointer, because a direct picture gives its own row and
// leaves cells untouched. Otherwise cells needs width bytes, and a 24-bit picture also needs 3 *
// width bytes of scratch.
const uint8_t* GreyRowReader::Row(int32_t row, uint8_t* cells, uint8_t* scratch) const {
    const uint8_t* bits = m_image.RowBits(row + 1);
    const int32_t width = m_image.GetWidth();
    const unsigned depth = m_image.GetBitCount();
    if (m_bDirect) return bits;
    if (depth == 24) {
        // GreyRow24 works in place, so it gets a copy and the picture keeps its colours. The grey
        // is then taken from the first byte of each triple.
        std::memcpy(scratch, bits, 3 * static_cast<size_t>(width));
        GreyRow24(scratch, width, BestRowUnit());
        for (int32_t c = 0; c < width; ++c) cells[c] = scratch[3 * static_cast<size_t>(c)];
    } else if (depth == 8) {
        int32_t c = 0;
#if RASTOVEC_LOOKUP_X86
        // The blocks cover the largest multiple of 64 and the loop below carries on from there: at
        // width 100, pixels 0 to 63 come from the vector lookup and 64 to 99 from the loop.
        if (m_bVectorLookup) c = LookupBlocksAvx512(m_table, bits, cells, width);
#endif
        for (; c < width; ++c) cells[c] = m_table[bits[c]];
    } else {
        for (int32_t c = 0; c < width; ++c) cells[c] = m_table[core::DibImage::IndexAt(bits, depth, c)];
    }
    return cells;
}

void WriteTwoToneBits(core::DibImage& image, const uint64_t* bits, int64_t wordsPerRow) {
    const int32_t width = image.GetWidth(), height = image.GetHeight();
    const unsigned depth = image.GetBitCount();
    const TwoTone tones = TwoToneOf(image);
    core::ParallelFor(0, height, RowsPerShare(width), [&](int64_t from, int64_t to) {
        for (int64_t r = from; r < to; ++r) {
            uint8_t* row = image.RowBits(static_cast<int32_t>(r) + 1);
            const uint64_t* words = bits + r * wordsPerRow;
            const auto set = [&](int32_t c) { return (words[c >> 6] >> (c & 63)) & 1; };
            if (depth == 1) {
                // At one bit a pixel each tone is index 0 or 1, so it widens to a mask that sets
                // eight pixels at once.
                const unsigned dark = tones.nDark ? 0xFF : 0, light = tones.nLight ? 0xFF : 0;
                int32_t c = 0;
                for (; c + 8 <= width; c += 8) {
                    // As c is a multiple of 8, these eight bits never straddle two words. Ink in
                    // columns 0 and 2 reads as 0x05 and reverses to 0xA0; with nDark = 0 and
                    // nLight = 1 the stored byte is 0x5F.
                    const unsigned ink = kReversedBits[(words[c >> 6] >> (c & 63)) & 0xFF];
                    row[c >> 3] = static_cast<uint8_t>((ink & dark) | (~ink & light));
                }
                for (; c < width; ++c)
                    core::DibImage::StoreIndexAt(row, 1, c, static_cast<unsigned>(set(c) ? tones.nDark : tones.nLight));
                continue;
            }
            // The row is first made all light, so the loop below has to touch only the ink pixels.
            if (depth == 24) std::memset(row, 255, 3 * static_cast<size_t>(width));
            else if (depth == 8) std::memset(row, tones.nLight, static_cast<size_t>(width));
            // The set bits, word by word: edge maps are mostly white.
            for (int64_t k = 0; k * 64 < width; ++k) {
                // Each turn clears the lowest set bit: 10100 in binary gives column 2, then column
                // 4. The bits past the last column must be 0, as no test against width is made
                // here and a stray one would be written beyond the row's pixels.
                for (uint64_t word = words[k]; word; word &= word - 1) {
                    const auto c = static_cast<int32_t>(64 * k + __builtin_ctzll(word));
                    if (depth == 24) std::memset(row + 3 * static_cast<int64_t>(c), 0, 3);
                    else if (depth == 8) row[c] = static_cast<uint8_t>(tones.nDark);
                    else core::DibImage::StoreIndexAt(row, depth, c, static_cast<unsigned>(tones.nDark));
                }
            }
            // Two pixels share a byte at this depth and the row was not filled beforehand, so the
            // light pixels are stored one by one.
            if (depth == 4)
                for (int32_t c = 0; c < width; ++c)
                    if (!set(c)) core::DibImage::StoreIndexAt(row, 4, c, static_cast<unsigned>(tones.nLight));
        }
    });
}

}  // namespace rastovec::enhance
