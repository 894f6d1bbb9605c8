// The Canny hysteresis's chains walked beside their checkpoints. One worker walks the chains in
// the serial order without making checkpoints, only counting them, while the calling thread
// makes them as the counts come in. The walk itself is the serial one, so its marks are those of
// the serial walk whatever the picture; only the checkpoints' number shows, and it is the same.
// A cancel among them leaves the rest to the caller, which walks again serially.
//
// Why one walker: a chain's steps depend on each other and each costs about what its checkpoints
// cost, so making them on another thread at the same time halves the walk's time, where cutting
// the sets of cells apart for several walkers cost more than the walk itself.
#include "skeleton/canny_bit_raster.h"

#include "core/parallel.h"
#include "core/progress_sink.h"
#include "core/thread_pool.h"

#include <atomic>

namespace rastovec::skeleton {

namespace {
// Rows below which the second thread costs more than it saves.
constexpr int32_t kMinRows = 256;
// Checkpoints the walker counts before it hands them to the calling thread.
constexpr int64_t kChecksPerHandOver = 2048;

class PipelinedWalk {
public:
    PipelinedWalk(BitRaster& q, BitRaster& m, const BitRaster& s, int32_t rows, int32_t cols, core::ProgressSink& dlg)
        : m_q(q), m_m(m), m_s(s), m_nRows(rows), m_nCols(cols), m_dlg(dlg) {}

    ParallelOutcome Run(int64_t fixedChecks);

private:
    void Walk();
    bool Stopped() const { return m_bCancel.load(std::memory_order_relaxed); }
    // The calling thread: one checkpoint when one is due; false when none is.
    bool MakeCheckpoint() {
        if (m_nMade >= m_nKnown.load(std::memory_order_acquire)) return false;
        ++m_nMade;
        if (m_dlg.CheckCancel()) m_bCancel = true;
        return true;
    }
    // The walker: hands `counted` more checkpoints over and wakes the calling thread.
    void HandOver(int64_t counted) {
        m_nKnown.fetch_add(counted, std::memory_order_release);
        m_nHandOvers.fetch_add(1, std::memory_order_release);
        m_nHandOvers.notify_one();
    }

    BitRaster& m_q;
    BitRaster& m_m;
    const BitRaster& m_s;
    const int32_t m_nRows, m_nCols;
    core::ProgressSink& m_dlg;
    // What the walker changes and what only the calling thread changes, each on its own line of
    // memory, so that neither slows the other.
    alignas(64) std::atomic<int64_t> m_nKnown{0};  // checkpoints handed over
    std::atomic<uint32_t> m_nHandOvers{0};         // bumped with every hand-over and at the end
    std::atomic<bool> m_bWalked{false};
    alignas(64) int64_t m_nMade = 0;  // checkpoints made
    std::atomic<bool> m_bCancel{false};
};

void PipelinedWalk::Walk() {
    int64_t counted = 0;
    // The seed rows' checkpoints are among the fixed ones; a chain's are counted and handed over
    // now and then. A cancel seen meanwhile ends the walk: it is walked again anyway.
    WalkSeeds<OwnBits>(
        m_q, m_m, m_s, m_nRows, m_nCols, [this] { return Stopped(); },
        [this, &counted] {
            if (++counted >= kChecksPerHandOver) {
                HandOver(counted);
                counted = 0;
            }
            return false;
        });
    m_bWalked.store(true, std::memory_order_release);
    HandOver(counted);
}

ParallelOutcome PipelinedWalk::Run(int64_t fixedChecks) {
    m_nKnown = fixedChecks;
    // The walk goes to a worker of its own, which runs at once beside this thread; when the
    // system gives none, this thread walks first. The checkpoints come as they are counted.
    auto walk = [this] { Walk(); };
    core::Companion walker;
    if (!walker.Start(walk)) Walk();
    for (uint32_t seen = m_nHandOvers.load(std::memory_order_acquire); !Stopped();) {
        if (MakeCheckpoint()) continue;
        // The end of the walk comes with its last counts: read before looking for more.
        const bool walked = m_bWalked.load(std::memory_order_acquire);
        if (MakeCheckpoint()) continue;
        if (walked) break;
        seen = core::AwaitChange(m_nHandOvers, seen);
    }
    walker.Join();
    while (!Stopped() && MakeCheckpoint()) {
    }
    ParallelOutcome out;
    out.made = m_nMade;
    out.cancelled = Stopped();
    out.complete = !out.cancelled;
    return out;
}
}  // namespace

bool HysteresisBesideCheckpoints(int32_t rows) { return core::WorkerThreads() >= 2 && rows >= kMinRows; }

ParallelOutcome WalkChainsInParallel(BitRaster& q, BitRaster& m, const BitRaster& s, int32_t rows, int32_t cols,
                                     int64_t fixedChecks, core::ProgressSink& dlg) {
    PipelinedWalk walk(q, m, s, rows, cols, dlg);
    return walk.Run(fixedChecks);
}

}  // namespace rastovec::skeleton
