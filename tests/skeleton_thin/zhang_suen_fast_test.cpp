// The fast Zhang-Suen step under a progress window, where its work runs ahead of its polls on
// worker threads: the plain step's raster and checkpoints at every thread count, and the plain
// step's checkpoints and result after a cancel at every checkpoint. Small rasters are shared
// out by passing two words a thread.
#include "core/headless_platform.h"
#include "core/platform.h"
#include "core/progress_dlg.h"
#include "core/work_image.h"
#include "skeleton/thinner.h"
#include "skeleton/zhang_suen.h"
#include "tests/support/event_record.h"
#include "tests/support/worker_threads.h"
#include "thin_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace rastovec::thin_testing {
namespace {

constexpr int kThreadCounts[] = {1, 2, 3, 7, 16};

// A filled raster with its margin (0 = ink, 255 = background) from an ink map, ink only in
// rows from `firstInkRow` on, so that the early rows of every scan remove nothing.
core::WorkImage* FilledRaster(const std::vector<bool>& ink, int32_t w, int32_t h, int32_t firstInkRow) {
    core::WorkImage* p = core::NewWorkImage(h + 3, w + 3);
    for (int32_t r = 0; r < h + 3; ++r) {
        std::memset(p->pRow[r], 255, static_cast<size_t>(w + 3));
        if (r < 1 || r > h || r < firstInkRow) continue;
        for (int32_t c = 1; c <= w; ++c)
            if (ink[static_cast<size_t>(r - 1) * static_cast<size_t>(w) + static_cast<size_t>(c - 1)]) p->pRow[r][c] = 0;
    }
    return p;
}

struct StepRun {
    std::vector<core::HeadlessPlatform::Event> events;
    int result = -1;
    std::vector<uint8_t> cells;  // the raster afterwards, row after row
};

// One step on a copy of `source` under a progress window, Cancel pressed at the cancelAt-th
// checkpoint (0: never).
StepRun RunStep(const core::WorkImage& source, bool fast, int64_t cancelAt) {
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed(platform);
    core::WorkImageHolder raster(core::NewWorkImage(source.nRows, source.nCols));
    for (int32_t r = 0; r < source.nRows; ++r)
        std::memcpy(raster->pRow[r], source.pRow[r], static_cast<size_t>(source.nCols));
    core::WindowProgress progress;
    progress.Dlg().Create();
    platform.CancelAtCheck(cancelAt);
    StepRun run;
    run.result = fast ? skeleton::ThinZhangSuenFast(*raster.get(), &progress, 2)
                      : skeleton::ThinZhangSuen(*raster.get(), &progress);
    run.events = platform.Events();
    progress.Close();
    for (int32_t r = 0; r < source.nRows; ++r)
        run.cells.insert(run.cells.end(), raster->pRow[r], raster->pRow[r] + source.nCols);
    return run;
}

TEST(ZhangSuenFastStep, GivesThePlainRasterAndCheckpointsAtEveryThreadCount) {
    std::mt19937 rng(5150);
    for (int i = 0; i < 40; ++i) {
        std::uniform_int_distribution<int> cols(1, 260), rows(1, 70);
        const int32_t w = cols(rng), h = rows(rng);
        const Kind kind = i % 3 == 0 ? Kind::Blobs : i % 3 == 1 ? Kind::Strokes : Kind::Noise;
        core::WorkImageHolder source(FilledRaster(RandomInk(rng, kind, w, h), w, h, 1 + h / 3 * (i % 2)));
        const StepRun plain = RunStep(*source.get(), false, 0);
        ASSERT_EQ(plain.result, skeleton::kStepDone);
        for (int threads : kThreadCounts) {
            testing::ScopedWorkerThreads bound(threads);
            const StepRun fast = RunStep(*source.get(), true, 0);
            ASSERT_EQ(fast.result, skeleton::kStepDone);
            ASSERT_EQ(plain.cells, fast.cells) << w << " x " << h << ", " << threads << " threads";
            ASSERT_EQ(testing::RecordDifference(plain.events, fast.events), "") << w << " x " << h << ", " << threads << " threads";
        }
    }
}

TEST(ZhangSuenFastStep, MakesThePlainCheckpointsAfterACancelAtEveryCheckpoint) {
    std::mt19937 rng(8086);
    // Ink in the lower rows only: a cancel early in a scan then cuts off a scan whose rows
    // before it removed nothing, which ends the plain loop without its next top checkpoint.
    const struct {
        int32_t w, h, firstInkRow;
        Kind kind;
    } cases[] = {{9, 7, 1, Kind::Blobs}, {70, 6, 3, Kind::Strokes}, {130, 9, 5, Kind::Blobs}, {14, 14, 8, Kind::AllInk}};
    for (const auto& c : cases) {
        core::WorkImageHolder source(FilledRaster(RandomInk(rng, c.kind, c.w, c.h), c.w, c.h, c.firstInkRow));
        const StepRun whole = RunStep(*source.get(), false, 0);
        int64_t checkpoints = 0;
        for (const auto& e : whole.events) checkpoints += e.type == core::HeadlessPlatform::EventType::Pump;
        for (int threads : {1, 3, 16}) {
            testing::ScopedWorkerThreads bound(threads);
            for (int64_t n = 1; n <= checkpoints + 1; ++n) {
                const StepRun plain = RunStep(*source.get(), false, n);
                const StepRun fast = RunStep(*source.get(), true, n);
                ASSERT_EQ(plain.result, fast.result) << c.w << " x " << c.h << ", cancel at " << n << ", " << threads << " threads";
                ASSERT_EQ(testing::RecordDifference(plain.events, fast.events), "")
                    << c.w << " x " << c.h << ", cancel at " << n << ", " << threads << " threads";
                if (plain.result == skeleton::kStepDone) {
                    ASSERT_EQ(plain.cells, fast.cells) << c.w << " x " << c.h << ", " << threads << " threads";
                }
            }
        }
    }
}

}  // namespace
}  // namespace rastovec::thin_testing
