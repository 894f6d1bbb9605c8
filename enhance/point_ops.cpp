// Negative, Brightness and Contrast: a channel table each, applied to the pixels or the colour
// table.
#include "enhance/point_ops.h"

#include "core/cpu_features.h"

#include "core/parallel.h"
#include "enhance/ink_bits.h"
#include "res/string_ids.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace rastovec::enhance {

namespace {

constexpr int kEntryBytes = 4;  // colour-table entry: blue, green, red, reserved

uint8_t Clamp(int64_t value) { return static_cast<uint8_t>(std::clamp<int64_t>(value, 0, 255)); }

// numerator / denominator (denominator > 0) rounded to the nearest integer, halves away from 0.
int64_t RoundDiv(int64_t numerator, int64_t denominator) {
    const int64_t magnitude = (2 * std::llabs(numerator) + denominator) / (2 * denominator);
    return numerator < 0 ? -magnitude : magnitude;
}

int ClampLevel(int v) { return std::clamp(v, kLevelMin, kLevelMax); }

// How the bytes of a 24-bit row change: through the table, or (for the two commands whose table
// is plain arithmetic) by loops the compiler turns into vector code, giving the table's bytes.
enum class RowKind { Table, Invert, Shift };

// Built also for AVX2 and chosen at run time (core/cpu_features.h): the two arithmetic loops
// run at the speed of memory.
[[gnu::always_inline]] inline void MapRowBody(uint8_t* row, int64_t bytes, const ChannelTable& table, RowKind kind, int shift) {
    switch (kind) {
        case RowKind::Invert:
            for (int64_t i = 0; i < bytes; ++i) row[i] = static_cast<uint8_t>(~row[i]);
            break;
        case RowKind::Shift:
            for (int64_t i = 0; i < bytes; ++i) {
                const int v = row[i] + shift;
                row[i] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
            }
            break;
        case RowKind::Table:
            for (int64_t i = 0; i < bytes; ++i) row[i] = table[row[i]];
            break;
    }
}
#if RASTOVEC_AVX2_KERNELS
__attribute__((target("avx2"))) void MapRowAvx2(uint8_t* row, int64_t bytes, const ChannelTable& table, RowKind kind, int shift) { MapRowBody(row, bytes, table, kind, shift); }
#endif
void MapRow(uint8_t* row, int64_t bytes, const ChannelTable& table, RowKind kind, int shift) {
#if RASTOVEC_AVX2_KERNELS
    if (core::CpuHasAvx2()) return MapRowAvx2(row, bytes, table, kind, shift);
#endif
    MapRowBody(row, bytes, table, kind, shift);
}

int64_t BrightnessShift(int v) { return RoundDiv(int64_t{ClampLevel(v)} * 255, 100); }

bool MapChannelsAs(core::DibImage& image, const ChannelTable& table, RowKind kind, int shift, unsigned titleId,
                   core::ProgressSink& progress);

}  // namespace

ChannelTable NegativeTable() {
    ChannelTable table{};
    for (int x = 0; x < 256; ++x) table[x] = static_cast<uint8_t>(255 - x);
    return table;
}

ChannelTable BrightnessTable(int v) {
    const int64_t shift = BrightnessShift(v);
    ChannelTable table{};
    for (int x = 0; x < 256; ++x) table[x] = Clamp(x + shift);
    return table;
}

ChannelTable ContrastTable(int v) {
    const int64_t factor = 100 + ClampLevel(v);
    ChannelTable table{};
    for (int x = 0; x < 256; ++x) table[x] = Clamp(RoundDiv((x - 128) * factor, 100) + 128);
    return table;
}

bool MapChannels(core::DibImage& image, const ChannelTable& table, unsigned titleId, core::ProgressSink& progress) {
    return MapChannelsAs(image, table, RowKind::Table, 0, titleId, progress);
}

namespace {

bool MapChannelsAs(core::DibImage& image, const ChannelTable& table, RowKind kind, int shift, unsigned titleId,
                   core::ProgressSink& progress) {
    if (const unsigned refusal = CheckCleanPicture(image)) {
        progress.Report(core::MessageOf(refusal));
        return false;
    }
    const unsigned depth = image.GetBitCount();
    const bool palette = depth != 24;
    core::ProgressScope scope(progress, titleId, 0, 1, res::IDS_WORKING);
    progress.SetPos(0);
    if (progress.CheckCancel()) return true;
    if (palette) {
        uint8_t* entries = image.GetColorTable();
        for (int i = 0; i < (1 << depth); ++i) {
            uint8_t* e = entries + kEntryBytes * i;
            e[0] = table[e[0]];
            e[1] = table[e[1]];
            e[2] = table[e[2]];
        }
    } else {
        const int64_t bytes = int64_t{3} * image.GetWidth();
        const int64_t rowsPerShare = std::max<int64_t>(1, (int64_t{1} << 18) / bytes);
        // Rows in memory order (bottom-up), which the processor's prefetching follows best.
        uint8_t* bits = image.GetBits();
        const int64_t stride = image.GetStride();
        core::ParallelFor(0, int64_t{image.GetHeight()}, rowsPerShare, [&](int64_t from, int64_t to) {
            for (int64_t r = from; r < to; ++r) {
                uint8_t* row = bits + r * stride;
                MapRow(row, bytes, table, kind, shift);
            }
        });
    }
    progress.SetPos(1);
    return true;
}

}  // namespace

bool Negative(core::DibImage& image, core::ProgressSink& progress) {
    return MapChannelsAs(image, NegativeTable(), RowKind::Invert, 0, res::IDS_PROGRESS_NEGATIVE, progress);
}

bool Brightness(core::DibImage& image, int v, core::ProgressSink& progress) {
    return MapChannelsAs(image, BrightnessTable(v), RowKind::Shift, static_cast<int>(BrightnessShift(v)),
                         res::IDS_PROGRESS_BRIGHTNESS, progress);
}

bool Contrast(core::DibImage& image, int v, core::ProgressSink& progress) {
    return MapChannels(image, ContrastTable(v), res::IDS_PROGRESS_CONTRAST, progress);
}

}  // namespace rastovec::enhance
