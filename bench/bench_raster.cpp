// Benchmarks of the raster engines of the professional commands on a synthetic A3 drawing at
// 300 dpi (4961 x 3508, from the seeded drawing generator): simple edges on the grey and the
// 24-bit drawing, the skew measure, the turning of the picture, and the stroke width measure,
// each for one thread, four and every core (0). Only the call is timed; the picture is restored
// before each iteration, untimed.
#include "core/dib_image.h"
#include "core/parallel.h"
#include "drawing.h"
#include "enhance/deskew.h"
#include "enhance/distance_transform.h"
#include "enhance/simple_edges.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <thread>

namespace {

using namespace rastovec;

const core::DibImage& A3Drawing(uint16_t depth) {
    static std::map<uint16_t, core::DibImage> drawings;
    core::DibImage& image = drawings[depth];
    if (image.IsEmpty()) {
        bench::DrawingOptions options;
        options.depth = depth;
        options.seed = 300;
        bench::MakeDrawing(options, image);
    }
    return image;
}

int ThreadsOf(const benchmark::State& state) {
    return state.range(0) > 0 ? static_cast<int>(state.range(0))
                              : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Times `run` on a fresh copy of the drawing of this depth in every iteration.
template <class Run>
void OnDrawing(benchmark::State& state, uint16_t depth, const Run& run) {
    const int threads = ThreadsOf(state);
    core::SetWorkerThreads(threads);
    const core::DibImage& source = A3Drawing(depth);
    if (source.IsEmpty()) {
        state.SkipWithError("no memory for the drawing");
        return;
    }
    core::DibImage picture;
    picture.Create(source.GetWidth(), source.GetHeight(), depth);
    if (depth <= 8)
        for (int i = 0; i < (1 << depth); ++i) {
            const uint8_t* e = source.GetColorTable() + 4 * i;
            picture.SetColorTableEntry(i, e[2], e[1], e[0]);
        }
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(picture.GetBits(), source.GetBits(), static_cast<size_t>(source.GetBitsSize()));
        state.ResumeTiming();
        run(picture);
    }
    state.counters["threads"] = threads;
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(source.GetWidth()) * source.GetHeight() * 1e-6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SimpleEdgesGreyA3(benchmark::State& state) {
    OnDrawing(state, 8, [](core::DibImage& p) { benchmark::DoNotOptimize(enhance::DetectSimpleEdges(p, 40, nullptr)); });
}
void BM_SimpleEdges24BitA3(benchmark::State& state) {
    OnDrawing(state, 24, [](core::DibImage& p) { benchmark::DoNotOptimize(enhance::DetectSimpleEdges(p, 40, nullptr)); });
}
void BM_MeasureSkewA3(benchmark::State& state) {
    OnDrawing(state, 1, [](core::DibImage& p) {
        double angle = 0;
        benchmark::DoNotOptimize(enhance::MeasureSkew(p, nullptr, &angle));
    });
}
void BM_RotateOneBitA3(benchmark::State& state) {
    OnDrawing(state, 1, [](core::DibImage& p) { benchmark::DoNotOptimize(enhance::RotatePicture(p, 2.5, nullptr)); });
}
void BM_Rotate24BitA3(benchmark::State& state) {
    OnDrawing(state, 24, [](core::DibImage& p) { benchmark::DoNotOptimize(enhance::RotatePicture(p, 2.5, nullptr)); });
}
void BM_StrokeWidthA3(benchmark::State& state) {
    OnDrawing(state, 1, [](core::DibImage& p) {
        int32_t width = 0;
        benchmark::DoNotOptimize(enhance::MeasureStrokeWidth(p, nullptr, &width));
    });
}

#define RASTOVEC_THREAD_GRID(bm) \
    BENCHMARK(bm)->ArgName("threads")->Arg(1)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()
RASTOVEC_THREAD_GRID(BM_SimpleEdgesGreyA3);
RASTOVEC_THREAD_GRID(BM_SimpleEdges24BitA3);
RASTOVEC_THREAD_GRID(BM_MeasureSkewA3);
RASTOVEC_THREAD_GRID(BM_RotateOneBitA3);
RASTOVEC_THREAD_GRID(BM_Rotate24BitA3);
RASTOVEC_THREAD_GRID(BM_StrokeWidthA3);

}  // namespace
