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
#include <chrono>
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

// Worker threads from the first argument (0: every core), set for the run.
int SetThreads(const benchmark::State& state) {
    const int threads = state.range(0) > 0 ? static_cast<int>(state.range(0))
                                           : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    core::SetWorkerThreads(threads);
    return threads;
}

// A picture of the drawing's size for the runs; false (the benchmark skipped) without memory.
bool Prepare(benchmark::State& state, const core::DibImage& source, core::DibImage& picture) {
    if (source.IsEmpty()) {
        state.SkipWithError("no memory for the drawing");
        return false;
    }
    picture.Create(kA3Width, kA3Height, 24);
    return true;
}

void BM_DetectEdgesA3(benchmark::State& state) {
    const int threads = SetThreads(state);
    const core::DibImage& source = A3Drawing();
    core::DibImage picture;
    if (!Prepare(state, source, picture)) return;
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

// The desktop's sink, also noting when each stage begins and the longest time between two
// checkpoints on the calling thread (the longest a Cancel can wait to be seen), in the
// hysteresis and over the whole run.
class TimedProgress : public core::WindowProgress {
public:
    using Clock = std::chrono::steady_clock;
    void SetPos(int position) override {
        Note();
        if (position >= 0 && position < 8) m_at[position] = Clock::now();
        m_nPosition = position;
        core::WindowProgress::SetPos(position);
    }
    explicit TimedProgress(bool gaps) : m_bGaps(gaps) {}
    bool CheckCancel() override {
        if (m_bGaps) Note();
        return core::WindowProgress::CheckCancel();
    }
    double Ms(int from, int to) const { return std::chrono::duration<double, std::milli>(m_at[to] - m_at[from]).count(); }
    double LongestGapMs() const { return m_fLongest; }
    double LongestHysteresisGapMs() const { return m_fLongestHysteresis; }
    int64_t HysteresisChecks() const { return m_nHysteresisChecks; }

private:
    void Note() {
        const Clock::time_point now = Clock::now();
        if (m_bStarted) {
            const double gap = std::chrono::duration<double, std::milli>(now - m_last).count();
            m_fLongest = std::max(m_fLongest, gap);
            if (m_nPosition == 4) m_fLongestHysteresis = std::max(m_fLongestHysteresis, gap);
        }
        if (m_nPosition == 4) ++m_nHysteresisChecks;
        m_bStarted = true;
        m_last = now;
    }
    const bool m_bGaps;
    Clock::time_point m_at[8]{};
    Clock::time_point m_last{};
    bool m_bStarted = false;
    int m_nPosition = 0;
    double m_fLongest = 0, m_fLongestHysteresis = 0;
    int64_t m_nHysteresisChecks = 0;
};

// The time of each stage of the run (ms, the best of the iterations) and, with gaps:1, the
// longest wait between checkpoints (ms, the worst of the iterations; timing every checkpoint
// slows the run, so the stage times then read high).
void BM_CannyStagesA3(benchmark::State& state) {
    const int threads = SetThreads(state);
    const core::DibImage& source = A3Drawing();
    core::DibImage picture;
    if (!Prepare(state, source, picture)) return;
    const skeleton::CannyParams params;
    double setup = 1e9, fill = 1e9, detect = 1e9, hysteresis = 1e9, write = 1e9, release = 1e9, gap = 0,
           hysteresisGap = 0;
    int64_t checks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(picture.GetBits(), source.GetBits(), static_cast<size_t>(source.GetBitsSize()));
        state.ResumeTiming();
        TimedProgress progress(state.range(1) != 0);
        benchmark::DoNotOptimize(skeleton::DetectEdges(picture, skeleton::kCannyMethod, params, progress));
        setup = std::min(setup, progress.Ms(1, 2));
        fill = std::min(fill, progress.Ms(2, 3));
        detect = std::min(detect, progress.Ms(3, 4));
        hysteresis = std::min(hysteresis, progress.Ms(4, 5));
        write = std::min(write, progress.Ms(5, 6));
        release = std::min(release, progress.Ms(6, 7));
        gap = std::max(gap, progress.LongestGapMs());
        hysteresisGap = std::max(hysteresisGap, progress.LongestHysteresisGapMs());
        checks = progress.HysteresisChecks();
    }
    state.counters["threads"] = threads;
    state.counters["setup_ms"] = setup;
    state.counters["fill_ms"] = fill;
    state.counters["core_ms"] = detect;
    state.counters["hyst_ms"] = hysteresis;
    state.counters["write_ms"] = write;
    state.counters["release_ms"] = release;
    if (state.range(1) != 0) {
        state.counters["gap_ms"] = gap;
        state.counters["hyst_gap_ms"] = hysteresisGap;
        state.counters["hyst_checks"] = static_cast<double>(checks);
    }
}
BENCHMARK(BM_CannyStagesA3)
    ->ArgNames({"threads", "gaps"})
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The desktop's sink that presses Cancel at the n-th checkpoint of the hysteresis and notes when.
class CancellingProgress : public core::WindowProgress {
public:
    using Clock = std::chrono::steady_clock;
    explicit CancellingProgress(int64_t at) : m_nAt(at) {}
    void SetPos(int position) override {
        m_nPosition = position;
        core::WindowProgress::SetPos(position);
    }
    bool CheckCancel() override {
        if (m_nPosition == 4 && ++m_nSeen == m_nAt) {
            m_cancelled = Clock::now();
            m_bPressed = true;
        }
        return m_bPressed || core::WindowProgress::CheckCancel();
    }
    bool Pressed() const { return m_bPressed; }
    Clock::time_point CancelledAt() const { return m_cancelled; }
    int64_t Seen() const { return m_nSeen; }

private:
    const int64_t m_nAt;
    int m_nPosition = 0;
    int64_t m_nSeen = 0;
    bool m_bPressed = false;
    Clock::time_point m_cancelled{};
};

// How long a run goes on after Cancel was pressed in the hysteresis (ms, the worst of the
// iterations), at its second checkpoint (at:0) or half way through its checkpoints (at:1).
void BM_CannyCancelA3(benchmark::State& state) {
    const int threads = SetThreads(state);
    const core::DibImage& source = A3Drawing();
    core::DibImage picture;
    if (!Prepare(state, source, picture)) return;
    const skeleton::CannyParams params;
    int64_t checks = 0;
    {
        CancellingProgress count(-1);
        std::memcpy(picture.GetBits(), source.GetBits(), static_cast<size_t>(source.GetBitsSize()));
        skeleton::DetectEdges(picture, skeleton::kCannyMethod, params, count);
        checks = count.Seen();
    }
    const int64_t at = state.range(1) == 0 ? 2 : std::max<int64_t>(2, checks / 2);
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(picture.GetBits(), source.GetBits(), static_cast<size_t>(source.GetBitsSize()));
        state.ResumeTiming();
        CancellingProgress progress(at);
        benchmark::DoNotOptimize(skeleton::DetectEdges(picture, skeleton::kCannyMethod, params, progress));
        if (progress.Pressed())
            worst = std::max(worst, std::chrono::duration<double, std::milli>(CancellingProgress::Clock::now() -
                                                                              progress.CancelledAt())
                                        .count());
    }
    state.counters["threads"] = threads;
    state.counters["hyst_checks"] = static_cast<double>(checks);
    state.counters["after_cancel_ms"] = worst;
}
BENCHMARK(BM_CannyCancelA3)
    ->ArgNames({"threads", "at"})
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One thread, four, and every core (0): the scaling of the whole run.
BENCHMARK(BM_DetectEdgesA3)->ArgName("threads")->Arg(1)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
