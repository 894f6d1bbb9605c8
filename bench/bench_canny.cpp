// Benchmark of Canny edge detection (DetectEdges, sigma 4, default thresholds) on a synthetic
// A3 drawing at 300 dpi: 4961 x 3508 pixels, 24-bit, strokes 2 ... 9 pixels wide on uneven
// paper with scanner speckle, from the seeded drawing generator. Only the call is timed; the
// picture is restored before each iteration, untimed. The run's checkpoints go to a platform
// whose message queue is always empty, as the desktop's is while nobody touches it: the
// recording test platform would time its own log instead.
#include "core/window_progress.h"
#include "core/dib_image.h"
#include "core/parallel.h"
#include "drawing.h"
#include "skeleton/canny.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

namespace {

using namespace rastovec;

constexpr int32_t kA3Width = 4961;
constexpr int32_t kA3Height = 3508;

const core::DibImage& A3Drawing() {
    static const core::DibImage drawing = [] {
        core::DibImage image;
        bench::DrawingOptions options;
        options.width = kA3Width;
        options.height = kA3Height;
        options.depth = 24;
        options.seed = 300;
        bench::MakeDrawing(options, image);
        return image;
    }();
    return drawing;
}

void BM_DetectEdgesA3(benchmark::State& state) {
    const int threads = state.range(0) > 0 ? static_cast<int>(state.range(0))
                                           : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    core::SetWorkerThreads(threads);
    const core::DibImage& source = A3Drawing();
    if (source.IsEmpty()) {
        state.SkipWithError("no memory for the drawing");
        return;
    }
    core::DibImage picture;
    picture.Create(kA3Width, kA3Height, 24);
    const skeleton::CannyParams params;  // sigma 4, high 5, low 3
    // The default platform records nothing, so progress calls cost what they cost in a quiet run.
    int64_t edgePixels = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(picture.GetBits(), source.GetBits(), static_cast<size_t>(source.GetBitsSize()));
        state.ResumeTiming();
        core::WindowProgress progress;
        benchmark::DoNotOptimize(skeleton::DetectEdges(picture, skeleton::kCannyMethod, params, progress));
    }
    for (int32_t y = 1; y <= kA3Height; ++y) {
        const uint8_t* row = picture.RowBits(y);
        for (int32_t x = 0; x < kA3Width; ++x) edgePixels += row[3 * x] == 0;
    }
    state.counters["threads"] = threads;
    state.counters["edge_pixels"] = static_cast<double>(edgePixels);
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(kA3Width) * kA3Height * 1e-6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

// One thread, four, and every core (0): the scaling of the whole run.
BENCHMARK(BM_DetectEdgesA3)->ArgName("threads")->Arg(1)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
