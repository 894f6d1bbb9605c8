// Benchmarks of raster tracing: the tracer alone (fast and plain pixel reading, lines handed to
// a sink that only counts them) on a thinned synthetic A3 drawing at 300 dpi (4961 x 3508) of
// one-pixel 8-connected centre lines, beside one plain read pass over the same pixels (every
// pixel's colour read and tested once, through GetPixel and through the row bytes). Pictures
// are made here, seeded, at depths 1, 8 and 24. Only the call is timed.
#include "core/window_progress.h"
#include "core/dib_image.h"
#include "vector/line_network.h"
#include "vector/line_output.h"
#include "vector/vectoriser.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

using namespace rastovec;

constexpr int32_t kWidth = 4961;
constexpr int32_t kHeight = 3508;

// One-pixel lines: Bresenham segments (long walls, short strokes) and midpoint circles. Where
// crossings crowd a pixel with 7 or 8 neighbours, the pixel is cleared, as thinning would
// never leave it.
std::vector<uint8_t> CentreLineMask(uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> mask(static_cast<size_t>(kWidth) * kHeight, 0);
    const auto plot = [&](int32_t x, int32_t y) {
        if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) mask[static_cast<size_t>(y) * kWidth + x] = 1;
    };
    const auto segment = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        const int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        for (int32_t err = dx + dy;;) {
            plot(x0, y0);
            if (x0 == x1 && y0 == y1) return;
            const int32_t e2 = 2 * err;
            if (e2 >= dy) err += dy, x0 += sx;
            if (e2 <= dx) err += dx, y0 += sy;
        }
    };
    std::uniform_int_distribution<int32_t> px(0, kWidth - 1), py(0, kHeight - 1), len(-200, 200), radius(8, 150);
    for (int i = 0; i < 1500; ++i) {
        const int32_t x = px(rng), y = py(rng);
        switch (i % 5) {
            case 0: segment(x, y, x + len(rng) * 3, y); break;  // walls
            case 1: segment(x, y, x, y + len(rng) * 3); break;
            case 2:
            case 3: segment(x, y, x + len(rng), y + len(rng)); break;
            default: {
                const int32_t r = radius(rng);
                for (int32_t cx = 0, cy = r, d = 1 - r; cx <= cy; ++cx) {
                    for (auto [ox, oy] : {std::pair{cx, cy}, {cy, cx}, {-cx, cy}, {-cy, cx}, {cx, -cy}, {cy, -cx},
                                          {-cx, -cy}, {-cy, -cx}})
                        plot(x + ox, y + oy);
                    if (d < 0) d += 2 * cx + 3;
                    else d += 2 * (cx - --cy) + 5;
                }
            }
        }
    }
    const auto ink = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < kWidth && y < kHeight && mask[static_cast<size_t>(y) * kWidth + x];
    };
    for (bool changed = true; changed;) {
        changed = false;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                if (!ink(x, y)) continue;
                int k = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) k += (dx || dy) && ink(x + dx, y + dy);
                if (k >= 7) {
                    mask[static_cast<size_t>(y) * kWidth + x] = 0;
                    changed = true;
                }
            }
    }
    return mask;
}

// The drawing at a depth: black centre lines on white (palette pictures: entry 0 white, 1 black).
const core::DibImage& Drawing(uint16_t depth) {
    static std::map<uint16_t, core::DibImage> pictures;
    auto it = pictures.find(depth);
    if (it != pictures.end()) return it->second;
    static const std::vector<uint8_t> mask = CentreLineMask(2024);
    core::DibImage& image = pictures[depth];
    image.Create(kWidth, kHeight, depth);
    if (depth != 24) {
        image.SetColorTableEntry(0, 255, 255, 255);
        image.SetColorTableEntry(1, 0, 0, 0);
    }
    for (int32_t y = 1; y <= kHeight; ++y)
        for (int32_t x = 1; x <= kWidth; ++x) {
            const uint8_t v = mask[static_cast<size_t>(y - 1) * kWidth + (x - 1)] ? 0 : 255;
            image.SetPixel(x, y, v, v, v);
        }
    return image;
}

class CountingSink : public vector::TracedLineSink {
public:
    int64_t lines = 0;
    int64_t points = 0;
    void WriteLine(vector::PointBuffer& p) override {
        ++lines;
        points += static_cast<int64_t>(p.x.size());
    }
};

void Trace(benchmark::State& state, core::Variant reading) {
    const core::DibImage& image = Drawing(static_cast<uint16_t>(state.range(0)));
    // The default platform records nothing, so progress calls cost what they cost in a quiet run.
    CountingSink sink;
    for (auto _ : state) {
        core::WindowProgress progress;
        vector::CVectoriser tracer(sink, progress, reading);
        if (!tracer.Vectorise(image)) state.SkipWithError("tracing failed");
    }
    state.counters["lines"] = static_cast<double>(sink.lines / std::max<int64_t>(1, state.iterations()));
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight * state.iterations() / 1e6,
                                                    benchmark::Counter::kIsRate);
}

void BM_TraceFast(benchmark::State& state) { Trace(state, core::Variant::Fast); }

// The tracer into the lines' network with junctions cleaned, lines joined through turns below 30
// degrees and gaps of 10 pixels bridged (no spurs: the centre lines have no ink picture), the
// network's lines then counted.
void BM_TraceNetwork(benchmark::State& state) {
    const core::DibImage& image = Drawing(static_cast<uint16_t>(state.range(0)));
    vector::NetworkOptions options;
    options.bCleanJunctions = true;
    options.dJoinAngle = 30.0;
    options.dBridgeGaps = 10.0;
    CountingSink sink;
    vector::NetworkReport report;
    for (auto _ : state) {
        core::WindowProgress progress;
        vector::CLineNetwork network(options);
        vector::CVectoriser tracer(network, progress);
        if (!tracer.Vectorise(image)) state.SkipWithError("tracing failed");
        report = network.Finish(sink);
    }
    state.counters["lines in"] = static_cast<double>(report.nLinesIn);
    state.counters["lines out"] = static_cast<double>(report.nLinesOut);
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight * state.iterations() / 1e6,
                                                    benchmark::Counter::kIsRate);
}
void BM_TracePlain(benchmark::State& state) { Trace(state, core::Variant::Plain); }

// Every pixel's colour through GetPixel, tested as the later rows of the tracer test it.
void BM_ReadPassGetPixel(benchmark::State& state) {
    const core::DibImage& image = Drawing(static_cast<uint16_t>(state.range(0)));
    for (auto _ : state) {
        int64_t ink = 0;
        for (int32_t y = 1; y <= kHeight; ++y)
            for (int32_t x = 1; x <= kWidth; ++x) {
                uint8_t r = 255, g = 255, b = 255;
                image.GetPixel(x, y, &r, &g, &b);
                ink += (r & g & b) == 0;
            }
        benchmark::DoNotOptimize(ink);
    }
}

// Every pixel read from the row bytes once (a palette index looked up in a flag table), the
// least a pass that looks at each pixel can do.
void BM_ReadPassRows(benchmark::State& state) {
    const auto depth = static_cast<uint16_t>(state.range(0));
    const core::DibImage& image = Drawing(depth);
    uint8_t flag[256] = {};
    if (depth != 24) {
        const uint8_t* table = image.GetColorTable();
        for (int i = 0; i < (1 << depth); ++i) flag[i] = (table[4 * i] & table[4 * i + 1] & table[4 * i + 2]) == 0;
    }
    for (auto _ : state) {
        int64_t ink = 0;
        for (int32_t y = 1; y <= kHeight; ++y) {
            const uint8_t* row = image.RowBits(y);
            if (depth == 24) {
                for (int32_t c = 0; c < kWidth; ++c) ink += (row[3 * c] & row[3 * c + 1] & row[3 * c + 2]) == 0;
            } else if (depth == 8) {
                for (int32_t c = 0; c < kWidth; ++c) ink += flag[row[c]];
            } else {
                for (int32_t c = 0; c < kWidth; ++c) ink += flag[(row[c >> 3] >> (7 - (c & 7))) & 1];
            }
        }
        benchmark::DoNotOptimize(ink);
    }
}

BENCHMARK(BM_TraceFast)->Arg(1)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraceNetwork)->Arg(1)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPassRows)->Arg(1)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPassGetPixel)->Arg(1)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TracePlain)->Arg(24)->Unit(benchmark::kMillisecond);

}  // namespace
