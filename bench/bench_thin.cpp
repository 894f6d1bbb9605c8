// Thinning kernels on synthetic 300-dpi line drawings (strokes 2 ... 9 pixels, scanner dots): the
// fast Zhang-Suen and Stentiford steps on one worker thread and on all of them, the plain steps
// for comparison, and the whole engine run (filling, step, writing back), for Zhang-Suen on one
// thread and on all of them. Beside the A0 drawing (1-bit), solid black squares of 4000 and
// 8000 pixels a side, whose thinning peels thousands of layers: their time per pixel
// ("ns/pixel") is to stay near the drawing's. The drawing is made
// once per size with a fixed seed; only the call is timed, the copy of its input is not.
#include "core/window_progress.h"
#include "core/parallel.h"
#include "core/work_image.h"
#include "drawing.h"
#include "skeleton/stentiford.h"
#include "skeleton/thinner.h"
#include "skeleton/zhang_suen.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>

namespace {

using namespace rastovec;

struct Size {
    const char* name;
    int32_t width, height;
    uint16_t depth;
    bool solid;  // a black square instead of a drawing
};
constexpr Size kSizes[] = {{"A4", 2480, 3508, 24, false},       {"A3", 4961, 3508, 24, false},
                           {"A0", 14043, 9933, 1, false},       {"square 4000", 4000, 4000, 1, true},
                           {"square 8000", 8000, 8000, 1, true}};
constexpr int kA0 = 2, kSquare4000 = 3, kSquare8000 = 4;

const core::DibImage& Drawing(int sizeIndex) {
    static std::map<int, std::unique_ptr<core::DibImage>> cache;
    auto& slot = cache[sizeIndex];
    if (!slot) {
        slot = std::make_unique<core::DibImage>();
        const Size& size = kSizes[sizeIndex];
        if (size.solid) {
            // Index 0 is black: zeroed bits are ink everywhere.
            slot->Create(size.width, size.height, 1);
            slot->SetColorTableEntry(0, 0, 0, 0);
            slot->SetColorTableEntry(1, 255, 255, 255);
            std::memset(slot->GetBits(), 0, static_cast<size_t>(slot->GetBitsSize()));
        } else {
            bench::DrawingOptions options;
            options.width = size.width;
            options.height = size.height;
            options.depth = size.depth;
            options.seed = 300;
            bench::MakeDrawing(options, *slot);
        }
    }
    return *slot;
}

// Nanoseconds per picture pixel of each iteration.
benchmark::Counter PerPixel(int sizeIndex) {
    const double pixels = static_cast<double>(kSizes[sizeIndex].width) * kSizes[sizeIndex].height;
    return benchmark::Counter(pixels * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The working raster as the engine fills it (0 = ink below the cut 170, 255 = background and
// margin), made once per size.
const core::WorkImage& Filled(int sizeIndex) {
    static std::map<int, core::WorkImage*> cache;
    core::WorkImage*& raster = cache[sizeIndex];
    if (!raster) {
        const core::DibImage& image = Drawing(sizeIndex);
        const int32_t w = image.GetWidth(), h = image.GetHeight();
        raster = core::NewWorkImage(h + 3, w + 3);
        for (int32_t r = 0; r < h + 3; ++r) std::memset(raster->pRow[r], 255, static_cast<size_t>(w + 3));
        for (int32_t y = 1; y <= h; ++y)
            for (int32_t x = 1; x <= w; ++x) {
                uint8_t red, green, blue;
                image.GetPixel(x, y, &red, &green, &blue);
                const bool ink = red < skeleton::kInkCut || green < skeleton::kInkCut || blue < skeleton::kInkCut;
                raster->pRow[y][x] = ink ? 0 : 255;
            }
    }
    return *raster;
}

using Step = int (*)(core::WorkImage&, core::ProgressSink*);
int ZhangSuenFast(core::WorkImage& p, core::ProgressSink* progress) { return skeleton::ThinZhangSuenFast(p, progress); }

// state.range(0): size index; state.range(1): worker threads (0 = all).
void RunStep(benchmark::State& state, Step step) {
    const int sizeIndex = static_cast<int>(state.range(0));
    const int threads = state.range(1) ? static_cast<int>(state.range(1)) : std::max(1, core::WorkerThreads());
    const int previous = core::WorkerThreads();
    core::SetWorkerThreads(threads);
    const core::WorkImage& source = Filled(sizeIndex);
    core::WorkImageHolder work(core::NewWorkImage(source.nRows, source.nCols));
    for (auto _ : state) {
        state.PauseTiming();
        for (int32_t r = 0; r < source.nRows; ++r)
            std::memcpy(work->pRow[r], source.pRow[r], static_cast<size_t>(source.nCols));
        state.ResumeTiming();
        benchmark::DoNotOptimize(step(*work.get(), nullptr));
    }
    core::SetWorkerThreads(previous);
    state.SetLabel(std::string(kSizes[sizeIndex].name) + ", " + std::to_string(threads) + " thread(s)");
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(source.nRows) * source.nCols * 1e-6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
    state.counters["ns/pixel"] = PerPixel(sizeIndex);
}

void BM_ZhangSuenFast(benchmark::State& state) { RunStep(state, ZhangSuenFast); }
void BM_StentifordFast(benchmark::State& state) { RunStep(state, skeleton::ThinStentifordFast); }
void BM_ZhangSuenPlain(benchmark::State& state) { RunStep(state, skeleton::ThinZhangSuen); }
void BM_StentifordPlain(benchmark::State& state) { RunStep(state, skeleton::ThinStentiford); }

// The whole run on the picture, progress and Cancel polls included (the default, quiet platform),
// of one method on `threads` worker threads (0: all):
// with a progress window the Zhang-Suen step's work runs ahead of its polls, which the step alone
// (null window) does not show.
void BM_ThinEngine(benchmark::State& state) {
    const int sizeIndex = static_cast<int>(state.range(0));
    const auto method = static_cast<int16_t>(state.range(1));
    const int threads = state.range(2) ? static_cast<int>(state.range(2)) : std::max(1, core::WorkerThreads());
    const int previous = core::WorkerThreads();
    core::SetWorkerThreads(threads);
    const core::DibImage& source = Drawing(sizeIndex);
    core::DibImage work;
    work.Create(source.GetWidth(), source.GetHeight(), source.GetBitCount());
    if (source.GetBitCount() <= 8)  // a new picture's colour table is zeroed: all black
        std::memcpy(work.GetColorTable(), source.GetColorTable(), size_t{4} << source.GetBitCount());
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work.GetBits(), source.GetBits(), static_cast<size_t>(source.GetBitsSize()));
        state.ResumeTiming();
        core::WindowProgress progress;
        benchmark::DoNotOptimize(skeleton::Thin(work, method, progress));
    }
    core::SetWorkerThreads(previous);
    state.SetLabel(std::string(kSizes[sizeIndex].name) + (method == skeleton::kThinZhangSuen ? ", Zhang-Suen, " : ", Stentiford, ") +
                   std::to_string(threads) + " thread(s)");
    state.counters["ns/pixel"] = PerPixel(sizeIndex);
}

void SizesAndThreads(benchmark::internal::Benchmark* b) {
    for (int size = 0; size < 2; ++size)
        for (int threads : {1, 0}) b->Args({size, threads});
}

BENCHMARK(BM_ZhangSuenFast)->Apply(SizesAndThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StentifordFast)->Apply(SizesAndThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

// How the Stentiford step scales with the threads on A3: 2, 4, 8 and 12 of them (1 and all
// are the rows above).
void BM_StentifordFastThreads(benchmark::State& state) { RunStep(state, skeleton::ThinStentifordFast); }
BENCHMARK(BM_StentifordFastThreads)->Args({1, 2})->Args({1, 4})->Args({1, 6})->Args({1, 8})->Args({1, 12})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZhangSuenPlain)->Args({1, 1})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StentifordPlain)->Args({1, 1})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThinEngine)
    ->Args({0, skeleton::kThinZhangSuen, 1})->Args({0, skeleton::kThinZhangSuen, 0})
    ->Args({1, skeleton::kThinZhangSuen, 1})->Args({1, skeleton::kThinZhangSuen, 0})
    ->Args({1, skeleton::kThinStentiford, 0})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// Solid squares beside the A0 drawing, the step alone on one thread and on all of them, and
// the whole run on all threads.
void SolidsAndA0(benchmark::internal::Benchmark* b) {
    for (int threads : {1, 0})
        for (int size : {kA0, kSquare4000, kSquare8000}) b->Args({size, threads});
}
void BM_ZhangSuenFastSolid(benchmark::State& state) { RunStep(state, ZhangSuenFast); }
void BM_StentifordFastSolid(benchmark::State& state) { RunStep(state, skeleton::ThinStentifordFast); }
BENCHMARK(BM_ZhangSuenFastSolid)->Apply(SolidsAndA0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StentifordFastSolid)->Apply(SolidsAndA0)->Unit(benchmark::kMillisecond)->UseRealTime();
void EngineSolidsAndA0(benchmark::internal::Benchmark* b) {
    for (int16_t method : {skeleton::kThinZhangSuen, skeleton::kThinStentiford})
        for (int size : {kA0, kSquare4000, kSquare8000}) b->Args({size, method, 0});
}
void BM_ThinEngineSolid(benchmark::State& state) { BM_ThinEngine(state); }
BENCHMARK(BM_ThinEngineSolid)->Apply(EngineSolidsAndA0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
