// Benchmarks of image enhancement: fast grey scale (one thread and every thread, on a coloured
// page and on one that is grey already), each grey row kernel on one thread, the plain version,
// and fast thresholding and histogram counting (on both pages) for comparison, on a synthetic
// 24-bit A3 page at 300 dpi (4961 x 3508) made here; and the clean-up commands (negative,
// despeckle, fill holes, snap edges, prune on its thinned form) on the synthetic A3 drawing
// (bench/drawing.h). Only the call is timed.
#include "core/window_progress.h"
#include "core/parallel.h"
#include "enhance/grey_threshold_rows.h"
#include "enhance/grey_threshold.h"
#include "enhance/histogram.h"
#include "drawing.h"
#include "ops/clean_ops.h"
#include "ops/extract_ops.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <thread>

namespace {

using namespace rastovec;

// A scanned-looking page: light paper with noise and darker strokes every few rows and columns;
// with `grey`, every pixel has three equal channels (the sums the grey kernels treat apart).
core::DibImage MakeA3Page(bool grey) {
    core::DibImage image;
    image.Create(4961, 3508, 24);
    std::mt19937 rng(5);
    for (int32_t y = 1; y <= image.GetHeight(); ++y) {
        uint8_t* row = image.RowBits(y);
        for (int32_t c = 0; c < image.GetWidth(); ++c) {
            const bool ink = (y % 97 < 3) || (c % 131 < 2);
            const auto base = static_cast<uint8_t>(ink ? 40 + rng() % 30 : 220 + rng() % 35);
            row[3 * c] = base;
            row[3 * c + 1] = static_cast<uint8_t>(grey ? base : base - rng() % 10);
            row[3 * c + 2] = static_cast<uint8_t>(grey ? base : base - rng() % 20);
        }
    }
    return image;
}

const core::DibImage& A3Page(bool grey = false) {
    static const core::DibImage colour = MakeA3Page(false);
    static const core::DibImage greyPage = MakeA3Page(true);
    return grey ? greyPage : colour;
}

// Copies the page into the working picture outside the timed region.
void FreshCopy(core::DibImage& work, bool grey) {
    const core::DibImage& page = A3Page(grey);
    if (work.IsEmpty()) work.Create(page.GetWidth(), page.GetHeight(), 24);
    std::copy(page.GetBits(), page.GetBits() + page.GetBitsSize(), work.GetBits());
}

template <typename Op>
void RunOnPage(benchmark::State& state, Op op, bool grey = false) {
    // The default platform records nothing, so progress calls cost what they cost in a quiet run.
    const int saved = core::WorkerThreads();
    core::SetWorkerThreads(static_cast<int>(state.range(0)));
    core::DibImage work;
    for (auto _ : state) {
        state.PauseTiming();
        FreshCopy(work, grey);
        state.ResumeTiming();
        benchmark::DoNotOptimize(op(work));
    }
    core::SetWorkerThreads(saved);
    state.SetBytesProcessed(state.iterations() * int64_t{A3Page().GetBitsSize()});
}

int AllThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores ? static_cast<int>(cores) : 1;
}

void BM_GreyFast(benchmark::State& state) {
    RunOnPage(state, [](core::DibImage& image) {
        core::WindowProgress progress;
        return enhance::ConvertToGrey(image, progress);
    });
}
void BM_GreyFastOnGreyPage(benchmark::State& state) {
    RunOnPage(state, [](core::DibImage& image) {
        core::WindowProgress progress;
        return enhance::ConvertToGrey(image, progress);
    }, true);
}
// One kernel over every row on the calling thread, without the progress window around it.
void BM_GreyRowKernel(benchmark::State& state) {
    const auto kernel = static_cast<enhance::RowUnit>(state.range(0));
    if (!enhance::RowUnitAvailable(kernel)) {
        state.SkipWithError("kernel not available on this processor");
        return;
    }
    core::DibImage work;
    for (auto _ : state) {
        state.PauseTiming();
        FreshCopy(work, false);
        state.ResumeTiming();
        for (int32_t y = 1; y <= work.GetHeight(); ++y) enhance::GreyRow24(work.RowBits(y), work.GetWidth(), kernel);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{A3Page().GetBitsSize()});
}
void BM_GreyPlain(benchmark::State& state) {
    RunOnPage(state, [](core::DibImage& image) {
        core::WindowProgress progress;
        return enhance::ConvertToGrey(image, progress, core::Variant::Plain);
    });
}
void BM_ThresholdFast(benchmark::State& state) {
    RunOnPage(state, [](core::DibImage& image) {
        core::WindowProgress progress;
        return enhance::Threshold(image, 0x303030, 0xC0C0C0, progress);
    });
}
bool CountHistograms(core::DibImage& image) {
    std::array<int32_t, 256> r{}, g{}, b{};
    return enhance::ComputeHistograms(image, r.data(), 256, g.data(), 256, b.data(), 256);
}
void BM_HistogramFast(benchmark::State& state) { RunOnPage(state, CountHistograms); }
// The document counts again after a grey scale: long runs of equal values.
void BM_HistogramFastOnGreyPage(benchmark::State& state) { RunOnPage(state, CountHistograms, true); }

// The A3 drawing at 24 bits, and its Stentiford thinning for Prune.
const core::DibImage& Drawing(bool thinned) {
    static const core::DibImage drawing = [] {
        core::DibImage image;
        bench::MakeDrawing({}, image);
        return image;
    }();
    static const core::DibImage thin = [] {
        core::DibImage image;
        bench::MakeDrawing({}, image);
        core::WindowProgress progress;
        ops::Thin(image, {ops::ThinMethod::Stentiford}, progress);
        return image;
    }();
    return thinned ? thin : drawing;
}

template <typename Op>
void RunOnDrawing(benchmark::State& state, Op op, bool thinned = false) {
    const int saved = core::WorkerThreads();
    core::SetWorkerThreads(static_cast<int>(state.range(0)));
    const core::DibImage& source = Drawing(thinned);
    core::DibImage work;
    work.Create(source.GetWidth(), source.GetHeight(), source.GetBitCount());
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(source.GetBits(), source.GetBits() + source.GetBitsSize(), work.GetBits());
        state.ResumeTiming();
        core::WindowProgress progress;
        benchmark::DoNotOptimize(op(work, progress).Succeeded());
    }
    core::SetWorkerThreads(saved);
    state.SetItemsProcessed(state.iterations() * int64_t{source.GetWidth()} * source.GetHeight());
}

void BM_Negative(benchmark::State& state) {
    RunOnDrawing(state, [](core::DibImage& image, core::ProgressSink& p) { return ops::Negative(image, p); });
}
void BM_Despeckle(benchmark::State& state) {
    RunOnDrawing(state, [](core::DibImage& image, core::ProgressSink& p) { return ops::Despeckle(image, {4, 0}, p).result; });
}
void BM_DespeckleAndHoles(benchmark::State& state) {
    RunOnDrawing(state, [](core::DibImage& image, core::ProgressSink& p) { return ops::Despeckle(image, {4, 4}, p).result; });
}
void BM_FillHoles(benchmark::State& state) {
    RunOnDrawing(state, [](core::DibImage& image, core::ProgressSink& p) { return ops::FillHoles(image, {16}, p); });
}
void BM_SnapEdges(benchmark::State& state) {
    RunOnDrawing(state, [](core::DibImage& image, core::ProgressSink& p) { return ops::SnapEdges(image, p); });
}
void BM_PruneThinned(benchmark::State& state) {
    RunOnDrawing(state, [](core::DibImage& image, core::ProgressSink& p) { return ops::Prune(image, {10}, p); }, true);
}

void ThreadArgs(benchmark::internal::Benchmark* b) {
    b->Arg(1);
    if (AllThreads() > 1) b->Arg(AllThreads());
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_GreyFast)->Apply(ThreadArgs);
BENCHMARK(BM_GreyFastOnGreyPage)->Apply(ThreadArgs);
BENCHMARK(BM_GreyRowKernel)
    ->ArgName("kernel")
    ->Arg(static_cast<int>(enhance::RowUnit::Scalar))
    ->Arg(static_cast<int>(enhance::RowUnit::Avx2))
    ->Arg(static_cast<int>(enhance::RowUnit::Avx512))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_GreyPlain)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThresholdFast)->Apply(ThreadArgs);
BENCHMARK(BM_HistogramFast)->Apply(ThreadArgs);
BENCHMARK(BM_HistogramFastOnGreyPage)->Apply(ThreadArgs);
BENCHMARK(BM_Negative)->Apply(ThreadArgs);
BENCHMARK(BM_Despeckle)->Apply(ThreadArgs);
BENCHMARK(BM_DespeckleAndHoles)->Apply(ThreadArgs);
BENCHMARK(BM_FillHoles)->Apply(ThreadArgs);
BENCHMARK(BM_SnapEdges)->Apply(ThreadArgs);
BENCHMARK(BM_PruneThinned)->Apply(ThreadArgs);

}  // namespace
