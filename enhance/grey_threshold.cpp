// Grey-scale conversion and thresholding: the plain pixel-by-pixel versions and the fast
// row-access versions that give the same pictures and the same progress record.
#include "enhance/grey_threshold.h"

#include "enhance/grey_threshold_rows.h"

#include "core/parallel.h"
#include "core/progress_sink.h"
#include "core/shell.h"
#include "res/string_ids.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <new>

namespace rastovec::enhance {

namespace {

constexpr int kEntryBytes = 4;  // colour-table entry: blue, green, red, reserved
constexpr int kTableEntries8 = 256;

bool IsPaletteDepth(unsigned depth) { return depth == 1 || depth == 4 || depth == 8; }

// A picture of width or height 0 has no pixel to change, whatever its other dimension (which
// a hostile header may set to 2^31 - 1): the row loops are left out for it, so it costs
// nothing.
bool HasNoPixels(const core::DibImage& image) { return image.GetWidth() <= 0 || image.GetHeight() <= 0; }

// True when the picture holds all 2^depth entries of its colour table (a pixel backup holds none).
bool HasFullTable(const core::DibImage& image) {
    const unsigned depth = image.GetBitCount();
    return IsPaletteDepth(depth) && image.GetColorTable() &&
           image.GetInfoSize() >= core::bmp::kInfoHeaderSize + kEntryBytes * (1 << depth);
}

// The grey ramp i -> (i, i, i) in colour-table layout, reserved bytes 0.
std::array<uint8_t, kEntryBytes * kTableEntries8> MakeGreyRamp() {
    std::array<uint8_t, kEntryBytes * kTableEntries8> ramp{};
    for (int i = 0; i < kTableEntries8; ++i) {
        ramp[kEntryBytes * i] = ramp[kEntryBytes * i + 1] = ramp[kEntryBytes * i + 2] = static_cast<uint8_t>(i);
    }
    return ramp;
}

// Overwrites entries 0 to 255 of an 8-bit picture's own table with the grey ramp; the reserved
// bytes and the header's colours-used count stay as they were.
void WriteGreyRampIntoTable(core::DibImage& image) {
    if (!HasFullTable(image) || image.GetBitCount() != 8) return;
    uint8_t* table = image.GetColorTable();
    for (int i = 0; i < kTableEntries8; ++i) {
        table[kEntryBytes * i] = table[kEntryBytes * i + 1] = table[kEntryBytes * i + 2] = static_cast<uint8_t>(i);
    }
}

// The palette test: white when entirely below the lower bound or entirely above the upper bound,
// strictly and per channel. Only the table changes, one checkpoint per entry. Plain and fast
// thresholding share it: it touches at most 256 entries whatever the picture's size.
void ThresholdColourTable(core::DibImage& image, core::ProgressSink& dlg, uint32_t lower, uint32_t upper) {
    const int entries = 1 << image.GetBitCount();
    uint8_t* table = HasFullTable(image) ? image.GetColorTable() : nullptr;
    const uint8_t lowR = PackedRed(lower), lowG = PackedGreen(lower), lowB = PackedBlue(lower);
    const uint8_t upR = PackedRed(upper), upG = PackedGreen(upper), upB = PackedBlue(upper);
    for (int i = 0; i < entries; ++i) {
        if (dlg.CheckCancel()) break;
        dlg.SetPos(i);
        if (!table) continue;
        uint8_t* entry = table + kEntryBytes * i;
        const uint8_t b = entry[0], g = entry[1], r = entry[2];
        const bool below = r < lowR && g < lowG && b < lowB;
        const bool above = r > upR && g > upG && b > upB;
        if (below || above) entry[0] = entry[1] = entry[2] = 255;
    }
}

// ---------------------------------------------------------------------------------------------
// Fast row machinery.
//
// A row kernel rewrites the pixel bytes of one picture row in place (padding untouched). The
// runner keeps the observable checkpoints of the plain loop: for every row y from the top,
// CheckCancel, then SetPos(y), and row y is changed only when its checkpoint passed. With worker
// threads it passes the checkpoints of a block of rows on the calling thread first and then lets
// the workers change exactly the rows whose checkpoints passed, so a Cancel at row y still leaves
// rows 1 .. y-1 changed and the rest untouched. (A repaint served during a block's checkpoints
// shows that block's rows still unchanged; they change right after.) Workers never call the
// platform.
using RowKernel = std::function<void(uint8_t* pixels)>;

constexpr int64_t kParallelMinBytes = int64_t{1} << 20;     // smaller pictures stay on one thread
// Every block starts its worker threads afresh, which on a busy machine costs about as much as
// converting a megabyte; eight megabytes a worker keep that small (an A3 page at 300 dpi is one
// block on sixteen threads) while the progress record still moves with the work on large pictures.
constexpr int64_t kBlockBytesPerThread = int64_t{8} << 20;  // work handed to each worker per block
constexpr int64_t kMinBytesPerThread = int64_t{64} << 10;   // below this a thread does not pay

// Changes rows [first, first + count) on the workers.
void RunRowBlock(core::DibImage& image, int32_t first, int32_t count, int64_t minRowsPerThread,
                 const RowKernel& kernel) {
    core::ParallelFor(0, count, minRowsPerThread, [&](int64_t begin, int64_t end) {
        for (int64_t r = begin; r < end; ++r) kernel(image.RowBits(first + static_cast<int32_t>(r)));
    });
}

void RunRowsWithCheckpoints(core::DibImage& image, core::ProgressSink& dlg, const RowKernel& kernel) {
    if (HasNoPixels(image)) return;
    // Row counters are 64-bit, so the step past the last row never overflows.
    const int64_t height = image.GetHeight();
    const int64_t stride = std::max<int64_t>(1, image.GetStride());
    const int threads = core::WorkerThreads();
    if (threads <= 1 || stride * height < kParallelMinBytes) {
        for (int64_t y = 1; y <= height; ++y) {
            if (dlg.CheckCancel()) return;
            dlg.SetPos(static_cast<int>(y));
            kernel(image.RowBits(static_cast<int32_t>(y)));
        }
        return;
    }
    const int64_t minRowsPerThread = std::max<int64_t>(1, kMinBytesPerThread / stride);
    const int64_t blockRows = std::max<int64_t>(1, threads * kBlockBytesPerThread / stride);
    for (int64_t first = 1; first <= height;) {
        const int32_t count = static_cast<int32_t>(std::min<int64_t>(blockRows, height - first + 1));
        int32_t passed = 0;
        bool cancelled = false;
        while (passed < count) {
            if (dlg.CheckCancel()) {
                cancelled = true;
                break;
            }
            dlg.SetPos(static_cast<int>(first + passed));
            ++passed;
        }
        RunRowBlock(image, static_cast<int32_t>(first), passed, minRowsPerThread, kernel);
        if (cancelled) return;
        first += count;
    }
}

void GreyRows24Fast(core::DibImage& image, core::ProgressSink& dlg) {
    const int32_t width = image.GetWidth();
    const RowUnit unit = BestRowUnit();
    RunRowsWithCheckpoints(image, dlg, [width, unit](uint8_t* row) { GreyRow24(row, width, unit); });
}

// 8-bit: the ramp search of the plain version stores index g for grey g, so each old index maps
// to the grey value of its table colour.
void GreyRows8Fast(core::DibImage& image, core::ProgressSink& dlg) {
    std::array<uint8_t, kTableEntries8> indexToGrey{};
    const uint8_t* table = image.GetColorTable();
    for (int i = 0; i < kTableEntries8; ++i) {
        const uint8_t* e = table + kEntryBytes * i;
        indexToGrey[i] = GreyValue(e[2], e[1], e[0]);
    }
    const int32_t width = image.GetWidth();
    RunRowsWithCheckpoints(image, dlg, [width, &indexToGrey](uint8_t* row) {
        for (int32_t c = 0; c < width; ++c) row[c] = indexToGrey[row[c]];
    });
    WriteGreyRampIntoTable(image);
}

void ThresholdRows24Fast(core::DibImage& image, core::ProgressSink& dlg, uint32_t lower, uint32_t upper) {
    const int32_t width = image.GetWidth();
    const RowUnit unit = BestRowUnit();
    RunRowsWithCheckpoints(image, dlg, [width, lower, upper, unit](uint8_t* row) { ThresholdRow24(row, width, lower, upper, unit); });
}

}  // namespace

uint8_t GreyValue(uint8_t red, uint8_t green, uint8_t blue) {
    // Separate statements keep each product rounded on its own (no fused multiply-add).
    const double greenPart = green * 0.587;
    const double redPart = red * 0.299;
    const double bluePart = blue * 0.114;
    return static_cast<uint8_t>((greenPart + redPart) + bluePart);
}

// The operations proper. The public entry points below run them so that memory running out
// anywhere inside (the progress window, the worker threads' tasks) ends the operation with
// failure instead of ending the program; rows already done stay done, as after a cancel.
namespace {

template <class Operation>
bool FailingOnNoMemory(Operation operation) {
    try {
        return operation();
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool GreyPlain(core::DibImage& image, core::ProgressSink& progress) {
    if (!image.GetBits()) return false;
    const unsigned depth = image.GetBitCount();
    if (depth < 8) {
        progress.Report(core::MessageOf(res::IDS_IMAGE_DEPTH_TOO_LOW));
        return false;
    }
    core::ProgressScope scope(progress, res::IDS_PROGRESS_GREY_SCALE, 0, image.GetHeight(), res::IDS_WORKING);
    const auto ramp = MakeGreyRamp();
    const int64_t height = HasNoPixels(image) ? 0 : image.GetHeight();
    const int64_t width = image.GetWidth();
    for (int64_t y = 1; y <= height; ++y) {
        if (progress.CheckCancel()) break;
        progress.SetPos(static_cast<int>(y));
        for (int64_t x = 1; x <= width; ++x) {
            uint8_t r, g, b;
            if (!image.GetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), &r, &g, &b)) continue;
            const uint8_t grey = GreyValue(r, g, b);
            const auto px = static_cast<int32_t>(x), py = static_cast<int32_t>(y);
            if (depth > 8) image.SetPixel(px, py, grey, grey, grey);
            else image.SetPixelFromTable(px, py, ramp.data(), grey, grey, grey);
        }
    }
    if (depth == 8) WriteGreyRampIntoTable(image);
    return true;
}

bool GreyFast(core::DibImage& image, core::ProgressSink& progress) {
    const unsigned depth = image.GetBitCount();
    const bool rowAccess = depth == 24 || (depth == 8 && HasFullTable(image));
    if (!image.GetBits() || !rowAccess) return GreyPlain(image, progress);
    core::ProgressScope scope(progress, res::IDS_PROGRESS_GREY_SCALE, 0, image.GetHeight(), res::IDS_WORKING);
    if (depth == 24) GreyRows24Fast(image, progress);
    else GreyRows8Fast(image, progress);
    return true;
}

bool ThresholdPlain(core::DibImage& image, uint32_t lowerBound, uint32_t upperBound, core::ProgressSink& progress) {
    if (!image.GetBits()) return false;
    const unsigned depth = image.GetBitCount();
    if (depth <= 8) {
        core::ProgressScope scope(progress, res::IDS_PROGRESS_THRESHOLD, 0, 1 << depth, res::IDS_WORKING);
        ThresholdColourTable(image, progress, lowerBound, upperBound);
        return true;
    }
    core::ProgressScope scope(progress, res::IDS_PROGRESS_THRESHOLD, 0, image.GetHeight(), res::IDS_WORKING);
    const int64_t height = HasNoPixels(image) ? 0 : image.GetHeight();
    const int64_t width = image.GetWidth();
    for (int64_t y = 1; y <= height; ++y) {
        if (progress.CheckCancel()) break;
        progress.SetPos(static_cast<int>(y));
        for (int64_t x = 1; x <= width; ++x) {
            uint8_t r, g, b;
            const auto px = static_cast<int32_t>(x), py = static_cast<int32_t>(y);
            if (!image.GetPixel(px, py, &r, &g, &b)) continue;
            const uint32_t v = PackColour(r, g, b);
            if (v < lowerBound || v > upperBound) image.SetPixel(px, py, 255, 255, 255);
        }
    }
    return true;
}

bool ThresholdRows(core::DibImage& image, uint32_t lowerBound, uint32_t upperBound, core::ProgressSink& progress) {
    if (!image.GetBits() || image.GetBitCount() != 24) return ThresholdPlain(image, lowerBound, upperBound, progress);
    core::ProgressScope scope(progress, res::IDS_PROGRESS_THRESHOLD, 0, image.GetHeight(), res::IDS_WORKING);
    ThresholdRows24Fast(image, progress, lowerBound, upperBound);
    return true;
}

}  // namespace

bool ConvertToGrey(core::DibImage& image, core::ProgressSink& progress, core::Variant variant) {
    return FailingOnNoMemory([&] { return variant == core::Variant::Plain ? GreyPlain(image, progress) : GreyFast(image, progress); });
}

bool Threshold(core::DibImage& image, uint32_t lowerBound, uint32_t upperBound, core::ProgressSink& progress,
               core::Variant variant) {
    return FailingOnNoMemory([&] {
        return variant == core::Variant::Plain ? ThresholdPlain(image, lowerBound, upperBound, progress)
                                               : ThresholdRows(image, lowerBound, upperBound, progress);
    });
}

}  // namespace rastovec::enhance
