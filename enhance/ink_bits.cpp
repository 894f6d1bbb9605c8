// Reading a picture's ink into bits and writing the changed pixels back.
#include "enhance/ink_bits.h"

#include "core/cpu_features.h"

#include "core/ink.h"
#include "core/memory_budget.h"
#include "core/parallel.h"
#include "enhance/picture_access.h"
#include "res/string_ids.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>

namespace rastovec::enhance {

namespace {

constexpr int kEntryBytes = 4;  // colour-table entry: blue, green, red, reserved

bool IsPaletteDepth(unsigned depth) { return depth == 1 || depth == 4 || depth == 8; }

// Built also for AVX2 and chosen at run time (core/cpu_features.h), for the flag loop.
[[gnu::always_inline]] inline void ReadRow24Body(const uint8_t* px, int32_t width, uint64_t* words, uint8_t* flags) {
    for (int32_t c = 0; c < width; ++c) {
        const uint8_t m = std::min(std::min(px[3 * c], px[3 * c + 1]), px[3 * c + 2]);
        flags[c] = m < core::kInkCut ? 1 : 0;
    }
    PackFlags(flags, width, words);
}
#if RASTOVEC_AVX2_KERNELS
__attribute__((target("avx2"))) void ReadRow24Avx2(const uint8_t* px, int32_t width, uint64_t* words, uint8_t* flags) { ReadRow24Body(px, width, words, flags); }
#endif
void ReadRow24(const uint8_t* px, int32_t width, uint64_t* words, uint8_t* flags) {
#if RASTOVEC_AVX2_KERNELS
    if (core::CpuHasAvx2()) return ReadRow24Avx2(px, width, words, flags);
#endif
    ReadRow24Body(px, width, words, flags);
}

void ReadRowPalette(const uint8_t* px, unsigned depth, int32_t width, const std::array<uint8_t, 256>& ink,
                    uint64_t* words) {
    const int32_t nWords = (width + 63) / 64;
    std::fill(words, words + nWords, 0);
    if (depth == 1) {
        // Sixty-four pixels a word: eight bytes with the bits of each turned round (a picture's
        // first pixel is its byte's top bit), then as ink by the two entries.
        const uint64_t inkOf0 = ink[0] ? ~uint64_t{0} : 0, inkOf1 = ink[1] ? ~uint64_t{0} : 0;
        const int32_t full = width / 64;
        for (int32_t k = 0; k < full; ++k) {
            uint64_t w;
            std::memcpy(&w, px + 8 * static_cast<int64_t>(k), 8);
            w = ((w >> 1) & 0x5555555555555555ULL) | ((w & 0x5555555555555555ULL) << 1);
            w = ((w >> 2) & 0x3333333333333333ULL) | ((w & 0x3333333333333333ULL) << 2);
            w = ((w >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((w & 0x0F0F0F0F0F0F0F0FULL) << 4);
            words[k] = (w & inkOf1) | (~w & inkOf0);
        }
        const int32_t bytes = (width + 7) / 8;
        for (int32_t j = 8 * full; j < bytes; ++j) {
            const uint8_t ones = kReversedBits[px[j]];
            uint8_t v = static_cast<uint8_t>((ones & inkOf1) | (~ones & inkOf0));
            if (8 * j + 8 > width) v &= static_cast<uint8_t>((1u << (width - 8 * j)) - 1);
            words[j >> 3] |= uint64_t{v} << (8 * (j & 7));
        }
        return;
    }
    for (int32_t c = 0; c < width; ++c)
        if (ink[core::DibImage::IndexAt(px, depth, c)]) words[c >> 6] |= uint64_t{1} << (c & 63);
}

// The first entry of exactly this grey, or -1.
int ExactEntry(const core::DibImage& image, uint8_t value) {
    const uint8_t* table = image.GetColorTable();
    const int entries = 1 << image.GetBitCount();
    for (int i = 0; i < entries; ++i) {
        const uint8_t* e = table + kEntryBytes * i;
        if (e[0] == value && e[1] == value && e[2] == value) return i;
    }
    return -1;
}

// The entry a pixel takes when it becomes ink (wantInk) or background: the exact black or white
// one, else the darkest ink entry or the lightest background one (the first of equals); -1
// when the table has none of that kind.
int EntryFor(const core::DibImage& image, bool wantInk) {
    const int exact = ExactEntry(image, wantInk ? 0 : 255);
    if (exact >= 0) return exact;
    const uint8_t* table = image.GetColorTable();
    const int entries = 1 << image.GetBitCount();
    int best = -1, bestSum = 0;
    for (int i = 0; i < entries; ++i) {
        const uint8_t* e = table + kEntryBytes * i;
        if (core::IsInkColour(e[2], e[1], e[0]) != wantInk) continue;
        const int sum = e[0] + e[1] + e[2];
        if (best < 0 || (wantInk ? sum < bestSum : sum > bestSum)) {
            best = i;
            bestSum = sum;
        }
    }
    return best;
}

}  // namespace

void PackFlags(const uint8_t* flags, int32_t width, uint64_t* words) {
    const int32_t nWords = (width + 63) / 64;
    for (int32_t k = 0; k < nWords; ++k) {
        uint64_t word = 0;
        const int32_t base = 64 * k;
        if (base + 64 <= width) {
            for (int g = 0; g < 8; ++g) {
                uint64_t eight;
                std::memcpy(&eight, flags + base + 8 * g, 8);
                // Byte i (0 or 1) of the eight lands on bit i of the product's top byte.
                word |= ((eight * 0x0102040810204080ULL) >> 56) << (8 * g);
            }
        } else {
            for (int32_t c = base; c < width; ++c) word |= uint64_t{flags[c]} << (c - base);
        }
        words[k] = word;
    }
}

void RequireMemory(uint64_t bytes) {
    if (!core::FitsInMemory(bytes)) throw std::bad_alloc();
}

InkBits NewInkBits(int32_t width, int32_t height) {
    InkBits bits;
    bits.width = std::max(width, 0);
    bits.height = std::max(height, 0);
    bits.words = static_cast<int32_t>((int64_t{bits.width} + 63) / 64);
    const uint64_t count = core::MulSize(static_cast<uint64_t>(bits.words), static_cast<uint64_t>(bits.height));
    RequireMemory(core::MulSize(count, sizeof(uint64_t)));
    bits.bits.assign(static_cast<size_t>(count), 0);
    return bits;
}

InkBits CopyInkBits(const InkBits& bits) {
    RequireMemory(core::MulSize(bits.bits.size(), sizeof(uint64_t)));
    return bits;
}

unsigned CheckCleanPicture(const core::DibImage& image) {
    if (image.IsEmpty() || !image.GetBits() || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return res::IDS_CLEAN_NO_PICTURE;
    const unsigned depth = image.GetBitCount();
    if (depth != 24 && !IsPaletteDepth(depth)) return res::IDS_CLEAN_DEPTH_NOT_TAKEN;
    // What is left unreadable is a palette picture without its whole colour table.
    if (!HasReadablePixels(image)) return res::IDS_CLEAN_NO_PICTURE;
    return 0;
}

InkBits ReadInk(const core::DibImage& image) {
    const int32_t width = image.GetWidth(), height = image.GetHeight();
    InkBits bits = NewInkBits(width, height);
    const unsigned depth = image.GetBitCount();
    std::array<uint8_t, 256> ink{};
    if (depth != 24) ink = InkEntries(image);
    const int threads = core::WorkerThreads();
    std::vector<std::vector<uint8_t>> flags(static_cast<size_t>(threads));
    if (depth == 24) {
        RequireMemory(core::MulSize(static_cast<uint64_t>(width), static_cast<uint64_t>(threads)));
        for (auto& f : flags) f.resize(static_cast<size_t>(width));
    }
    // Rows in memory order (bottom-up), which the processor's prefetching follows best: memory
    // row m is picture row height - m, bit row height - 1 - m.
    ForEachRange(height, RowsPerShare(width), threads, [&](int slot, int64_t from, int64_t to) {
        for (int64_t m = from; m < to; ++m) {
            const int64_t r = height - 1 - m;
            const uint8_t* px = image.RowBits(static_cast<int32_t>(r + 1));
            uint64_t* words = bits.Row(static_cast<int32_t>(r));
            if (depth == 24) ReadRow24(px, width, words, flags[static_cast<size_t>(slot)].data());
            else ReadRowPalette(px, depth, width, ink, words);
        }
    });
    return bits;
}

unsigned WriteChangedPixels(core::DibImage& image, const InkBits& before, const InkBits& after) {
    const unsigned depth = image.GetBitCount();
    int inkIndex = 0, backgroundIndex = 0;
    if (depth != 24) {
        // Only the colours some change needs must exist.
        bool gained = false, lost = false;
        for (size_t i = 0; i < before.bits.size() && !(gained && lost); ++i) {
            gained = gained || (after.bits[i] & ~before.bits[i]) != 0;
            lost = lost || (before.bits[i] & ~after.bits[i]) != 0;
        }
        inkIndex = EntryFor(image, true);
        backgroundIndex = EntryFor(image, false);
        if (lost && backgroundIndex < 0) return res::IDS_CLEAN_NO_BACKGROUND_ENTRY;
        if (gained && inkIndex < 0) return res::IDS_CLEAN_NO_INK_ENTRY;
    }
    const int32_t width = before.width;
    core::ParallelFor(0, before.height, RowsPerShare(width), [&](int64_t from, int64_t to) {
        for (int64_t r = from; r < to; ++r) {
            const uint64_t* was = before.Row(static_cast<int32_t>(r));
            const uint64_t* now = after.Row(static_cast<int32_t>(r));
            uint8_t* px = image.RowBits(static_cast<int32_t>(r + 1));
            for (int32_t k = 0; k < before.words; ++k) {
                for (uint64_t diff = was[k] ^ now[k]; diff; diff &= diff - 1) {
                    const int32_t c = 64 * k + std::countr_zero(diff);
                    const bool ink = (now[k] >> (c & 63)) & 1u;
                    if (depth == 24) {
                        const uint8_t v = ink ? 0 : 255;
                        px[3 * c] = px[3 * c + 1] = px[3 * c + 2] = v;
                    } else {
                        core::DibImage::StoreIndexAt(px, depth, c, static_cast<unsigned>(ink ? inkIndex : backgroundIndex));
                    }
                }
            }
        }
    });
    return 0;
}

int64_t CountChanged(const InkBits& before, const InkBits& after) {
    int64_t count = 0;
    for (size_t i = 0; i < before.bits.size(); ++i) count += CountBits(before.bits[i] ^ after.bits[i]);
    return count;
}

}  // namespace rastovec::enhance
